#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace Kestrune
{
/** Couples two parameters: while enabled, moving one moves the other by the same normalised
    amount in the opposite direction, relative to where the moved one stood at its previous
    change. Only a user's gestures on the message thread are coupled: a change inside a gesture
    on the moved parameter. Automation, restores and values the host sets are recorded as the
    new starting point and nothing more, whatever thread they arrive on. Both parameters must
    exist in the parameter state. */
class ParameterLink : private juce::AudioProcessorParameter::Listener
{
public:
    ParameterLink (juce::AudioProcessorValueTreeState& state, const juce::String& firstParameterId,
                   const juce::String& secondParameterId);
    ~ParameterLink() override;

    std::atomic<bool> updating { false };
    std::atomic<bool> enabled { false };
    std::atomic<float> lastValues[2];

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    int slotOf (int parameterIndex) const noexcept;

    // Resolved once, so that no change ever looks a parameter up by name.
    juce::RangedAudioParameter* parameters[2];
    // The thread of a gesture open on each parameter (the message thread), or none. Changes are
    // matched to it by id: asking JUCE which thread is the message thread takes a lock, and
    // automation calls in here on the audio thread.
    std::atomic<juce::Thread::ThreadID> gestureThread[2] = { nullptr, nullptr };

    JUCE_DECLARE_NON_COPYABLE (ParameterLink)
};

} // namespace Kestrune
