/*
 * Tests a CLAP plug-in against a minimal host. entry() opens the built binary once, and each
 * Instance creates the factory's single plug-in against its own Host and fetches the plug-in's
 * extensions. The test then drives it: parameter values go through Events into flush or process,
 * anything the plug-in sends is collected in Sent, audio runs block by block, and state is saved
 * to or loaded from an in-memory byte vector. Events and Sent wrap std::vector as CLAP event lists
 * by passing themselves as the list's ctx. Instance's helpers use plugin, params and state without
 * checking them, so check ready() first.
 */
#pragma once

// A CLAP host built from the CLAP headers alone: it loads the built Morvane.clap, gives it the
// host extensions it asks for and records what the plug-in tells it.
#include "tests/host/Artefacts.h"

#include "tests/host/ClapHostExtensions.h"

#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace ClapTestHost
{
/** The binary, opened once and kept for the run, as a host keeps a scanned plug-in. */
inline const clap_plugin_entry_t* entry()
{
    // The library is static so the loaded code stays mapped for the rest of the process and is
    // never closed while plug-ins exist.
    static juce::DynamicLibrary library;
    // The lambda runs once, and its result is cached even when it is nullptr, so a failed open or
    // init is never retried within a run.
    static const clap_plugin_entry_t* loaded = [] {
        if (! library.open (Artefacts::clapFile()))
            return (const clap_plugin_entry_t*) nullptr;
        auto* e = static_cast<const clap_plugin_entry_t*> (library.getFunction ("clap_entry"));
        // The entry is handed out only after init has succeeded with the binary's path; a failed
        // init yields nullptr.
        return e != nullptr && e->init (Artefacts::clapFile().toRawUTF8()) ? e : nullptr;
    }();
    return loaded;
}

/** The window system the plug-in's editor is asked to embed in: this platform's own. */
#if JUCE_WINDOWS
inline const char* const nativeWindowApi = CLAP_WINDOW_API_WIN32;
#else
inline const char* const nativeWindowApi = CLAP_WINDOW_API_X11;
#endif

/** A top-level window of this process, as the host's window to embed the editor in. */
inline clap_window_t nativeWindow (juce::Component& window)
{
    // The api pointer is set and the handle union is zeroed before the platform's member is filled
    // in.
    clap_window_t parent { nativeWindowApi, {} };
#if JUCE_WINDOWS
    parent.win32 = window.getWindowHandle();
#else
    // An X11 window is an integer id, so the handle is converted through uintptr_t.
    parent.x11 = (clap_xwnd) (uintptr_t) window.getWindowHandle();
#endif
    return parent;
}

/** Parameter events for one block, in time order. */
struct Events
{
    std::vector<clap_event_param_value_t> values;
    // ctx is this, so a copied or moved Events still points its list at the original; use each
    // Events where it was made.
    clap_input_events_t list {
        this,
        [] (const clap_input_events_t* l) { return (uint32_t) static_cast<const Events*> (l->ctx)->values.size(); },
        [] (const clap_input_events_t* l, uint32_t i) { return &static_cast<const Events*> (l->ctx)->values[i].header; },
    };

    void add (clap_id id, double value, uint32_t time = 0)
    {
        clap_event_param_value_t e {};
        // Fields in order: size, sample time within the block, event space, type, and flags 0. add
        // does not sort, so callers add events in time order.
        e.header = { sizeof (e), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        e.param_id = id;
        // -1 is CLAP's wildcard: the value applies to every note, port, channel and key.
        e.note_id = e.port_index = e.channel = e.key = -1;
        e.value = value;
        values.push_back (e);
    }
};

/** What the plug-in sends back. */
struct Sent
{
    std::vector<std::vector<char>> events;
    clap_output_events_t list {
        this,
        [] (const clap_output_events_t* l, const clap_event_header_t* e) {
            const auto* bytes = reinterpret_cast<const char*> (e);
            // The whole event is copied, by the size in its header, so events of any type outlive
            // the plug-in's buffer. Every push is accepted.
            static_cast<Sent*> (l->ctx)->events.emplace_back (bytes, bytes + e->size);
            return true;
        },
    };
};

/** One instance with the plug-in's extensions at hand. */
struct Instance
{
    Host host;
    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_params_t* params = nullptr;
    const clap_plugin_state_t* state = nullptr;
    const clap_plugin_latency_t* latency = nullptr;
    const clap_plugin_audio_ports_t* ports = nullptr;
    const clap_plugin_gui_t* gui = nullptr;
    const clap_plugin_timer_support_t* timer = nullptr;
    const clap_plugin_preset_load_t* presetLoad = nullptr;
    // This count is reported for both the input and the output buffer in process.
    uint32_t channels = 2;

    Instance()
    {
        const auto* factory = entry() != nullptr
                                  ? static_cast<const clap_plugin_factory_t*> (entry()->get_factory (CLAP_PLUGIN_FACTORY_ID))
                                  : nullptr;
        // A missing binary, or a factory holding anything other than exactly one plug-in, leaves
        // plugin null and ready() false.
        if (factory == nullptr || factory->get_plugin_count (factory) != 1)
            return;
        plugin = factory->create_plugin (factory, &host.host, factory->get_plugin_descriptor (factory, 0)->id);
        // If init fails, plugin stays set, so the destructor still destroys it, but no extension
        // is fetched.
        if (plugin == nullptr || ! plugin->init (plugin))
            return;
        params = static_cast<const clap_plugin_params_t*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
        state = static_cast<const clap_plugin_state_t*> (plugin->get_extension (plugin, CLAP_EXT_STATE));
        latency = static_cast<const clap_plugin_latency_t*> (plugin->get_extension (plugin, CLAP_EXT_LATENCY));
        ports = static_cast<const clap_plugin_audio_ports_t*> (plugin->get_extension (plugin, CLAP_EXT_AUDIO_PORTS));
        gui = static_cast<const clap_plugin_gui_t*> (plugin->get_extension (plugin, CLAP_EXT_GUI));
        timer = static_cast<const clap_plugin_timer_support_t*> (plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT));
        presetLoad = static_cast<const clap_plugin_preset_load_t*> (plugin->get_extension (plugin, CLAP_EXT_PRESET_LOAD));
    }

    ~Instance()
    {
        if (plugin != nullptr)
            plugin->destroy (plugin);
    }

    bool ready() const
    {
        // gui, timer and presetLoad are optional here; tests using them check them themselves.
        return plugin != nullptr && params != nullptr && state != nullptr && latency != nullptr && ports != nullptr;
    }

    clap_param_info_t info (uint32_t index) const
    {
        clap_param_info_t i {};
        params->get_info (plugin, index, &i);
        return i;
    }

    clap_id id (const juce::String& name) const
    {
        // A linear scan by display name where the first match wins. An unknown name gives
        // CLAP_INVALID_ID, which flushValues, value and text pass on to the plug-in as they are.
        for (uint32_t k = 0; k < params->count (plugin); ++k)
            if (name == info (k).name)
                return info (k).id;
        return CLAP_INVALID_ID;
    }

    /** Sets values as a host's flush does, by name and in control units; what the plug-in sent. */
    Sent flushValues (std::initializer_list<std::pair<const char*, double>> values) const
    {
        Events events;
        for (const auto& [name, value] : values)
            events.add (id (name), value);
        Sent sent;
        params->flush (plugin, &events.list, &sent.list);
        return sent;
    }

    double value (const juce::String& name) const
    {
        // Starts as NaN, so a refused get_value shows up as NaN rather than a plausible number.
        double v = NAN;
        params->get_value (plugin, id (name), &v);
        return v;
    }

    /** The control value of a normalised setting. */
    double plain (const juce::String& name, float normalised) const
    {
        for (uint32_t k = 0; k < params->count (plugin); ++k)
            if (name == info (k).name)
                return info (k).min_value + normalised * (info (k).max_value - info (k).min_value);
        return NAN;
    }

    juce::String text (const juce::String& name, double v) const
    {
        char t[CLAP_NAME_SIZE] = {};
        return params->value_to_text (plugin, id (name), v, t, sizeof (t)) ? juce::String (t) : "<refused>";
    }

    /** Runs `input` through in blocks; `events` go with the first block. */
    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input, int block, Events& events, Sent* sent = nullptr)
    {
        juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
        Events none;
        Sent ignored;
        for (int start = 0; start < input.getNumSamples(); start += block)
        {
            // The last block takes what is left: 1000 samples in blocks of 256 run as 256, 256,
            // 256 and 232.
            const int count = std::min (block, input.getNumSamples() - start);
            // With a mono buffer, both channel pointers point at channel 0, for input and output
            // alike.
            const float* in[2] = { input.getReadPointer (0, start),
                                   input.getReadPointer (std::min (1, input.getNumChannels() - 1), start) };
            float* out[2] = { output.getWritePointer (0, start),
                              output.getWritePointer (std::min (1, output.getNumChannels() - 1), start) };
            clap_audio_buffer_t inBuffer { const_cast<float**> (in), nullptr, channels, 0, 0 };
            clap_audio_buffer_t outBuffer { out, nullptr, channels, 0, 0 };
            clap_process_t p {};
            // steady_time counts samples from the start of this call, so each call to process
            // starts again at 0.
            p.steady_time = start;
            p.frames_count = (uint32_t) count;
            p.audio_inputs = &inBuffer;
            p.audio_outputs = &outBuffer;
            p.audio_inputs_count = p.audio_outputs_count = 1;
            // Events go only with the first block, so their times are offsets into that block;
            // later blocks get the empty list.
            p.in_events = start == 0 ? &events.list : &none.list;
            p.out_events = sent != nullptr ? &sent->list : &ignored.list;
            plugin->process (plugin, &p);
        }
        return output;
    }

    std::vector<char> save() const
    {
        std::vector<char> bytes;
        // The write callback appends every byte it is given and reports the whole size as written.
        clap_ostream_t stream { &bytes, [] (const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t {
                                   auto* b = static_cast<std::vector<char>*> (s->ctx);
                                   b->insert (b->end(), static_cast<const char*> (data), static_cast<const char*> (data) + size);
                                   return (int64_t) size;
                               } };
        // A refused save is recorded as a test failure, but the bytes written so far are still
        // returned.
        EXPECT_TRUE (state->save (plugin, &stream));
        return bytes;
    }

    bool load (const std::vector<char>& bytes) const
    {
        struct Reader
        {
            const std::vector<char>* bytes;
            size_t at = 0;
        } reader { &bytes };
        clap_istream_t stream { &reader, [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t {
                                   auto& r = *static_cast<Reader*> (s->ctx);
                                   // Hands out at most what remains, so at the end of the bytes it
                                   // returns 0, which tells the plug-in the stream has ended.
                                   const auto n = std::min<uint64_t> (size, r.bytes->size() - r.at);
                                   std::memcpy (buffer, r.bytes->data() + r.at, n);
                                   r.at += n;
                                   return (int64_t) n;
                               } };
        return state->load (plugin, &stream);
    }
};

} // namespace ClapTestHost
