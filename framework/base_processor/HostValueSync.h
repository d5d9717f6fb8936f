#pragma once

#include "framework/base_processor/ThreadMark.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

namespace Kestrune
{
/** Keeps what the host shows of each parameter in step with what the plug-in holds.

    A plug-in wrapper does not pass on changes that happen while it applies a change from the
    host: a value the parameter clamped stays unclamped in the host, and the values of a program
    the host chose through its program parameter never reach it. Such changes are
    marked here (from any thread, with one atomic store) and told to the host afterwards from the
    message thread, each changed parameter once, with the value the plug-in holds.

    Marked: a change whose value the parameter did not take as given (it clamped it),
    and every change made while the plug-in changes its own parameters (ownChanges). */
class HostValueSync : private juce::AudioProcessorParameter::Listener, private juce::Timer
{
public:
    HostValueSync() = default;
    ~HostValueSync() override;

    /** Starts watching a parameter; message thread, before audio starts. */
    void watch (juce::AudioProcessorParameter& parameter);

    /** While one exists, every change counts as the plug-in's own (a program, a restore). */
    class OwnChanges
    {
    public:
        explicit OwnChanges (HostValueSync& s) noexcept : sync (s) { ++sync.ownChangeDepth; }
        ~OwnChanges() { --sync.ownChangeDepth; }

    private:
        HostValueSync& sync;
    };

    /** Tells the host every marked parameter now; the timer does it on its own. */
    void tellHost();

    /** Stops the timer, for a wrapper that tells the host every change itself. */
    void tellOnlyWhenAsked();

    /** How often the message thread looks for marked parameters. */
    static constexpr int intervalMs = 50;

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void timerCallback() override { tellHost(); }

    struct Watched
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        std::unique_ptr<std::atomic<bool>> marked;
    };

    std::vector<Watched> watched; // by the parameter's index in the processor
    std::atomic<int> ownChangeDepth { 0 };
    bool timed = true;
    ThreadMark telling; // its own reports pass unmarked

    JUCE_DECLARE_NON_COPYABLE (HostValueSync)
};

} // namespace Kestrune
