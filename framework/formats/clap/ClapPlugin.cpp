/*
 * Adapts a HostedProcessor to the CLAP plug-in interface. A ClapPlugin owns the hosted processor,
 * a table of parameter ids in host-index order with the bypass id last, the chosen channel count
 * and the bypass flag; the static extension tables below are lambdas that recover it through the
 * clap_plugin_t's plugin_data. Processing splits each block at its parameter events so automation
 * lands on its sample, then hands the plug-in's own changes to the host as output events. The
 * editor lives only between createGui and destroyGui, run by a host timer that also delivers host
 * values and asks for a flush while changes wait. State is the hosted chunk plus the bypass flag.
 */
#include "framework/formats/clap/ClapPlugin.h"

#include "framework/ProductInfo.h"
#include "framework/base_processor/StateChunk.h"
#include "framework/base_processor/ValueTextCheck.h"
#include "framework/formats/clap/ClapPresetDiscovery.h"
#include "framework/formats/clap/ClapRender.h"
#include "framework/formats/clap/ClapState.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-features.h>

#include <cstring>

namespace Kestrune::Formats::Clap
{
namespace
{
// How often the host runs the editor's messages, as a display refreshes.
constexpr uint32_t guiTimerMs = 16;
// The chunk's header is a few bytes; its text has a limit of its own.
constexpr size_t maxChunkBytes = (size_t) maxStateTextBytes + 64;
// The bypass parameter exists only in this wrapper: the hosted processor never sees it, and it
// scales the whole block through the bypassed flag passed to process.
constexpr const char* bypassName = "Bypass";

// The editor embeds in windows of the system JUCE draws with here.
#if JUCE_WINDOWS
constexpr const char* windowApi = CLAP_WINDOW_API_WIN32;
// Both variants return the window field of the union that matches windowApi, so set_parent only
// calls it after checking the api string.
void* nativeHandle (const clap_window_t& window)
{
    return window.win32;
}
#else
constexpr const char* windowApi = CLAP_WINDOW_API_X11;
void* nativeHandle (const clap_window_t& window)
{
    return reinterpret_cast<void*> (window.x11);
}
#endif

/** An id that depends only on the parameter's own id text, never on its position. */
clap_id stableId (const juce::String& text)
{
    // The hash runs over the id's UTF-8 bytes, so renaming an id changes its CLAP id while
    // reordering parameters does not; if two ids hash alike, indexOf returns the first position.
    uint32_t hash = 2166136261u; // FNV-1a
    for (const auto byte : text.toStdString())
        hash = (hash ^ (uint8_t) byte) * 16777619u;
    // Clearing the top bit keeps every id below 0x80000000, so none can equal CLAP_INVALID_ID
    // (0xFFFFFFFF).
    return hash & 0x7fffffffu; // clear of CLAP_INVALID_ID
}

// Copies at most size - 1 bytes and always ends with a terminator; with size 4, "Stereo" becomes
// "Ste". A size of 0 writes nothing.
void copyText (char* destination, uint32_t size, const juce::String& text)
{
    if (size == 0)
        return;
    std::strncpy (destination, text.toRawUTF8(), size - 1);
    destination[size - 1] = '\0';
}

// plugin_data is set to the owning ClapPlugin by fillPlugin, so this is valid for any
// clap_plugin_t made by createPlugin.
ClapPlugin& self (const clap_plugin_t* p)
{
    return *static_cast<ClapPlugin*> (p->plugin_data);
}
} // namespace

//==============================================================================
ClapPlugin::ClapPlugin (const clap_host_t* h) : host (h)
{
    // ids[i] belongs to host index i: a ranged parameter hashes its parameter ID, any other its
    // name cut to 64 characters.
    for (int i = 0; i < hosted.numParameters(); ++i)
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&hosted.parameter (i));
        ids.push_back (stableId (ranged != nullptr ? ranged->getParameterID() : hosted.parameter (i).getName (64)));
    }
    // Pushed after every hosted parameter, so the bypass id takes the position just past the last
    // host index.
    ids.push_back (stableId (bypassName));
    // Presets loaded from the plug-in's own menus are reported to the host through the preset-load
    // extension.
    hosted.processor().presetSession.onLoad = [this] { tellHostLoaded(); };
}

