#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace Kestrune
{
/** Couples two parameters: while enabled, moving one moves the other by the same normalised
    amount in the opposite direction, relative to where the moved one stood at its previous
    change. Only changes made on the message thread are coupled. Both parameters must exist in
    the parameter state. */
class ParameterLink : public juce::AudioProcessorValueTreeState::Listener
{
public:
    ParameterLink (juce::AudioProcessorValueTreeState& state, const juce::String& firstParameterId,
                   const juce::String& secondParameterId);
    ~ParameterLink() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    std::atomic<bool> updating { false };
    std::atomic<bool> enabled { false };
    juce::AudioProcessorValueTreeState* parameterState = nullptr;
    juce::String firstId;
    juce::String secondId;
    std::atomic<float> lastValues[2];

private:
    JUCE_DECLARE_NON_COPYABLE (ParameterLink)
};

} // namespace Kestrune
