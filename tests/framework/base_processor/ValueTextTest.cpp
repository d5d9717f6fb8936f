/*
 * Checks readLeadingNumber. It takes the number at the start of a text after leading spaces and
 * ignores what follows. It returns 0 when no number is found, and drops an exponent marker with no
 * digits, so "7e" reads as 7.
 */
#include "framework/base_processor/ValueText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Kestrune;

TEST (ValueText, ReadsTheLeadingNumber)
{
    // Leading zeros in an exponent do not push it toward overflow: "-1e000000000000000000012"
    // reads as -1e12. A truly huge exponent goes to infinity or zero.
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        { "48 dB", 48.0 },
        { "  -12.5", -12.5 },
        { "+3", 3.0 },
        { ".25", 0.25 },
        { "1e-05", 1e-5 },
        { "2.5e+1x", 25.0 },
        { "7e", 7.0 },
        { "garbage", 0.0 },
        { "", 0.0 },
        // Long exponents, as a damaged project can hold them: they saturate instead of wrapping.
        { "1e3000000000", inf },
        { "-1e000000000000000000012", -1e12 },
        { "1e-3000000000", 0.0 },
        { "0.5e99999999999999999999 dB", inf },
        { "5e-0000000000000000000001", 0.5 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (readLeadingNumber (c.text), c.value) << '"' << c.text << '"';
}