ClapPlugin::~ClapPlugin()
{
    // Unregisters the host timer and descriptors before the editor goes, so no host callback
    // reaches a destroyed editor.
    destroyGui();
}

template <typename Extension>
const Extension* ClapPlugin::hostExtension (const char* id) const
{
    // Gives nullptr without a host or without its get_extension, so every caller only needs to
    // test the result.
    return host != nullptr && host->get_extension != nullptr ? static_cast<const Extension*> (host->get_extension (host, id))
                                                             : nullptr;
}

int ClapPlugin::indexOf (clap_id id) const noexcept
{
    // A linear search over at most maxParameters + 1 ids; an unknown id gives -1, which every
    // caller rejects.
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id)
            return (int) i;
    return -1;
}

//==============================================================================
bool ClapPlugin::activate (double sampleRate, uint32_t maxFrames)
{
    // A host maxFrames of 0 is passed as 1. prepare refuses a channel count or sample rate the
    // engine lacks, and the host is then told activation failed.
    if (! hosted.prepare (sampleRate, (int) std::max<uint32_t> (maxFrames, 1), (int) selectedChannels))
        return false;
    // While active, selectChannels refuses any change, so the layout prepared here holds until
    // deactivation.
    active = true;
    // Cleared so a latency change after this activation can ask for one more restart.
    restartRequested = false;
    if (hosted.latencySamples() != reportedLatency)
    {
        // A negative reportedLatency means nothing has been reported yet: the host reads the first
        // value through the latency extension, so only later changes call changed().
        const bool known = reportedLatency >= 0;
        reportedLatency = hosted.latencySamples();
        if (known)
            if (const auto* latencyHost = hostExtension<clap_host_latency_t> (CLAP_EXT_LATENCY))
                latencyHost->changed (host);
    }
    return true;
}

void ClapPlugin::applyEvent (const clap_event_header_t& event) noexcept
{
    // Only core parameter-value events carrying a full clap_event_param_value_t are used; notes,
    // gestures and other events are skipped.
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID || event.type != CLAP_EVENT_PARAM_VALUE
        || event.size < sizeof (clap_event_param_value_t))
        return;
    const auto& change = reinterpret_cast<const clap_event_param_value_t&> (event);
    const int index = indexOf (change.param_id);
    // The bypass takes any value of 0.5 or more as on. Unknown ids (index -1) and non-finite
    // values are dropped; setFromHost clamps the rest into range.
    if (index == bypassIndex())
        bypassed = change.value >= 0.5;
    else if (index >= 0 && std::isfinite (change.value))
        hosted.setFromHost (index, (float) change.value);
}

void ClapPlugin::tellHost (const clap_output_events_t* out, uint32_t time) noexcept
{
    if (out == nullptr)
        return;
    // Each waiting parameter yields gesture begin, then value, then gesture end, all at the same
    // time; takeChanges clears them as it reads, so each change is pushed once.
    hosted.takeChanges ([&] (const HostedProcessor::Change& change) {
        // hostIndex indexes ids directly because the constructor filled ids in host-index order.
        const auto id = ids[(size_t) change.hostIndex];
        const auto gesture = [&] (uint16_t type) {
            const clap_event_param_gesture_t event {
                { sizeof (clap_event_param_gesture_t), time, CLAP_CORE_EVENT_SPACE_ID, type, 0 }, id
            };
            out->try_push (out, &event.header);
        };
        if (change.gestureBegins)
            gesture (CLAP_EVENT_PARAM_GESTURE_BEGIN);
        if (change.hasValue)
        {
            // The four -1 fields are the wildcard note id, port, channel and key, so the value
            // applies to the whole plug-in; the null cookie matches the one parameterInfo reports.
            const clap_event_param_value_t event { { sizeof (clap_event_param_value_t), time, CLAP_CORE_EVENT_SPACE_ID,
                                                     CLAP_EVENT_PARAM_VALUE, 0 },
                                                   id,
                                                   nullptr,
                                                   -1,
                                                   -1,
                                                   -1,
                                                   -1,
                                                   (double) change.controlValue };
            out->try_push (out, &event.header);
        }
        if (change.gestureEnds)
            gesture (CLAP_EVENT_PARAM_GESTURE_END);
    });
}

