#include "framework/base_processor/ValueTextCheck.h"

#include "framework/base_processor/NumberText.h"
#include "framework/base_processor/SwitchParameter.h"

#include <cmath>

namespace Kestrune
{
namespace
{
/** What follows the number in a parameter's value text: its unit, or nothing. */
juce::String unitOf (const juce::RangedAudioParameter& parameter)
{
    const auto text = parameter.getText (parameter.getDefaultValue(), 64).trim();
    const auto number = scanNumber (text.toStdString());
    return number.length > 0 ? text.substring ((int) number.length).trim() : juce::String();
}

} // namespace

juce::String checkValueText (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto name = parameter.getName (64);
    if (auto* onOff = dynamic_cast<const SwitchParameter*> (&parameter))
    {
        if (onOff->texts.contains (text))
            return {};
        return "'" + text + "' is not a value of '" + name + "'; it takes one of: " + onOff->texts.joinIntoString (", ");
    }

    const auto utf8 = text.trim().toStdString();
    const auto number = scanNumber (utf8);
    const auto unit = unitOf (parameter);
    const auto rest = juce::String::fromUTF8 (utf8.c_str() + number.length).trim();
    if (number.length > 0 && std::isfinite (number.value) && (rest.isEmpty() || rest.equalsIgnoreCase (unit)))
        return {};
    return "'" + text + "' is not a value of '" + name + "'; it takes a number"
           + (unit.isNotEmpty() ? " (in " + unit + ")" : juce::String()) + " from " + parameter.getText (0.0f, 64) + " to "
           + parameter.getText (1.0f, 64) + ", such as '" + parameter.getText (parameter.getDefaultValue(), 64) + "'";
}

} // namespace Kestrune
