/*
 * Builds a plain-text preset summary: a heading, then one line per control, knobs as numbers and
 * toggles as state plus choice text.
 */
#include "framework/gui/PresetSummary.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace Kestrune
{
juce::String sixSignificantDigits (double value)
{
    std::ostringstream out;
    // The classic locale keeps the point as decimal separator, so 0.5 never prints as 0,5.
    out.imbue (std::locale::classic());
    out << std::setprecision (6) << value;
    return out.str();
}

juce::String presetSummary (const juce::String& productName, const std::vector<SummaryLine>& lines)
{
    juce::String text = "Preset for " + productName + "\r\n\r\n";
    for (const auto& line : lines)
    {
        text << line.parameterId << ": ";
        if (line.isToggle)
            text << line.state << " " << line.choiceText;
        else
            text << sixSignificantDigits (line.value);
        text << "\r\n";
    }
    return text;
}

} // namespace Kestrune