clap_process_status ClapPlugin::process (const clap_process_t& p) noexcept
{
    const uint32_t frames = p.frames_count;
    const uint32_t numEvents = p.in_events != nullptr ? p.in_events->size (p.in_events) : 0;
    // Audio runs only on port 0's 32-bit buffers with at least the selected channel count on both
    // sides, and every used channel pointer present.
    bool audioFits = p.audio_inputs_count >= 1 && p.audio_outputs_count >= 1 && p.audio_inputs[0].data32 != nullptr
                     && p.audio_outputs[0].data32 != nullptr && p.audio_inputs[0].channel_count >= selectedChannels
                     && p.audio_outputs[0].channel_count >= selectedChannels;
    for (uint32_t c = 0; audioFits && c < selectedChannels; ++c)
        audioFits = p.audio_inputs[0].data32[c] != nullptr && p.audio_outputs[0].data32[c] != nullptr;

    // Audio runs up to each parameter change, so that automation lands on its sample.
    uint32_t done = 0;
    // Processes from done up to end and advances done, so an end at or before done does nothing.
    // With 256 frames and events at 0, 100 and 100: nothing, 100 samples, nothing, then 156
    // samples at the end.
    const auto runTo = [&] (uint32_t end) {
        if (! audioFits || end <= done)
            return;
        // selectChannels keeps the selected count within maxChannels, which these fixed arrays are
        // sized against.
        const float* in[HostedProcessor::channelCapacity] = {};
        float* out[HostedProcessor::channelCapacity] = {};
        for (uint32_t c = 0; c < selectedChannels; ++c)
        {
            in[c] = p.audio_inputs[0].data32[c] + done;
            out[c] = p.audio_outputs[0].data32[c] + done;
        }
        hosted.process (in, out, (int) (end - done), bypassed.load (std::memory_order_relaxed));
        done = end;
    };
    for (uint32_t e = 0; e < numEvents; ++e)
        if (const auto* event = p.in_events->get (p.in_events, e))
        {
            // An event time past the block is clamped to its end, so runTo never reads beyond the
            // host's buffers.
            runTo (std::min (event->time, frames));
            applyEvent (*event);
        }
    // Runs whatever follows the last event, or the whole block when there are none.
    runTo (frames);

    // When the buffers do not fit, nothing was processed, so every output channel the host
    // supplied is zeroed; events were still applied above.
    if (! audioFits)
        for (uint32_t o = 0; o < p.audio_outputs_count; ++o)
            for (uint32_t c = 0; c < p.audio_outputs[o].channel_count; ++c)
                if (p.audio_outputs[o].data32 != nullptr && p.audio_outputs[o].data32[c] != nullptr)
                    std::memset (p.audio_outputs[o].data32[c], 0, sizeof (float) * frames);

    // Changes from the editor or preset loads go out at the start of the block.
    tellHost (p.out_events, 0);
    // A latency that moved with the settings reaches the host when it reactivates.
    if (hosted.latencySamples() != reportedLatency && ! restartRequested.exchange (true, std::memory_order_relaxed))
        if (host != nullptr && host->request_restart != nullptr)
            host->request_restart (host);
    // Always continues, even on silent blocks, as the plug-in keeps no tail logic here.
    return CLAP_PROCESS_CONTINUE;
}

bool ClapPlugin::setRendering (bool offline) noexcept
{
    // The hosted processor learns whether the host renders offline; the engine's latency may
    // follow it, which process then reports.
    hosted.processor().setNonRealtime (offline);
    return true;
}

// Lets the host pass parameter changes and collect the plug-in's own while no block is processed.
void ClapPlugin::flush (const clap_input_events_t* in, const clap_output_events_t* out) noexcept
{
    const uint32_t numEvents = in != nullptr ? in->size (in) : 0;
    for (uint32_t e = 0; e < numEvents; ++e)
        if (const auto* event = in->get (in, e))
            applyEvent (*event);
    tellHost (out, 0);
}

