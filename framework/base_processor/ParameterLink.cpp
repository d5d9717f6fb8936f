#include "framework/base_processor/ParameterLink.h"

namespace Kestrune
{
ParameterLink::ParameterLink (juce::AudioProcessorValueTreeState& state, const juce::String& firstParameterId,
                              const juce::String& secondParameterId)
    : parameters { state.getParameter (firstParameterId), state.getParameter (secondParameterId) }
{
    for (int k = 0; k < 2; ++k)
    {
        jassert (parameters[k] != nullptr);
        lastValues[k] = parameters[k]->getValue();
        parameters[k]->addListener (this);
    }
}

ParameterLink::~ParameterLink()
{
    // The parameters outlive the link; they must not call a destroyed listener.
    for (auto* parameter : parameters)
        parameter->removeListener (this);
}

int ParameterLink::slotOf (int parameterIndex) const noexcept
{
    return parameterIndex == parameters[0]->getParameterIndex() ? 0 : 1;
}

void ParameterLink::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    const bool editorGesture = gestureIsStarting && juce::MessageManager::existsAndIsCurrentThread();
    gestureThread[slotOf (parameterIndex)] = editorGesture ? juce::Thread::getCurrentThreadId() : nullptr;
}

void ParameterLink::parameterValueChanged (int parameterIndex, float)
{
    const int k = slotOf (parameterIndex);
    const float normalised = parameters[k]->getValue();
    const float previous = lastValues[k].exchange (normalised);

    // Coupling a change that arrives on another thread (automation) would also lock the two
    // parameters in the opposite order to a gesture running at the same time: deadlock.
    if (updating || ! enabled || normalised == previous || gestureThread[k].load() != juce::Thread::getCurrentThreadId())
        return;

    // Cleared on every way out; the inner call that setValue causes only records the value.
    struct UpdatingScope
    {
        std::atomic<bool>& flag;
        explicit UpdatingScope (std::atomic<bool>& f) : flag (f) { flag = true; }
        ~UpdatingScope() { flag = false; }
    } scope { updating };
    auto* other = parameters[1 - k];
    other->beginChangeGesture();
    other->setValueNotifyingHost (other->getValue() - (normalised - previous));
    other->endChangeGesture();
}

} // namespace Kestrune
