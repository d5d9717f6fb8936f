#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Kestrune
{
/** A number as a parameter's value text: rounded (halves away from zero) to `decimals` places,
    cut to at most `width` characters, then the unit appended. Cutting to the width is what
    shortens two-digit negative values to one decimal ("-30.0 dB" next to "30.00 dB"). */
juce::String formatFixed (double x, int decimals, int width, const char* unit);

/** The number at the start of a typed text, as JUCE reads a float: leading white space skipped,
    reading stops at the first character that is not part of the number, no number gives 0. */
float leadingNumber (const juce::String& text);

/** The same reading in double precision, also used for the values of a restored host state. */
double readLeadingNumber (const juce::String& text);

/** The same reading for a restored value, which must be written as a number: nothing when the
    text does not start with a digit (after white space, a sign and a point), as "nan", "inf" or
    any other word, so that the parameter keeps its value. A number too large for a double reads
    as an infinity of its sign, which a parameter clamps to its range's end. */
std::optional<double> readRestoredNumber (const juce::String& text);

} // namespace Kestrune
