#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace Kestrune
{
/** Tells a VST3 host, at once and on the thread it called from, the values a change it asked
    for made to other parameters (a program it chose).

    JUCE's VST3 wrapper reports a value change to the host only from the plug-in's own message
    thread; on Linux, until the host attaches an editor's run loop, that is a thread of the
    plug-in's, not the host's. A program the host chooses is applied on the host's thread, so
    its values would reach the host a moment later, while the host already reads them (to save
    them, to compare them). The host's component handler is given to the plug-in by the wrapper;
    through it the values are told before the host's call returns. */
class Vst3HostEdits
{
public:
    Vst3HostEdits() = default;
    ~Vst3HostEdits();

    /** The host's IComponentHandler as the wrapper hands it over (it may be null). */
    void setHandler (Steinberg::FUnknown* handler);

    /** True when a VST3 host has given its handler and the calling thread is not the plug-in's
        message thread, from which the wrapper tells the host itself. */
    bool canTellNow() const noexcept;

    /** Tells the host each parameter's value as one edit. The values must not also reach the
        wrapper (set them without notifying the host): it would tell them again a moment later,
        when the host may have set newer ones. */
    void tell (juce::AudioProcessorParameter* const* parameters, int count) const;

private:
    std::atomic<Steinberg::FUnknown*> componentHandler { nullptr };

    JUCE_DECLARE_NON_COPYABLE (Vst3HostEdits)
};

} // namespace Kestrune
