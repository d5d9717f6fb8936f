#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace Kestrune
{
/** The XML of a host state chunk: "VC2!", a little-endian length L, L bytes of UTF-8 text (ending
    early at a zero byte) and a zero. Null when the chunk is too short, has another magic number
    or a length of 0 or less, or holds text that is not valid UTF-8 or not well-formed XML.

    The text is checked to be valid UTF-8 before the XML parser sees it: JUCE 7's parser reads
    past the end of text with broken multi-byte sequences. */
std::unique_ptr<juce::XmlElement> xmlFromStateChunk (const void* data, int sizeInBytes);

} // namespace Kestrune