//==============================================================================
bool ClapPlugin::parameterInfo (uint32_t index, clap_param_info_t& info) const
{
    if (index >= numParameters())
        return false;
    // Zeroing first leaves every field not set below, such as the module path, empty.
    info = {};
    info.id = ids[index];
    info.cookie = nullptr;
    // The bypass is shown as a stepped 0 to 1 switch marked as CLAP's bypass, defaulting to off.
    if ((int) index == bypassIndex())
    {
        info.flags = CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_BYPASS;
        copyText (info.name, sizeof (info.name), bypassName);
        info.min_value = 0.0;
        info.max_value = 1.0;
        info.default_value = 0.0;
        return true;
    }
    const auto& range = hosted.range ((int) index);
    // A range with steps is reported stepped, so the host offers whole values only.
    info.flags = CLAP_PARAM_IS_AUTOMATABLE | (range.steps > 0 ? (uint32_t) CLAP_PARAM_IS_STEPPED : 0u);
    copyText (info.name, sizeof (info.name), hosted.parameter ((int) index).getName (CLAP_NAME_SIZE));
    info.min_value = range.minimum;
    info.max_value = range.maximum;
    // Minimum, maximum and default are all in control units, the same units setFromHost and
    // controlValue use.
    info.default_value = hosted.defaultControlValue ((int) index);
    return true;
}

bool ClapPlugin::parameterValue (clap_id id, double& value) const
{
    const int index = indexOf (id);
    if (index < 0)
        return false;
    // The bypass reads as exactly 1.0 or 0.0; any other id gives the hosted processor's value in
    // control units.
    value = index == bypassIndex() ? (bypassed ? 1.0 : 0.0) : (double) hosted.controlValue (index);
    return true;
}

bool ClapPlugin::valueToText (clap_id id, double value, char* text, uint32_t size) const
{
    const int index = indexOf (id);
    if (index < 0 || text == nullptr || ! std::isfinite (value))
        return false;
    // Bypass values of 0.5 or more read as On; others are converted to normalised form for JUCE's
    // getText with the host's buffer size as the length limit.
    if (index == bypassIndex())
        copyText (text, size, value >= 0.5 ? "On" : "Off");
    else
        copyText (text, size, hosted.parameter (index).getText (hosted.range (index).normalised ((float) value), (int) size));
    return true;
}

bool ClapPlugin::textToValue (clap_id id, const char* text, double& value) const
{
    const int index = indexOf (id);
    if (index < 0 || text == nullptr)
        return false;
    const auto typed = juce::String::fromUTF8 (text);
    if (index == bypassIndex())
    {
        // The bypass accepts exactly On or Off, case and spacing included.
        if (typed != "On" && typed != "Off")
            return false;
        value = typed == "On" ? 1.0 : 0.0;
        return true;
    }
    const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&hosted.parameter (index));
    // Only ranged parameters can parse text; a non-empty message from checkValueText means the
    // text is refused.
    if (ranged == nullptr || checkValueText (*ranged, typed).isNotEmpty())
        return false;
    // The parsed normalised value is clamped to 0..1 before conversion, so the result always lies
    // within the parameter's control range.
    value = hosted.range (index).plain (juce::jlimit (0.0f, 1.0f, ranged->getValueForText (typed)));
    return true;
}

//==============================================================================
bool ClapPlugin::save (const clap_ostream_t& stream)
{
    // ClapState packs the hosted processor's chunk together with the bypass flag, which lives only
    // in this wrapper.
    const auto chunk = ClapState { hosted.saveState(), bypassed.load() }.toBytes();
    const auto* bytes = static_cast<const char*> (chunk.getData());
    // A stream may accept fewer bytes than offered, so writing loops until all are written; a
    // write of 0 or less fails the save.
    for (size_t written = 0; written < chunk.getSize();)
    {
        const auto n = stream.write (&stream, bytes + written, chunk.getSize() - written);
        if (n <= 0)
            return false;
        written += (size_t) n;
    }
    return true;
}

bool ClapPlugin::load (const clap_istream_t& stream)
{
    // Read to the end, but never more than a chunk can be: a longer stream is no state of ours.
    juce::MemoryBlock chunk;
    // Reads in 4096-byte pieces until the stream reports 0; a negative result fails the load.
    char buffer[4096];
    for (;;)
    {
        const auto n = stream.read (&stream, buffer, sizeof (buffer));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        // Checked before appending, so a stream larger than maxChunkBytes is refused without
        // reading it all into memory.
        if (chunk.getSize() + (size_t) n > maxChunkBytes)
            return false;
        chunk.append (buffer, (size_t) n);
    }
    const auto state = ClapState::fromBytes (chunk.getData(), chunk.getSize());
    // The bypass is only taken after both the chunk and the hosted state are accepted, so a
    // refused chunk leaves bypass and parameters unchanged.
    if (! state.has_value() || ! hosted.loadState (state->chunk.getData(), state->chunk.getSize()))
        return false;
    bypassed = state->bypassed;
    // The host is asked to reread every value, since a restore changes them without output events.
    if (const auto* params = hostExtension<clap_host_params_t> (CLAP_EXT_PARAMS))
        params->rescan (host, CLAP_PARAM_RESCAN_VALUES);
    return true;
}

