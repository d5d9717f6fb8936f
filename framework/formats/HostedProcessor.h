#pragma once

#include "framework/base_processor/BaseProcessor.h"
#include "framework/base_processor/ThreadMark.h"
#include "framework/formats/MessageThread.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Kestrune::Formats
{
/** The plug-in as the LV2 and CLAP wrappers drive it: parameters by host index in their
    control units, block processing on the host's buffers, the state chunk, and the changes the
    plug-in makes to its own parameters (editor, programs, restores) waiting to be told to the
    host. Values the host sets are not told back to it.

    A value the host sets on its audio thread goes into the parameter with one atomic store,
    where the engine reads it at once; nothing is locked, allocated or posted there. The rest of
    the plug-in (the editor, the parameter state, the gain-trim link) hears of it from the
    host's UI thread while an editor is open (its idle or timer callback delivers), and before
    a state is saved or restored. Without an editor the instance keeps no timer: between the
    host's calls it does nothing at all. */
class HostedProcessor : private juce::AudioProcessorListener
{
public:
    /** The most channels a wrapper of ours carries: the layouts hosts name, mono and stereo. */
    static constexpr int channelCapacity = 2;
    /** The most channels this product takes in our wrappers, in and out alike. */
    static int maxChannels() noexcept;

    explicit HostedProcessor (juce::AudioProcessor::WrapperType format);
    ~HostedProcessor() override;

    BaseProcessor& processor() noexcept { return *plugin; }

    //==============================================================================
    int numParameters() const noexcept { return plugin->parameterCount(); }
    juce::AudioProcessorParameter& parameter (int hostIndex) const noexcept;
    const ControlRange& range (int hostIndex) const noexcept { return plugin->controlRange (hostIndex); }
    /** The value the plug-in holds, in control units. */
    float controlValue (int hostIndex) const noexcept;
    float defaultControlValue (int hostIndex) const noexcept;
    /** A factory preset's value of the parameter, in control units. */
    float presetControlValue (int preset, int hostIndex) const;
    /** Sets a parameter as the host asks; any thread, lock-free and without allocation.
        Out-of-range values are brought into range. While the user holds the parameter in the
        editor the host's value is passed over: the user's hand wins, and a host's echo of an
        earlier value cannot pull the control back. */
    void setFromHost (int hostIndex, float controlValue) noexcept;
    /** Tells the host the value the plug-in holds, when the host's own value reads as another
        (a switch at 0.4 holds Off): the host then shows what it hears. Any thread, lock-free. */
    void tellHeldValue (int hostIndex) noexcept;

    /** Tells the rest of the plug-in every value the host has set since the last time; the
        editor's idle or timer callback, and any main-thread call. Never the audio thread. */
    void deliverHostValues();

    //==============================================================================
    /** Main thread, not while processing. False for a channel count the plug-in lacks or a
        sample rate outside the engine's range. */
    bool prepare (double sampleRate, int maxBlockSize, int channels);
    int channels() const noexcept { return numChannels; }
    /** Processes `n` samples from `inputs` into `outputs`. An output may share its buffer with
        any input, in any pairing; a missing buffer gives silence. */
    void process (const float* const* inputs, float* const* outputs, int n, bool bypassed) noexcept;
    /** Clears the processing state as a new preparation does; the audio thread. */
    void reset() noexcept { plugin->resetEngine(); }
    /** The engine's latency now: it may follow the settings and whether the host renders. */
    int latencySamples() const noexcept { return plugin->engine().latency(); }

    /** The state chunk, with every value the host has set. */
    juce::MemoryBlock saveState();
    /** False, with the plug-in left as it was, when the chunk is refused. */
    bool loadState (const void* data, size_t size);

    //==============================================================================
    /** A change the plug-in made to a parameter, for the host. */
    struct Change
    {
        int hostIndex;
        bool gestureBegins; // told before the value
        bool hasValue;
        float controlValue;
        bool gestureEnds; // told after the value
    };

    /** Hands every waiting change to `tell`, oldest state first per parameter; any one thread. */
    template <typename Tell>
    void takeChanges (Tell&& tell) noexcept
    {
        for (int i = 0; i < plugin->parameterCount(); ++i)
        {
            const auto flags = pending[i].flags.exchange (0, std::memory_order_acquire);
            if (flags != 0)
                tell (Change { i, (flags & gestureBegin) != 0, (flags & valueChanged) != 0,
                               range (i).plain (pending[i].value.load (std::memory_order_relaxed)), (flags & gestureEnd) != 0 });
        }
    }

    /** True while any change waits. */
    bool hasChanges() const noexcept;

private:
    /** Copies the inputs aside first when an output shares an input's buffer. */
    void processCrossed (const float* const* inputs, float* const* outputs, int n, bool bypassed) noexcept;
    void run (float* const* outputs, int n, bool bypassed) noexcept;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void mark (int index, uint8_t flag) noexcept;

    enum : uint8_t
    {
        valueChanged = 1,
        gestureBegin = 2,
        gestureEnd = 4
    };

    struct Pending
    {
        std::atomic<float> value { 0.0f };
        std::atomic<uint8_t> flags { 0 };
        std::atomic<bool> held { false };      // a gesture in the editor is open
        std::atomic<bool> setByHost { false }; // a host value not yet delivered
    };

    PluginMessageThread messageThread; // first in, last out: JUCE runs while the plug-in exists
    std::unique_ptr<BaseProcessor> plugin;
    Pending pending[BaseProcessor::maxParameters];
    juce::MidiBuffer noMidi;
    int numChannels = 0;
    juce::AudioBuffer<float> crossedInputs; // the inputs' copy when outputs share their buffers
    juce::AudioBuffer<float> hostBuffer;    // refers to the host's buffers of the block being run

    juce::CriticalSection deliveryLock; // never taken on the audio thread
    ThreadMark delivering;              // its notifications are the host's own values

    JUCE_DECLARE_NON_COPYABLE (HostedProcessor)
};

} // namespace Kestrune::Formats
