#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace Kestrune
{
/** A switch of two positions, or a selector of more. Hosts see its positions as steps with their
    texts (a two-position switch as a boolean); a value reads as the nearest position, so a switch
    is on from half-way up.

    It keeps the value a host sets exactly as set, without rounding it to a position: a host
    compares the value it set, and the value a saved state brings back, with what the plug-in
    hands back, and a switch that rounded 0.4 to 0 would look to it like a setting that was not
    kept. What the value means (off below one half) is the same either way. */
class SwitchParameter : public juce::RangedAudioParameter
{
public:
    /** `texts` are the off and on texts, in that order. */
    SwitchParameter (const juce::ParameterID& id, const juce::String& name, const juce::StringArray& texts, bool onByDefault);
    /** A selector: `texts` name its positions in order; it starts at `defaultPosition`. */
    SwitchParameter (const juce::ParameterID& id, const juce::String& name, const juce::StringArray& texts, int defaultPosition);

    static bool isOnAt (float value) noexcept { return value >= 0.5f; }
    bool isOn() const noexcept { return isOnAt (getValue()); }

    /** The position (0 .. positions - 1) a value 0..1 reads as, for a control of this many. */
    static int positionAt (float value, int positions) noexcept;
    int position() const noexcept { return positionAt (getValue(), texts.size()); }

    /** The texts of the positions: a switch's off and on texts. */
    const juce::StringArray texts;

    float getValue() const override { return value.load (std::memory_order_relaxed); }
    void setValue (float newValue) override;
    float getDefaultValue() const override { return defaultValue; }
    int getNumSteps() const override { return texts.size(); }
    bool isDiscrete() const override { return true; }
    bool isBoolean() const override { return texts.size() == 2; }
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