bool ClapPlugin::loadPreset (uint32_t kind, const char* location, const char* key)
{
    // Exactly one of three outcomes: a factory preset by key, a user preset file at an absolute
    // path, or an error text for anything else.
    auto& processor = hosted.processor();
    juce::String error;
    if (kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN)
    {
        // factoryPresetOfKey returns a negative index for a key that matches no factory preset,
        // including a null key.
        const int index = factoryPresetOfKey (key, processor.presetCount());
        if (index < 0 || ! processor.loadFactoryPreset (index))
            error = "no factory preset has the key " + juce::String::fromUTF8 (key != nullptr ? key : "(none)");
    }
    else if (kind == CLAP_PRESET_DISCOVERY_LOCATION_FILE && location != nullptr && juce::File::isAbsolutePath (location))
        error = processor.loadUserPreset (juce::File (juce::String::fromUTF8 (location))).getErrorMessage();
    else
        error = "not a location of this plug-in's presets";

    if (error.isNotEmpty())
    {
        // Failures reach the host through on_error with error code 0 when it offers the
        // preset-load extension; otherwise only the false return tells it.
        if (const auto* presets = presetLoadHost())
            presets->on_error (host, kind, location, key, 0, error.toRawUTF8());
        return false;
    }
    // The values reach the host as the editor's do: changes it takes at its next flush.
    if (const auto* params = hostExtension<clap_host_params_t> (CLAP_EXT_PARAMS); params != nullptr && hosted.hasChanges())
        params->request_flush (host);
    return true;
}

// Hosts offering either the current or the compatibility preset-load id are served; the current
// one is preferred.
const clap_host_preset_load_t* ClapPlugin::presetLoadHost() const
{
    if (const auto* presets = hostExtension<clap_host_preset_load_t> (CLAP_EXT_PRESET_LOAD))
        return presets;
    return hostExtension<clap_host_preset_load_t> (CLAP_EXT_PRESET_LOAD_COMPAT);
}

// Runs through presetSession.onLoad after any preset load; a factory preset is named by its key, a
// user preset by its file path, and other kinds are not reported.
void ClapPlugin::tellHostLoaded()
{
    const auto* presets = presetLoadHost();
    if (presets == nullptr || presets->loaded == nullptr)
        return;
    const auto& loaded = hosted.processor().presetSession.loaded();
    if (loaded.kind == PresetSession::Loaded::Kind::factory)
        presets->loaded (host, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr,
                         factoryPresetKey (loaded.factoryIndex).toRawUTF8());
    else if (loaded.kind == PresetSession::Loaded::Kind::user)
        presets->loaded (host, CLAP_PRESET_DISCOVERY_LOCATION_FILE, loaded.file.getFullPathName().toRawUTF8(), nullptr);
}

// Counts outside 1..maxChannels are refused, and any change while active, as the engine was
// prepared for the old count.
bool ClapPlugin::selectChannels (uint32_t count)
{
    if (active || count < 1 || count > (uint32_t) HostedProcessor::maxChannels())
        return false;
    selectedChannels = count;
    return true;
}

//==============================================================================
bool ClapPlugin::guiSupported (const char* api, bool floating) const
{
    // The host's timer runs the editor's messages; without one it could not be drawn.
    return api != nullptr && std::strcmp (api, windowApi) == 0 && ! floating
           && hostExtension<clap_host_timer_support_t> (CLAP_EXT_TIMER_SUPPORT) != nullptr;
}

