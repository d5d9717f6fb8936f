#include "framework/base_processor/SwitchParameter.h"

#include <algorithm>

namespace Kestrune
{
SwitchParameter::SwitchParameter (const juce::ParameterID& id, const juce::String& name, const juce::StringArray& offOn,
                                  bool onByDefault)
    : juce::RangedAudioParameter (id, name), texts (offOn), defaultValue (onByDefault ? 1.0f : 0.0f), value (defaultValue)
{
    jassert (texts.size() == 2);
}

SwitchParameter::SwitchParameter (const juce::ParameterID& id, const juce::String& name, const juce::StringArray& positions,
                                  int defaultPosition)
    : juce::RangedAudioParameter (id, name), texts (positions),
      defaultValue ((float) defaultPosition / (float) std::max (1, positions.size() - 1)), value (defaultValue)
{
    jassert (texts.size() >= 2 && defaultPosition >= 0 && defaultPosition < texts.size());
}

int SwitchParameter::positionAt (float value, int positions) noexcept
{
    if (positions == 2)
        return isOnAt (value) ? 1 : 0;
    const float scaled = (value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f) * (float) (positions - 1); // NaN: 0
    return (int) (scaled + 0.5f);
}

void SwitchParameter::setValue (float newValue)
{
    // Brought into 0..1 only; NaN (which no comparison passes) is taken as off.
    value.store (newValue >= 1.0f ? 1.0f : (newValue > 0.0f ? newValue : 0.0f), std::memory_order_relaxed);
}

juce::String SwitchParameter::getText (float normalised, int) const
{
    return texts[positionAt (normalised, texts.size())]; // short enough for any host's field
}

float SwitchParameter::getValueForText (const juce::String& text) const
{
    // Any other text is the first position (off), as for any choice.
    return (float) std::max (0, texts.indexOf (text)) / (float) (texts.size() - 1);
}

} // namespace Kestrune
