#include "framework/base_processor/ParameterLink.h"

namespace Kestrune
{
ParameterLink::ParameterLink (juce::AudioProcessorValueTreeState& state, const juce::String& firstParameterId,
                              const juce::String& secondParameterId)
    : parameterState (&state), firstId (firstParameterId), secondId (secondParameterId)
{
    state.addParameterListener (firstId, this);
    state.addParameterListener (secondId, this);
    lastValues[0] = state.getParameter (firstId)->getValue();
    lastValues[1] = state.getParameter (secondId)->getValue();
}

ParameterLink::~ParameterLink()
{
    // The parameter state outlives the link; it must not call a destroyed listener.
    parameterState->removeParameterListener (firstId, this);
    parameterState->removeParameterListener (secondId, this);
}

void ParameterLink::parameterChanged (const juce::String& parameterID, float newValue)
{
    auto* moved = parameterState->getParameter (parameterID);
    const float normalised = moved->convertTo0to1 (newValue);
    const int k = parameterID == firstId ? 0 : 1;

    // Only changes made on the message thread, where the editor's gestures run, are coupled.
    // Coupling a change that arrives on another thread (automation, a state restore) would lock
    // the two parameters in the opposite order to a gesture running at the same time: deadlock.
    if (updating || ! enabled || ! juce::MessageManager::existsAndIsCurrentThread())
    {
        lastValues[k] = normalised;
        return;
    }

    // Cleared on every way out; the inner call that setValue causes only records the value.
    struct UpdatingScope
    {
        std::atomic<bool>& flag;
        explicit UpdatingScope (std::atomic<bool>& f) : flag (f) { flag = true; }
        ~UpdatingScope() { flag = false; }
    } scope { updating };

    auto* other = parameterState->getParameter (k == 0 ? secondId : firstId);
    const float previous = lastValues[k];
    const float target = other->getValue() - (normalised - previous);
    lastValues[k] = normalised;

    other->beginChangeGesture();
    other->setValueNotifyingHost (target);
    other->endChangeGesture();
}

} // namespace Kestrune
