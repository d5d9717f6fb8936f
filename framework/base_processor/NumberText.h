#pragma once

#include <charconv>
#include <limits>
#include <string_view>

namespace Kestrune
{
/** A number read from the start of a text, and how many bytes it took (0: no number). */
struct ScannedNumber
{
    size_t length = 0;
    double value = 0.0;
};

/** Reads a decimal number at the start of `text`: an optional sign, digits with an optional
    point (or a point and digits), an optional exponent. The same in every locale: a host or
    shell with a comma-decimal locale still reads "0.5" as a half. Words such as "inf" and "nan"
    are no number; a number beyond the range of a double reads as an infinity. */
inline ScannedNumber scanNumber (std::string_view text)
{
    size_t digits = 0;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-'))
        ++digits;
    if (digits < text.size() && text[digits] == '.')
        ++digits;
    if (digits >= text.size() || text[digits] < '0' || text[digits] > '9')
        return {};

    const size_t start = text[0] == '+' ? 1 : 0; // from_chars takes no plus sign
    ScannedNumber number;
    const auto result =
        std::from_chars (text.data() + start, text.data() + text.size(), number.value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument)
        return {};
    if (result.ec == std::errc::result_out_of_range)
        number.value = std::numeric_limits<double>::infinity();
    number.length = (size_t) (result.ptr - text.data());
    return number;
}

} // namespace Kestrune
