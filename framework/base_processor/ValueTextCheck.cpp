/*
 * Checks a typed value text against a parameter without setting it. A switch accepts only one of
 * its own texts, exactly. Any other parameter accepts a finite number read by scanNumber from the
 * start of the trimmed text, followed by nothing or by the parameter's unit in any case. The range
 * check then compares that number with the numbers the texts at 0 and 1 show. Each refusal comes
 * back as a sentence naming the parameter, its range and, for a number, an example taken from the
 * default value's text.
 */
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
    // The unit is whatever follows the number in the default value's text, so it matches what the
    // parameter shows. A scan of length zero gives no unit.
    const auto text = parameter.getText (parameter.getDefaultValue(), 64).trim();
    const auto number = scanNumber (text.toStdString());
    return number.length > 0 ? text.substring ((int) number.length).trim() : juce::String();
}

/** The number a value text at one end of the range shows, and half a step of its last digit:
    a typed value within that of the end reads as the end. */
struct RangeEnd
{
    double value = 0.0, slack = 0.0;
};

RangeEnd endOf (const juce::RangedAudioParameter& parameter, float normalised)
{
    const auto text = parameter.getText (normalised, 64).trim().toStdString();
    const auto number = scanNumber (text);
    const auto shown = std::string_view (text).substr (0, number.length);
    const auto point = shown.find ('.');
    // For "-30.0 dB" the shown number is "-30.0", with the point at index 3 of 5 characters, so
    // decimals is 1 and the slack is 0.05. A typed -30.04 then still counts as the end.
    const auto decimals = point == std::string_view::npos ? 0 : (int) (shown.size() - point - 1);
    return { number.value, 0.5 * std::pow (10.0, -decimals) };
}

juce::String rangeOf (const juce::RangedAudioParameter& parameter)
{
    return "from " + parameter.getText (0.0f, 64) + " to " + parameter.getText (1.0f, 64);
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
    // The rest is taken by byte offset into the UTF-8 text, because scanNumber measured its length
    // in those bytes.
    const auto rest = juce::String::fromUTF8 (utf8.c_str() + number.length).trim();
    if (number.length > 0 && std::isfinite (number.value) && (rest.isEmpty() || rest.equalsIgnoreCase (unit)))
        return {};
    return "'" + text + "' is not a value of '" + name + "'; it takes a number"
           + (unit.isNotEmpty() ? " (in " + unit + ")" : juce::String()) + " " + rangeOf (parameter) + ", such as '"
           + parameter.getText (parameter.getDefaultValue(), 64) + "'";
}

juce::String checkValueTextInRange (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    // A switch has already been checked in full against its texts, and it has no numeric range to
    // test.
    if (auto problem = checkValueText (parameter, text);
        problem.isNotEmpty() || dynamic_cast<const SwitchParameter*> (&parameter))
        return problem;
    const auto number = scanNumber (text.trim().toStdString());
    const auto low = endOf (parameter, 0.0f), high = endOf (parameter, 1.0f);
    // The text at 0 may show the larger number. Ordering the ends by value keeps the test correct
    // both ways.
    const auto& least = low.value <= high.value ? low : high;
    const auto& most = low.value <= high.value ? high : low;
    if (number.value >= least.value - least.slack && number.value <= most.value + most.slack)
        return {};
    return "'" + text + "' is out of the range of '" + parameter.getName (64) + "', " + rangeOf (parameter);
}

} // namespace Kestrune
