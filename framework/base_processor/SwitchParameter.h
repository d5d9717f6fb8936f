#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace Kestrune
{
/** A two-position switch. Hosts see a boolean with two steps and its two texts; it reads as on
    from half-way up.

    It keeps the value a host sets exactly as set, without rounding it to a position: a host
    compares the value it set, and the value a saved state brings back, with what the plug-in
    hands back, and a switch that rounded 0.4 to 0 would look to it like a setting that was not
    kept. What the value means (off below one half) is the same either way. */
class SwitchParameter : public juce::RangedAudioParameter
{
public:
    /** `texts` are the off and on texts, in that order. */
    SwitchParameter (const juce::ParameterID& id, const juce::String& name, const juce::StringArray& texts, bool onByDefault);

    static bool isOnAt (float value) noexcept { return value >= 0.5f; }
    bool isOn() const noexcept { return isOnAt (getValue()); }

    /** The off and on texts. */
    const juce::StringArray texts;

    float getValue() const override { return value.load (std::memory_order_relaxed); }
    void setValue (float newValue) override;
    float getDefaultValue() const override { return defaultValue; }
    int getNumSteps() const override { return 2; }
    bool isDiscrete() const override { return true; }
    bool isBoolean() const override { return true; }
    juce::String getText (float normalised, int) const override;
    float getValueForText (const juce::String& text) const override;
    juce::StringArray getAllValueStrings() const override { return texts; }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

private:
    const juce::NormalisableRange<float> range { 0.0f, 1.0f }; // no interval: nothing rounds the value
    const float defaultValue;
    std::atomic<float> value;
};

} // namespace Kestrune
