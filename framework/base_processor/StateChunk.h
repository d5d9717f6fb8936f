#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace Kestrune
{
/** The XML of a host state chunk: "VC2!", a little-endian length L, L bytes of UTF-8 text (ending
    early at a zero byte) and a zero. Null when the chunk is too short, has another magic number
    or a length of 0 or less, or holds text that is not valid UTF-8 or not well-formed XML.

    Host state comes from project files that may be damaged, so it is checked as UTF-8 and read
    by a strict parser of our own: JUCE 7's lenient parser can read past the end of its input or
    loop forever on such text. */
std::unique_ptr<juce::XmlElement> xmlFromStateChunk (const void* data, int sizeInBytes);

/** The tree of a state's XML, every attribute kept as text and text content left out. JUCE's own
    conversion decodes attributes named "base64:..." into binary data after allocating whatever
    size their text names, which a damaged project turns into an exception out of the host's
    restore or gigabytes of memory. */
juce::ValueTree valueTreeFromStateXml (const juce::XmlElement& xml);

} // namespace Kestrune
