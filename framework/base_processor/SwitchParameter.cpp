#include "framework/base_processor/SwitchParameter.h"

namespace Kestrune
{
SwitchParameter::SwitchParameter (const juce::ParameterID& id, const juce::String& name, const juce::StringArray& offOn,
                                  bool onByDefault)
    : juce::RangedAudioParameter (id, name), texts (offOn), defaultValue (onByDefault ? 1.0f : 0.0f), value (defaultValue)
{
    jassert (texts.size() == 2);
}

void SwitchParameter::setValue (float newValue)
{
    // Brought into 0..1 only; NaN (which no comparison passes) is taken as off.
    value.store (newValue >= 1.0f ? 1.0f : (newValue > 0.0f ? newValue : 0.0f), std::memory_order_relaxed);
}

juce::String SwitchParameter::getText (float normalised, int) const
{
    return texts[isOnAt (normalised) ? 1 : 0]; // short enough for any host's field
}

float SwitchParameter::getValueForText (const juce::String& text) const
{
    return texts.indexOf (text) == 1 ? 1.0f : 0.0f; // any other text is off, as for any choice
}

} // namespace Kestrune