// A second call keeps the existing editor. The timer is registered before the editor is made, so a
// host refusing it leaves no editor behind.
bool ClapPlugin::createGui()
{
    if (editor != nullptr)
        return true;
    const auto* timers = hostExtension<clap_host_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
    if (timers == nullptr || ! timers->register_timer (host, guiTimerMs, &timer))
        return false;
    // The editor's size menu asks the host to resize its window through this callback.
    editor = std::make_unique<EmbeddedEditor> (hosted.processor(), [this] (int width, int height) {
        if (const auto* gui = hostExtension<clap_host_gui_t> (CLAP_EXT_GUI))
            gui->request_resize (host, (uint32_t) width, (uint32_t) height);
    });
    // Only descriptors the host accepted are recorded, so destroyGui unregisters exactly those.
    if (const auto* fds = hostExtension<clap_host_posix_fd_support_t> (CLAP_EXT_POSIX_FD_SUPPORT))
        for (const int fd : HostDrivenMessages::fileDescriptors())
            if (fds->register_fd (host, fd, CLAP_POSIX_FD_READ))
                watchedDescriptors.push_back (fd);
    return true;
}

// Tears down in reverse of createGui: descriptors, then the timer, then the editor.
void ClapPlugin::destroyGui()
{
    if (editor == nullptr)
        return;
    if (const auto* fds = hostExtension<clap_host_posix_fd_support_t> (CLAP_EXT_POSIX_FD_SUPPORT))
        for (const int fd : watchedDescriptors)
            fds->unregister_fd (host, fd);
    watchedDescriptors.clear();
    if (const auto* timers = hostExtension<clap_host_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
        timers != nullptr && timer != CLAP_INVALID_ID)
        timers->unregister_timer (host, timer);
    // Reset even when no timer extension was found, so the next createGui starts clean.
    timer = CLAP_INVALID_ID;
    editor.reset();
}

void ClapPlugin::onTimer()
{
    // Host values reach the rest of the plug-in first, so the editor's dispatch below already
    // shows them.
    hosted.deliverHostValues();
    if (editor != nullptr)
        editor->dispatchMessages();
    // Changes made in the editor reach the host even while it is not processing.
    if (hosted.hasChanges())
        if (const auto* params = hostExtension<clap_host_params_t> (CLAP_EXT_PARAMS))
            params->request_flush (host);
}

