#pragma once

#include "framework/base_processor/ControlRange.h"
#include "product/Processor/MorvaneParameters.h"

#include <juce_core/juce_core.h>

namespace Kestrune::MorvaneParameters
{
/** The value text of a linear parameter, and its reading of typed text (the number it starts
    with, mapped back to 0..1, not clamped). */
juce::String linearText (const LinearText& style, float v);
float linearFromText (const LinearText& style, const juce::String& typed);

/** The quantity's range as hosts' own controls show it, in the text's unit. */
ControlRange controlRange (const LinearText& style);

/** Choices of the switches. */
const juce::StringArray& onOff();

/** The high-pass corner's value text ("80.0 Hz") and its reading of typed text: a frequency
    over the same corner table, so "80 Hz" reads as the value that shows "80.0 Hz" (0.5). */
juce::String hpCornerText (float v);
float hpCornerFromText (const juce::String& typed);

} // namespace Kestrune::MorvaneParameters
