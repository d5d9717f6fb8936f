/*
 * Turns parameter values into display text, and typed text back into values, for linear
 * quantities, on/off switches and the high-pass corner.
 */
#include "product/Processor/MorvaneParameterText.h"

#include "framework/base_processor/ValueText.h"
#include "product/Dsp/MorvaneConstants.h"

namespace Kestrune::MorvaneParameters
{
juce::String linearText (const LinearText& style, float v)
{
    return formatFixed (style.scale * v + style.offset, style.decimals, style.width, style.unit);
}

float linearFromText (const LinearText& style, const juce::String& typed)
{
    // This is the inverse of linearText: for Trim (scale 60, offset -30), typed "6 dB" gives (6 +
    // 30) / 60 = 0.6.
    return (float) (((double) leadingNumber (typed) - style.offset) / style.scale);
}

ControlRange controlRange (const LinearText& style)
{
    // The unit follows the number after one space (" dB").
    const char* bareUnit = style.unit[0] == ' ' ? style.unit + 1 : style.unit;
    // For Trim the range reads -30 to 30, with unit "dB".
    return { (float) style.offset, (float) (style.offset + style.scale), bareUnit, 0 };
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
    return (float) hpCornerValue ((double) leadingNumber (typed));
}

} // namespace Kestrune::MorvaneParameters
