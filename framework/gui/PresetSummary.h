#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Kestrune
{
/** One line of a preset summary: a knob's value, or a toggle's state and choice text. */
struct SummaryLine
{
    juce::String parameterId;
    bool isToggle = false;
    double value = 0.0;      // knobs
    int state = 0;           // toggles: 0 or 1
    juce::String choiceText; // toggles
};

/** A number in the general notation with six significant digits and a point, whatever the
    locale: 48, 0.5, -3.25, 1.23457e+06. */
juce::String sixSignificantDigits (double value);

/** "Preset for NAME", an empty line, then one line per control; every line ends in CR LF. */
juce::String presetSummary (const juce::String& productName, const std::vector<SummaryLine>& lines);

} // namespace Kestrune
