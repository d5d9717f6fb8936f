#include "framework/formats/lv2/Lv2StateText.h"

namespace Kestrune::Formats::Lv2
{
juce::String encodeStateText (const juce::MemoryBlock& chunk)
{
    return chunk.toBase64Encoding();
}

std::optional<juce::MemoryBlock> decodeStateText (const char* text, size_t length, size_t maxBytes)
{
    if (text == nullptr)
        return {};
    while (length > 0 && text[length - 1] == '\0') // the host may count the terminator
        --length;

    // JUCE's decoder sizes its block from the leading count before it reads a digit, so the
    // count is checked first: at most nine digits, within the limit and within what the
    // digits after the point can carry (six bits each).
    size_t count = 0, i = 0;
    for (; i < length && i < 10 && text[i] >= '0' && text[i] <= '9'; ++i)
        count = count * 10 + (size_t) (text[i] - '0');
    if (i == 0 || i >= 10 || i >= length || text[i] != '.')
        return {};
    const size_t digits = length - i - 1;
    if (count > maxBytes || count > digits * 6 / 8 + 1)
        return {};
    for (size_t k = i + 1; k < length; ++k)
        if (text[k] == '\0')
            return {};

    juce::MemoryBlock chunk;
    if (! chunk.fromBase64Encoding (juce::String::fromUTF8 (text, (int) length)) || chunk.getSize() != count)
        return {};
    return chunk;
}

} // namespace Kestrune::Formats::Lv2