//==============================================================================
namespace
{
// Each lambda checks the host's out-pointers for null before forwarding to the ClapPlugin.
const clap_plugin_params_t paramsExtension {
    [] (const clap_plugin_t* p) { return self (p).numParameters(); },
    [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info) {
        return info != nullptr && self (p).parameterInfo (index, *info);
    },
    [] (const clap_plugin_t* p, clap_id id, double* value) { return value != nullptr && self (p).parameterValue (id, *value); },
    [] (const clap_plugin_t* p, clap_id id, double value, char* text, uint32_t size) {
        return self (p).valueToText (id, value, text, size);
    },
    [] (const clap_plugin_t* p, clap_id id, const char* text, double* value) {
        return value != nullptr && self (p).textToValue (id, text, *value);
    },
    [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out) { self (p).flush (in, out); },
};

const clap_plugin_state_t stateExtension {
    [] (const clap_plugin_t* p, const clap_ostream_t* stream) { return stream != nullptr && self (p).save (*stream); },
    [] (const clap_plugin_t* p, const clap_istream_t* stream) { return stream != nullptr && self (p).load (*stream); },
};

// Reports the value stored in reportedLatency, which activate keeps in step with the engine.
const clap_plugin_latency_t latencyExtension { [] (const clap_plugin_t* p) { return self (p).latency(); } };

// One main port each way, carrying the selected channel count.
const clap_plugin_audio_ports_t audioPortsExtension {
    [] (const clap_plugin_t*, bool) -> uint32_t { return 1; },
    [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info) {
        if (index != 0 || info == nullptr)
            return false;
        const bool mono = self (p).channels() == 1;
        info->id = 0;
        copyText (info->name, sizeof (info->name), isInput ? "Input" : "Output");
        info->flags = CLAP_AUDIO_PORT_IS_MAIN;
        info->channel_count = self (p).channels();
        info->port_type = mono ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
        // Pairs the input with output port 0 for in-place processing; HostedProcessor handles an
        // output sharing an input's buffer.
        info->in_place_pair = 0;
        return true;
    },
};

// Configurations by id: 0 stereo, 1 mono; a mono-only product lists mono alone.
uint32_t portsConfigCount() noexcept
{
    // With maxChannels 1 only the mono configuration is listed; with 2, stereo at index 0 and mono
    // at index 1.
    return (uint32_t) HostedProcessor::maxChannels(); // mono, and stereo when the product takes it
}

const clap_plugin_audio_ports_config_t portsConfigExtension {
    [] (const clap_plugin_t*) -> uint32_t { return portsConfigCount(); },
    [] (const clap_plugin_t*, uint32_t index, clap_audio_ports_config_t* config) {
        if (index >= portsConfigCount() || config == nullptr)
            return false;
        // A mono-only product lists mono at index 0, still under id 1, so ids mean the same layout
        // in every product.
        const bool mono = index == 1 || portsConfigCount() == 1;
        *config = {};
        config->id = mono ? 1 : 0;
        copyText (config->name, sizeof (config->name), mono ? "Mono" : "Stereo");
        config->input_port_count = config->output_port_count = 1;
        config->has_main_input = config->has_main_output = true;
        config->main_input_channel_count = config->main_output_channel_count = mono ? 1 : 2;
        config->main_input_port_type = config->main_output_port_type = mono ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
        return true;
    },
    [] (const clap_plugin_t* p, clap_id id) { return id <= 1 && self (p).selectChannels (id == 1 ? 1 : 2); },
};

const clap_plugin_gui_t guiExtension {
    [] (const clap_plugin_t* p, const char* api, bool floating) { return self (p).guiSupported (api, floating); },
    [] (const clap_plugin_t*, const char** api, bool* floating) {
        if (api == nullptr || floating == nullptr)
            return false;
        *api = windowApi;
        *floating = false;
        return true;
    },
    [] (const clap_plugin_t* p, const char* api, bool floating) {
        // Creation repeats the support check, so a host that skipped is_api_supported still cannot
        // create an unsupported editor.
        return self (p).guiSupported (api, floating) && self (p).createGui();
    },
    [] (const clap_plugin_t* p) { self (p).destroyGui(); },
    [] (const clap_plugin_t* p, double scale) {
        // A scale with no editor created yet is refused.
        auto* gui = self (p).gui();
        return gui != nullptr && gui->setHostScale (scale);
    },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height) {
        auto* gui = self (p).gui();
        if (gui == nullptr || width == nullptr || height == nullptr)
            return false;
        *width = (uint32_t) gui->size().getWidth();
        *height = (uint32_t) gui->size().getHeight();
        return true;
    },
    [] (const clap_plugin_t*) { return false; }, // sizes come from the editor's size menu
    [] (const clap_plugin_t*, clap_gui_resize_hints_t*) { return false; },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height) {
        auto* gui = self (p).gui();
        if (gui == nullptr || width == nullptr || height == nullptr)
            return false;
        *width = (uint32_t) gui->size().getWidth();
        *height = (uint32_t) gui->size().getHeight();
        return true;
    },
    [] (const clap_plugin_t* p, uint32_t width, uint32_t height) {
        auto* gui = self (p).gui();
        if (gui == nullptr)
            return false;
        gui->setSize ((int) width, (int) height);
        return true;
    },
    [] (const clap_plugin_t* p, const clap_window_t* window) {
        auto* gui = self (p).gui();
        // The window must use the same api string as windowApi before its handle is read from the
        // union.
        return gui != nullptr && window != nullptr && window->api != nullptr && std::strcmp (window->api, windowApi) == 0
               && gui->attachTo (nativeHandle (*window));
    },
    [] (const clap_plugin_t*, const clap_window_t*) { return false; },
    [] (const clap_plugin_t*, const char*) {},
    [] (const clap_plugin_t* p) {
        // Show and hide report failure when no editor exists.
        if (auto* gui = self (p).gui())
            gui->setVisible (true);
        return self (p).gui() != nullptr;
    },
    [] (const clap_plugin_t* p) {
        if (auto* gui = self (p).gui())
            gui->setVisible (false);
        return self (p).gui() != nullptr;
    },
};

// Reports no hard real-time requirement; any mode other than offline counts as real time.
const RenderExtension renderExtension {
    [] (const clap_plugin_t*) { return false; },
    [] (const clap_plugin_t* p, int32_t mode) { return self (p).setRendering (mode == renderOffline); },
};

const clap_plugin_preset_load_t presetLoadExtension {
    [] (const clap_plugin_t* p, uint32_t kind, const char* location, const char* key) {
        return self (p).loadPreset (kind, location, key);
    },
};

