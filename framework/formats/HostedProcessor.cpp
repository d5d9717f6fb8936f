/*
 * Wraps one plug-in instance for a format wrapper and carries values both ways through the
 * per-parameter `pending` slots. The host's values are stored at once by `setFromHost`, which only
 * marks them; `deliverHostValues` later notifies the plug-in's listeners of them. Changes the
 * plug-in makes itself arrive through the listener callbacks and are marked with flags and values,
 * which `hasChanges` reports for the host to collect. `process` adapts the host's channel pointers
 * (missing, in place, separate or crossed) to a buffer that refers to the host's memory.
 * `saveState` and `loadState` deliver pending host values first, under `deliveryLock`.
 */
#include "framework/formats/HostedProcessor.h"

#include "framework/ProductInfo.h"
#include "framework/base_processor/PluginInstance.h"

#include <algorithm>

#include <cstring>

namespace Kestrune::Formats
{
HostedProcessor::HostedProcessor (juce::AudioProcessor::WrapperType format) : plugin (createPluginInstance (format))
{
    jassert (plugin != nullptr);
    // The listener callbacks below are how parameter changes and gestures from the plug-in are
    // recorded.
    plugin->addListener (this);
    // Every change the plug-in makes to itself reaches the host through this class.
    plugin->hostSync.tellOnlyWhenAsked();
}

HostedProcessor::~HostedProcessor()
{
    // Removed before the plug-in is destroyed, so no callback can reach this object while it is
    // being torn down.
    plugin->removeListener (this);
    plugin.reset();
}

juce::AudioProcessorParameter& HostedProcessor::parameter (int hostIndex) const noexcept
{
    jassert (hostIndex >= 0 && hostIndex < plugin->parameterCount());
    return *plugin->getParameters().getUnchecked (hostIndex);
}

float HostedProcessor::controlValue (int hostIndex) const noexcept
{
    return range (hostIndex).plain (parameter (hostIndex).getValue());
}

float HostedProcessor::defaultControlValue (int hostIndex) const noexcept
{
    return range (hostIndex).plain (parameter (hostIndex).getDefaultValue());
}

float HostedProcessor::presetControlValue (int preset, int hostIndex) const
{
    const auto& values = plugin->preset (plugin->clampProgramIndex (preset));
    // A preset may hold fewer values than there are parameters; the rest take their defaults. For
    // example, with 10 stored values, index 12 gives its default.
    return hostIndex < values.numValues ? range (hostIndex).plain (values.values[hostIndex]) : defaultControlValue (hostIndex);
}

void HostedProcessor::setFromHost (int hostIndex, float value) noexcept
{
    // While the plug-in holds a gesture, as when the editor is being dragged, the host's values
    // are ignored so that they do not fight the drag.
    if (hostIndex < 0 || hostIndex >= plugin->parameterCount() || pending[hostIndex].held.load (std::memory_order_relaxed))
        return;
    auto& p = parameter (hostIndex);
    const float normalised = range (hostIndex).normalised (value);
    // An unchanged value sets no flag, so a host echoing back the plug-in's own value causes no
    // notification.
    if (p.getValue() == normalised)
        return;
    p.setValue (normalised); // one atomic store: the engine reads the parameter itself
    pending[hostIndex].setByHost.store (true, std::memory_order_release);
    // A parameter that snaps to steps may store a different value than the one sent, so the host
    // is told the one kept. For example, a three-step choice stores 0.5 when 0.4 is sent.
    if (p.getValue() != normalised) // rounded to a step
        tellHeldValue (hostIndex);
}

void HostedProcessor::tellHeldValue (int hostIndex) noexcept
{
    if (hostIndex < 0 || hostIndex >= plugin->parameterCount())
        return;
    // The value is stored before `mark` sets the flag with release ordering, so a reader that
    // acquires the flag also sees the value.
    pending[hostIndex].value.store (parameter (hostIndex).getValue(), std::memory_order_relaxed);
    mark (hostIndex, valueChanged);
}

void HostedProcessor::deliverHostValues()
{
    // `juce::CriticalSection` may be re-entered, so `saveState` and `loadState` can hold it while
    // calling this method.
    const juce::ScopedLock lock (deliveryLock);
    // Parameter callbacks raised on this thread during delivery are recognised in
    // `audioProcessorParameterChanged` and not marked.
    const ThreadMark::Scope deliveringNow (delivering);
    for (int i = 0; i < plugin->parameterCount(); ++i)
        if (pending[i].setByHost.exchange (false, std::memory_order_acquire))
        {
            auto& p = parameter (i);
            p.sendValueChangedMessageToListeners (p.getValue()); // the editor, the parameter state, the link
        }
}

//==============================================================================
int HostedProcessor::maxChannels() noexcept
{
    // Capped by `channelCapacity`, the size of the fixed pointer array in `processCrossed`.
    return std::min (productInfo().maxChannels, channelCapacity);
}

bool HostedProcessor::prepare (double sampleRate, int maxBlockSize, int channels)
{
    // `prepareAsHost` returns an error text, which is empty on success.
    if (channels < 1 || channels > maxChannels() || prepareAsHost (*plugin, { channels, sampleRate, maxBlockSize }).isNotEmpty())
        return false;
    // The copy buffer holds one host block; `processCrossed` works in chunks of this size.
    crossedInputs.setSize (channels, maxBlockSize);
    numChannels = channels;
    return true;
}

void HostedProcessor::process (const float* const* inputs, float* const* outputs, int n, bool bypassed) noexcept
{
    // `numChannels` stays 0 until `prepare` succeeds, so nothing runs before it.
    if (n <= 0 || numChannels == 0)
        return;
    bool missing = false, crossed = false;
    for (int c = 0; c < numChannels; ++c)
    {
        missing = missing || inputs[c] == nullptr || outputs[c] == nullptr;
        for (int k = 0; k < numChannels; ++k)
            crossed = crossed || (k != c && outputs[c] == inputs[k]);
    }
    // When any pointer is missing, the plug-in is not run; the outputs that exist are silenced.
    if (missing)
    {
        for (int c = 0; c < numChannels; ++c)
            if (outputs[c] != nullptr)
                std::memset (outputs[c], 0, (size_t) n * sizeof (float));
        return;
    }
    if (crossed)
        return processCrossed (inputs, outputs, n, bypassed);

    // Channels processed in place need no copy; the others copy their input into their output,
    // which the plug-in then processes.
    for (int c = 0; c < numChannels; ++c)
        if (inputs[c] != outputs[c])
            std::memmove (outputs[c], inputs[c], (size_t) n * sizeof (float));
    run (outputs, n, bypassed);
}

void HostedProcessor::processCrossed (const float* const* inputs, float* const* outputs, int n, bool bypassed) noexcept
{
    // Writing one channel's output would overwrite another's input before it is read.
    const int capacity = crossedInputs.getNumSamples();
    for (int done = 0; done < n;)
    {
        const int block = std::min (n - done, capacity);
        float* out[channelCapacity] = {};
        for (int c = 0; c < numChannels; ++c)
            std::memcpy (crossedInputs.getWritePointer (c), inputs[c] + done, (size_t) block * sizeof (float));
        for (int c = 0; c < numChannels; ++c)
        {
            out[c] = outputs[c] + done;
            std::memcpy (out[c], crossedInputs.getReadPointer (c), (size_t) block * sizeof (float));
        }
        run (out, block, bypassed);
        done += block;
    }
}

void HostedProcessor::run (float* const* outputs, int n, bool bypassed) noexcept
{
    // Pointed at the host's memory: a buffer built here would call free() when it goes.
    hostBuffer.setDataToReferTo (outputs, numChannels, n);
    if (bypassed)
        plugin->processBlockBypassed (hostBuffer, noMidi);
    else
        plugin->processBlock (hostBuffer, noMidi);
}

juce::MemoryBlock HostedProcessor::saveState()
{
    const juce::ScopedLock lock (deliveryLock);
    // Host values are delivered first, so the saved state matches what the host set.
    deliverHostValues();
    juce::MemoryBlock block;
    plugin->getStateInformation (block);
    return block;
}

bool HostedProcessor::loadState (const void* data, size_t size)
{
    // Refused above `int`'s range, because `restoreState` takes an `int` size.
    if (data == nullptr || size > (size_t) std::numeric_limits<int>::max())
        return false;
    // The parameter state compares what it restores with what it last heard of.
    const juce::ScopedLock lock (deliveryLock);
    deliverHostValues();
    return plugin->restoreState (data, (int) size);
}

//==============================================================================
bool HostedProcessor::hasChanges() const noexcept
{
    for (int i = 0; i < plugin->parameterCount(); ++i)
        if (pending[i].flags.load (std::memory_order_relaxed) != 0)
            return true;
    return false;
}

void HostedProcessor::mark (int index, uint8_t flag) noexcept
{
    if (index >= 0 && index < plugin->parameterCount())
        pending[index].flags.fetch_or (flag, std::memory_order_release);
}

void HostedProcessor::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    // The host's own values, being delivered, are not told back to it.
    if (delivering.isCurrent() || index < 0 || index >= plugin->parameterCount())
        return;
    pending[index].value.store (value, std::memory_order_relaxed);
    mark (index, valueChanged);
}

void HostedProcessor::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (index < 0 || index >= plugin->parameterCount())
        return;
    // Set here and cleared at gesture end; in between, `setFromHost` ignores the host.
    pending[index].held = true;
    mark (index, gestureBegin);
}

void HostedProcessor::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (index < 0 || index >= plugin->parameterCount())
        return;
    pending[index].held = false;
    mark (index, gestureEnd);
}

} // namespace Kestrune::Formats
