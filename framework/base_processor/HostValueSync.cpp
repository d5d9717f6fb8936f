/*
 * Finds parameter changes the host would not otherwise see, and reports them again later from the
 * message thread. The listener sets an atomic flag in the slot at the parameter's index. tellHost
 * clears each flag and reports the value the parameter holds inside a gesture. The timer calls
 * tellHost every intervalMs until tellOnlyWhenAsked stops it. The telling mark makes the listener
 * ignore those reports, so a report never marks its own parameter again.
 */
#include "framework/base_processor/HostValueSync.h"

namespace Kestrune
{
HostValueSync::~HostValueSync()
{
    stopTimer();
    for (auto& w : watched)
        if (w.parameter != nullptr)
            w.parameter->removeListener (this);
}

void HostValueSync::watch (juce::AudioProcessorParameter& parameter)
{
    const int index = parameter.getParameterIndex();
    jassert (index >= 0);
    if ((int) watched.size() <= index)
        watched.resize ((size_t) index + 1);
    // Each flag sits behind its own pointer because a std::atomic cannot be moved, and resizing
    // the vector moves its elements.
    watched[(size_t) index] = { &parameter, std::make_unique<std::atomic<bool>> (false) };
    parameter.addListener (this);
    if (timed && ! isTimerRunning())
        startTimer (intervalMs);
}

void HostValueSync::tellOnlyWhenAsked()
{
    timed = false;
    stopTimer();
}

void HostValueSync::parameterValueChanged (int parameterIndex, float newValue)
{
    // Our own report reaches the host as it is.
    if (telling.isCurrent())
        return;
    if (parameterIndex < 0 || parameterIndex >= (int) watched.size() || watched[(size_t) parameterIndex].parameter == nullptr)
        return;
    auto& w = watched[(size_t) parameterIndex];
    // Outside the plug-in's own changes, a change is marked only when the held value differs from
    // the reported one, as after a clamp.
    if (ownChangeDepth.load() > 0 || w.parameter->getValue() != newValue)
        w.marked->store (true);
}

void HostValueSync::tellHost()
{
    const ThreadMark::Scope tellingNow (telling);
    for (auto& w : watched)
    {
        // The flag is cleared before the value is read, so a change landing during the report is
        // marked again for the next round.
        if (w.parameter == nullptr || ! w.marked->exchange (false))
            continue;
        const float held = w.parameter->getValue();
        w.parameter->beginChangeGesture();
        w.parameter->setValueNotifyingHost (held);
        w.parameter->endChangeGesture();
    }
}

} // namespace Kestrune
