#include "framework/base_processor/ValueText.h"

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
    return (float) readLeadingNumber (text);
}

double readLeadingNumber (const juce::String& text)
{
    // JUCE's reader accumulates the exponent in an int, which overflows on a damaged text with a
    // very long exponent. Any exponent of more than four digits saturates the result (to 0 or
    // infinity) anyway, so such an exponent is shortened to 9999 before JUCE reads the number.
    auto p = text.getCharPointer().findEndOfWhitespace();
    const auto start = p;
    if (*p == '-' || *p == '+')
        ++p;
    while (p.isDigit() || *p == '.')
        ++p;
    if (*p != 'e' && *p != 'E')
        return text.getDoubleValue();
    ++p;
    if (*p == '-' || *p == '+')
        ++p;
    const auto exponentStart = p;
    while (*p == '0')
        ++p;
    int significantDigits = 0;
    for (; p.isDigit(); ++p)
        ++significantDigits;
    if (significantDigits <= 4)
        return text.getDoubleValue();
    return (juce::String (start, exponentStart) + "9999").getDoubleValue();
}

std::optional<double> readRestoredNumber (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    if (*p == '-' || *p == '+')
        ++p;
    if (*p == '.')
        ++p;
    if (! p.isDigit())
        return std::nullopt;
    const double value = readLeadingNumber (text);
    if (std::isnan (value))
        return std::nullopt;
    return value;
}

} // namespace Kestrune
