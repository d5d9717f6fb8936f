#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Kestrune::Formats::Lv2
{
/** The state chunk as LV2 state text: JUCE's base-64 form ("<bytes>.<digits>"), which earlier
    versions of the plug-in stored under the same key. */
juce::String encodeStateText (const juce::MemoryBlock& chunk);

/** The chunk the text holds; nothing for text that is not of that form or that claims more
    than `maxBytes` bytes or more than its digits can hold. */
std::optional<juce::MemoryBlock> decodeStateText (const char* text, size_t length, size_t maxBytes);

} // namespace Kestrune::Formats::Lv2