// The timer id is ignored: createGui registers only one timer.
const clap_plugin_timer_support_t timerExtension { [] (const clap_plugin_t* p, clap_id) { self (p).onTimer(); } };

// The flags are ignored; JUCE's handler for the descriptor does its own reading.
const clap_plugin_posix_fd_support_t fdExtension {
    [] (const clap_plugin_t*, int fd, clap_posix_fd_flags_t) { HostDrivenMessages::descriptorReady (fd); },
};

const void* extension (const clap_plugin_t*, const char* id)
{
    // Lookup is by exact string comparison against the table; an unknown or null id gives nullptr.
    if (id == nullptr)
        return nullptr;
    const struct
    {
        const char* id;
        const void* extension;
    } table[] = {
        { CLAP_EXT_PARAMS, &paramsExtension },
        { CLAP_EXT_STATE, &stateExtension },
        { CLAP_EXT_LATENCY, &latencyExtension },
        { renderExtensionId, &renderExtension },
        { CLAP_EXT_PRESET_LOAD, &presetLoadExtension },
        { CLAP_EXT_PRESET_LOAD_COMPAT, &presetLoadExtension },
        { CLAP_EXT_AUDIO_PORTS, &audioPortsExtension },
        { CLAP_EXT_AUDIO_PORTS_CONFIG, &portsConfigExtension },
        { CLAP_EXT_GUI, &guiExtension },
        { CLAP_EXT_TIMER_SUPPORT, &timerExtension },
        { CLAP_EXT_POSIX_FD_SUPPORT, &fdExtension },
    };
    for (const auto& e : table)
        if (std::strcmp (id, e.id) == 0)
            return e.extension;
    return nullptr;
}
} // namespace

const clap_plugin_descriptor_t& descriptor()
{
    // Static and null-terminated, as the descriptor keeps a pointer to it for the life of the
    // process.
    static const char* features[] = { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_DISTORTION,
                                      CLAP_PLUGIN_FEATURE_STEREO, CLAP_PLUGIN_FEATURE_MONO, nullptr };
    const auto& product = productInfo();
    // Built on the first call and shared by every instance; the manual URL is left empty and the
    // support URL repeats the vendor's website.
    static const clap_plugin_descriptor_t d {
        CLAP_VERSION_INIT,
        product.bundleId,
        product.name,
        product.manufacturer,
        product.manufacturerWebsite,
        "",
        product.manufacturerWebsite,
        product.version,
        product.description,
        features,
    };
    return d;
}

//==============================================================================
namespace
{
void fillPlugin (ClapPlugin& owner, clap_plugin_t& p)
{
    p.desc = &descriptor();
    p.plugin_data = &owner;
    // init, start_processing, stop_processing and on_main_thread need no work here: everything is
    // set up in the constructor and activate.
    p.init = [] (const clap_plugin_t*) { return true; };
    // Deleting the owner runs its destructor, which takes down any editor first.
    p.destroy = [] (const clap_plugin_t* plugin) { delete &self (plugin); };
    // The host's minimum frame count is ignored; only the maximum sizes the engine.
    p.activate = [] (const clap_plugin_t* plugin, double rate, uint32_t, uint32_t maxFrames) {
        return self (plugin).activate (rate, maxFrames);
    };
    p.deactivate = [] (const clap_plugin_t* plugin) { self (plugin).deactivate(); };
    p.start_processing = [] (const clap_plugin_t*) { return true; };
    p.stop_processing = [] (const clap_plugin_t*) {};
    p.reset = [] (const clap_plugin_t* plugin) { self (plugin).reset(); };
    p.process = [] (const clap_plugin_t* plugin, const clap_process_t* process) {
        // A null process structure is reported as an error without touching the plug-in.
        return process != nullptr ? self (plugin).process (*process) : CLAP_PROCESS_ERROR;
    };
    p.get_extension = extension;
    p.on_main_thread = [] (const clap_plugin_t*) {};
}
} // namespace

const clap_plugin_t* createPlugin (const clap_host_t* host)
{
    // The clap_plugin_t returned is a member of the new ClapPlugin, and its plugin_data points
    // back to it, so destroy can delete the whole object from it.
    auto* created = new ClapPlugin (host);
    fillPlugin (*created, created->plugin);
    return &created->plugin;
}

} // namespace Kestrune::Formats::Clap
