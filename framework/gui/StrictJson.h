#pragma once

#include <juce_core/juce_core.h>

namespace Kestrune
{
/** Parses a JSON document strictly, in linear time and at most 64 levels deep: objects become
    DynamicObjects, arrays Arrays, numbers doubles. Anything that is not exactly one JSON value
    (surrounded by white space) gives void. JUCE 7's parser reads past the end of some damaged
    texts and overflows on long numbers, which a settings file must never reach. */
juce::var parseStrictJson (const char* text, size_t length);

} // namespace Kestrune
