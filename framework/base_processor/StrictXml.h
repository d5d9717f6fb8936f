#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace Kestrune
{
/** Parses the XML that a state chunk holds, strictly and in linear time: an optional XML
    declaration, then one element with quoted attributes (no repeats), child elements, text,
    comments and the five named and numeric character references; at most 64 levels deep and
    64 attributes per element.
    Anything else gives null. JUCE 7's own parser is lenient but can loop forever or read past
    its input on damaged text, which a host must never be exposed to. */
std::unique_ptr<juce::XmlElement> parseStrictXml (const char* text, size_t length);

} // namespace Kestrune
