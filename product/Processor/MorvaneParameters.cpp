/*
 * Holds each parameter's declaration row and its text conversions: linear quantities shown as
 * scale * v + offset, on/off choices, and the high-pass corner read through its frequency table.
 */
#include "product/Processor/MorvaneParameters.h"

#include "framework/base_processor/ValueText.h"
#include "product/Dsp/MorvaneConstants.h"

namespace Kestrune::MorvaneParameters
{
namespace
{
// A scale of 1 and an offset of 0 leave v unchanged for rows that show no linear quantity.
constexpr LinearText none { 1.0, 0.0, 0, 0, "" };
} // namespace

// Two-digit negative values are cut to one decimal by the width ("-30.0 dB" next to "30.00 dB").
const Row rows[count] = {
    { power, "Power", 1.0f, TextStyle::onOff, false, none },
    { phase, "Phase", 0.0f, TextStyle::onOff, false, none },
    { highPass, "High pass", 0.0f, TextStyle::onOff, false, none },
    { preGain, "Pre Gain", 0.5f, TextStyle::linear, true, { 60.0, 18.0, 2, 5, " dB" } },
    { preDrive, "Pre Drive", 0.0f, TextStyle::linear, false, { 4.0, 1.0, 2, 4, "" } },
    { hpFreq, "HP Freq", 0.5f, TextStyle::hpCorner, false, none },
    { trim, "Trim", 0.5f, TextStyle::linear, true, { 60.0, -30.0, 2, 5, " dB" } },
    { hfGain, "HF Gain", 0.5f, TextStyle::linear, false, { 30.0, -15.0, 2, 5, " dB" } },
};

// Looks the row up by its stored index rather than by position; an index with no row asserts in
// debug builds and returns the first row.
const Row& row (Index index)
{
    for (const auto& r : rows)
        if (r.index == index)
            return r;
    jassertfalse;
    return rows[0];
}

juce::String LinearText::text (float v) const
{
    // Pre Drive (scale 4, offset 1) at v = 0.5 shows the quantity 3.
    return formatFixed (scale * v + offset, decimals, width, unit);
}

float LinearText::fromText (const juce::String& typed) const
{
    return (float) (((double) leadingNumber (typed) - offset) / scale);
}

ControlRange LinearText::controlRange() const
{
    // The unit follows the number after one space (" dB").
    const char* bareUnit = unit[0] == ' ' ? unit + 1 : unit;
    return { (float) offset, (float) (offset + scale), bareUnit, 0 };
}

const juce::StringArray& onOff()
{
    static const juce::StringArray choices { "Off", "On" };
    return choices;
}

juce::String hpCornerText (float v)
{
    return formatFixed (hpCornerFrequency (v), 1, 5, " Hz");
}

float hpCornerFromText (const juce::String& typed)
{
    // Typed text is read as a frequency and mapped to a value over the corner table.
    return (float) hpCornerValue ((double) leadingNumber (typed));
}

} // namespace Kestrune::MorvaneParameters
