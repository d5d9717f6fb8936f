#include "ValueText.h"

#include <cmath>

namespace Kestrune
{
juce::String formatFixed (double x, int decimals, int width, const char* unit)
{
    const double scaled = std::round (x * std::pow (10.0, decimals));
    const long long n = std::isfinite (scaled) ? (long long) scaled : 0;

    auto digits = juce::String (n < 0 ? -n : n).paddedLeft ('0', decimals + 1);
    if (decimals > 0)
        digits = digits.dropLastCharacters (decimals) + "." + digits.getLastCharacters (decimals);
    if (n < 0)
        digits = "-" + digits;

    return digits.substring (0, width) + unit;
}

float leadingNumber (const juce::String& text)
{
    return text.getFloatValue();
}

} // namespace Kestrune
