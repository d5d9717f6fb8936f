/*
 * Implements one LV2 instance and the descriptor the host loads. instantiate needs the URID map
 * and reads the host's block size. connect records port buffers by index through Ports, and
 * activate prepares the hosted processor. run applies changed control ports, reports latency and
 * processes audio in slices no longer than the prepared block size. The state interface saves and
 * restores the shared chunk as base-64 text under one key. lastControls links the port path and
 * the state path, so that a restored state is not overwritten by port values the host has not
 * changed since.
 */
#include "framework/formats/lv2/Lv2Plugin.h"

#include "framework/base_processor/StateChunk.h"
#include "framework/formats/lv2/Lv2Features.h"
#include "framework/formats/lv2/Lv2StateText.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cstring>

namespace Kestrune::Formats::Lv2
{
namespace
{
// Used when the host does not say how long its blocks are; longer runs are split.
constexpr int fallbackBlockSize = 4096;
// The chunk's header is a few bytes; its text has a limit of its own.
constexpr size_t maxChunkBytes = (size_t) maxStateTextBytes + 64;

// Scans the options array, which ends at a zero key, for an Int maxBlockLength. A value of 100000
// becomes 65536, and a zero or negative value is skipped. A missing feature or option gives 4096.
int hostBlockSize (const LV2_Feature* const* features, const LV2_URID_Map& map)
{
    const auto* options = findFeature<LV2_Options_Option> (features, LV2_OPTIONS__options);
    if (options == nullptr)
        return fallbackBlockSize;
    const auto maxKey = map.map (map.handle, LV2_BUF_SIZE__maxBlockLength);
    const auto intType = map.map (map.handle, LV2_ATOM__Int);
    for (auto* o = options; o->key != 0; ++o)
        if (o->key == maxKey && o->type == intType && o->size == sizeof (int32_t) && o->value != nullptr)
        {
            const auto size = *static_cast<const int32_t*> (o->value);
            if (size > 0)
                return std::min<int> (size, 1 << 16);
        }
    return fallbackBlockSize;
}
} // namespace

Lv2Plugin::Lv2Plugin (double rate, int blockSize, const LV2_URID_Map& map)
    : sampleRate (rate), maxBlockSize (blockSize), stateKey (map.map (map.handle, stateKeyUri().toRawUTF8())),
      stringType (map.map (map.handle, LV2_ATOM__String))
{
    for (auto& last : lastControls)
        last = std::numeric_limits<float>::quiet_NaN();
}

void Lv2Plugin::connect (uint32_t port, void* data) noexcept
{
    // Audio inputs take indices below numAudio and outputs run up to firstControl; after that
    // parameterOf picks out parameter ports. With stereo, port 3 is outputs[1]. An index that
    // matches no case is ignored.
    if (port < ports.audioOutput (0))
        inputs[port - ports.audioInput (0)] = static_cast<const float*> (data);
    else if (port < ports.firstControl())
        outputs[port - ports.audioOutput (0)] = static_cast<float*> (data);
    else if (const int p = ports.parameterOf (port); p >= 0)
        controls[p] = static_cast<const float*> (data);
    else if (port == ports.enabled())
        enabled = static_cast<const float*> (data);
    else if (port == ports.latency())
        latency = static_cast<float*> (data);
    else if (port == ports.freeWheeling())
        freeWheeling = static_cast<const float*> (data);
}

void Lv2Plugin::activate()
{
    // Prepared with the block size chosen at instantiate, which run never exceeds when it slices.
    hosted.prepare (sampleRate, maxBlockSize, (int) ports.numAudio);
}

void Lv2Plugin::applyChangedPorts (bool markRead) noexcept
{
    // A port's value counts when it changes, so that a port left alone never overrides what
    // the editor or a restored state set.
    for (int i = 0; i < ports.numParameters; ++i)
    {
        if (controls[i] == nullptr)
            continue;
        const float v = *controls[i];
        // The first read of a port always counts, because the NaN stored at construction equals no
        // value.
        if (v == lastControls[i].load (std::memory_order_relaxed))
            continue;
        // takeChangedPorts passes false, so run still sees the change as new and applies it once
        // more.
        if (markRead)
            lastControls[i].store (v, std::memory_order_relaxed);
        setFromPort (i, v);
    }
}

void Lv2Plugin::takeChangedPorts() noexcept
{
    // Not marked read: run() owns that, and applying the same value again changes nothing.
    applyChangedPorts (false);
}

void Lv2Plugin::setFromPort (int hostIndex, float value) noexcept
{
    // NaN compares unequal to itself, so a NaN port value is dropped.
    if (value != value)
        return;
    const auto& range = hosted.range (hostIndex);
    if (! range.isSwitch())
        return hosted.setFromHost (hostIndex, value);
    // Any positive value switches on, and zero or below switches off. A value in between, such as
    // 0.4 on a 0 to 1 switch, is also passed to tellHeldValue.
    hosted.setFromHost (hostIndex, value > 0.0f ? range.maximum : range.minimum);
    if (value != range.minimum && value != range.maximum)
        hosted.tellHeldValue (hostIndex); // the host shows 0.4 where the switch is on
}

void Lv2Plugin::run (uint32_t n) noexcept
{
    // Ports are read before the audio, so this block already uses the host's latest values.
    applyChangedPorts (true);
    if (freeWheeling != nullptr)
        hosted.processor().setNonRealtime (*freeWheeling > 0.5f);
    if (latency != nullptr)
        *latency = (float) hosted.latencySamples();
    if (! audioConnected())
    {
        // A port the host never connected: silence on the ones it did.
        for (auto* output : outputs)
            if (output != nullptr)
                std::fill (output, output + n, 0.0f);
        return;
    }
    // With no enabled port connected the plug-in never bypasses; a connected value of 0.5 or below
    // bypasses.
    const bool bypassed = enabled != nullptr && ! (*enabled > 0.5f);
    // With n = 10000 and maxBlockSize 4096, the slices are 4096, 4096 and 1808, each offset by
    // done into the same host buffers.
    for (uint32_t done = 0; done < n;)
    {
        const auto block = std::min<uint32_t> (n - done, (uint32_t) maxBlockSize);
        // Sized for the most channels; only the first numAudio entries are filled and passed on.
        const float* in[Ports::maxAudio];
        float* out[Ports::maxAudio];
        for (uint32_t c = 0; c < ports.numAudio; ++c)
        {
            in[c] = inputs[c] + done;
            out[c] = outputs[c] + done;
        }
        hosted.process (in, out, (int) block, bypassed);
        done += block;
    }
}

void Lv2Plugin::markPortsRead() noexcept
{
    // Stores the current values, so applyChangedPorts skips them until the host writes something
    // different.
    for (int i = 0; i < ports.numParameters; ++i)
        if (controls[i] != nullptr)
            lastControls[i].store (*controls[i], std::memory_order_relaxed);
}

bool Lv2Plugin::audioConnected() const noexcept
{
    const auto connected = [] (const auto& ports) {
        return std::find (std::begin (ports), std::end (ports), nullptr) == std::end (ports);
    };
    return connected (inputs) && connected (outputs);
}

//==============================================================================
namespace
{
Lv2Plugin& instance (LV2_Handle h)
{
    return *static_cast<Lv2Plugin*> (h);
}

LV2_State_Status save (LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t, const LV2_Feature* const*)
{
    auto& plugin = instance (h);
    // Applying pending port changes first makes the saved chunk hold what the ports hold. The size
    // includes the terminator, which decodeStateText strips again.
    plugin.takeChangedPorts();
    const auto text = encodeStateText (plugin.hosted.saveState());
    return store (handle, plugin.stateKey, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, plugin.stringType,
                  LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status restore (LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t,
                          const LV2_Feature* const*)
{
    auto& plugin = instance (h);
    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const void* data = retrieve (handle, plugin.stateKey, &size, &type, &flags);
    if (data == nullptr)
        return LV2_STATE_ERR_NO_PROPERTY;
    // Only text stored under the string type is accepted.
    if (type != plugin.stringType)
        return LV2_STATE_ERR_BAD_TYPE;
    // Damaged text leaves the plug-in as it was, and the host is told.
    const auto chunk = decodeStateText (static_cast<const char*> (data), size, maxChunkBytes);
    if (! chunk.has_value() || ! plugin.hosted.loadState (chunk->getData(), chunk->getSize()))
        return LV2_STATE_ERR_UNKNOWN;
    // Marked read only after a successful load, so the next run does not replay the old port
    // values over the restored state.
    plugin.markPortsRead();
    return LV2_STATE_SUCCESS;
}

LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features)
{
    const auto* map = findFeature<LV2_URID_Map> (features, LV2_URID__map);
    // Without the URID map neither the state key nor the option keys can be formed, so the host
    // gets null. An unsupported rate is refused in the same way.
    if (map == nullptr || ! BaseProcessor::isSupportedSampleRate (rate))
        return nullptr;
    // The host owns the instance until the cleanup entry of the descriptor deletes it.
    return new Lv2Plugin (rate, hostBlockSize (features, *map), *map);
}

const void* extensionData (const char* uri)
{
    static const LV2_State_Interface state { save, restore };
    return std::strcmp (uri, LV2_STATE__interface) == 0 ? &state : nullptr;
}
} // namespace

const LV2_Descriptor* pluginDescriptor()
{
    // Kept static because the descriptor holds a pointer into this string's UTF-8 data for as long
    // as the binary is loaded.
    static const juce::String uri = pluginUri();
    // Entries follow LV2_Descriptor's field order: URI, instantiate, connect_port, activate, run,
    // deactivate (nothing to undo here), cleanup, extension_data.
    static const LV2_Descriptor descriptor {
        uri.toRawUTF8(),
        instantiate,
        [] (LV2_Handle h, uint32_t port, void* data) { instance (h).connect (port, data); },
        [] (LV2_Handle h) { instance (h).activate(); },
        [] (LV2_Handle h, uint32_t n) { instance (h).run (n); },
        [] (LV2_Handle) {},
        [] (LV2_Handle h) { delete static_cast<Lv2Plugin*> (h); },
        extensionData,
    };
    return &descriptor;
}

} // namespace Kestrune::Formats::Lv2
