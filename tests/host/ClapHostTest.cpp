// Loads the built Morvane.clap as a CLAP host does, through the CLAP headers alone, and checks
// what such a host sees, sends and hears.
#include "tests/host/HostSupport.h"
#include "tests/host/RenderReference.h"

#include <gtest/gtest.h>

#include "framework/formats/clap/ClapExtensions.h"

#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>

#include <dlfcn.h>

#include <cstring>
#include <vector>

using namespace HostSupport;
using namespace RenderReference;

namespace
{
/** The binary, opened once and kept for the run, as a host keeps a scanned plug-in. */
const clap_plugin_entry_t* entry()
{
    static const clap_plugin_entry_t* loaded = [] {
        void* library = dlopen (Artefacts::clapFile().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return (const clap_plugin_entry_t*) nullptr;
        auto* e = static_cast<const clap_plugin_entry_t*> (dlsym (library, "clap_entry"));
        return e != nullptr && e->init (Artefacts::clapFile().toRawUTF8()) ? e : nullptr;
    }();
    return loaded;
}

/** A host with the extensions the plug-in asks for; it records what the plug-in tells it. */
struct Host
{
    clap_host_t host {};
    int rescans = 0, flushRequests = 0, timersRegistered = 0;
    std::vector<int> descriptors;

    clap_host_params_t params {
        [] (const clap_host_t* h, clap_param_rescan_flags) { ++self (h).rescans; },
        [] (const clap_host_t*, clap_id, clap_param_clear_flags) {},
        [] (const clap_host_t* h) { ++self (h).flushRequests; },
    };
    clap_host_latency_t latency { [] (const clap_host_t*) {} };
    clap_host_timer_support_t timers {
        [] (const clap_host_t* h, uint32_t, clap_id* id) {
            *id = (clap_id) ++self (h).timersRegistered;
            return true;
        },
        [] (const clap_host_t*, clap_id) { return true; },
    };
    clap_host_gui_t gui {
        [] (const clap_host_t*) {},
        [] (const clap_host_t*, uint32_t, uint32_t) { return true; },
        [] (const clap_host_t*) { return true; },
        [] (const clap_host_t*) { return true; },
        [] (const clap_host_t*, bool) {},
    };

    Host()
    {
        host.clap_version = CLAP_VERSION_INIT;
        host.host_data = this;
        host.name = "Morvane test host";
        host.vendor = "Kestrune";
        host.url = "";
        host.version = "1";
        host.get_extension = [] (const clap_host_t* h, const char* id) -> const void* {
            auto& s = self (h);
            if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)
                return &s.params;
            if (std::strcmp (id, CLAP_EXT_LATENCY) == 0)
                return &s.latency;
            if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0)
                return &s.timers;
            if (std::strcmp (id, CLAP_EXT_GUI) == 0)
                return &s.gui;
            return nullptr;
        };
        host.request_restart = [] (const clap_host_t*) {};
        host.request_process = [] (const clap_host_t*) {};
        host.request_callback = [] (const clap_host_t*) {};
    }

    static Host& self (const clap_host_t* h) { return *static_cast<Host*> (h->host_data); }
};

/** Parameter events for one block, in time order. */
struct Events
{
    std::vector<clap_event_param_value_t> values;
    clap_input_events_t list {
        this,
        [] (const clap_input_events_t* l) { return (uint32_t) static_cast<const Events*> (l->ctx)->values.size(); },
        [] (const clap_input_events_t* l, uint32_t i) { return &static_cast<const Events*> (l->ctx)->values[i].header; },
    };

    void add (clap_id id, double value, uint32_t time = 0)
    {
        clap_event_param_value_t e {};
        e.header = { sizeof (e), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        e.param_id = id;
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
    uint32_t channels = 2;

    Instance()
    {
        const auto* factory = entry() != nullptr ? static_cast<const clap_plugin_factory_t*> (entry()->get_factory (CLAP_PLUGIN_FACTORY_ID)) : nullptr;
        if (factory == nullptr || factory->get_plugin_count (factory) != 1)
            return;
        plugin = factory->create_plugin (factory, &host.host, factory->get_plugin_descriptor (factory, 0)->id);
        if (plugin == nullptr || ! plugin->init (plugin))
            return;
        params = static_cast<const clap_plugin_params_t*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
        state = static_cast<const clap_plugin_state_t*> (plugin->get_extension (plugin, CLAP_EXT_STATE));
        latency = static_cast<const clap_plugin_latency_t*> (plugin->get_extension (plugin, CLAP_EXT_LATENCY));
        ports = static_cast<const clap_plugin_audio_ports_t*> (plugin->get_extension (plugin, CLAP_EXT_AUDIO_PORTS));
        gui = static_cast<const clap_plugin_gui_t*> (plugin->get_extension (plugin, CLAP_EXT_GUI));
        timer = static_cast<const clap_plugin_timer_support_t*> (plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT));
    }

    ~Instance()
    {
        if (plugin != nullptr)
            plugin->destroy (plugin);
    }

    bool ready() const { return plugin != nullptr && params != nullptr && state != nullptr && latency != nullptr && ports != nullptr; }

    clap_param_info_t info (uint32_t index) const
    {
        clap_param_info_t i {};
        params->get_info (plugin, index, &i);
        return i;
    }

    clap_id id (const juce::String& name) const
    {
        for (uint32_t k = 0; k < params->count (plugin); ++k)
            if (name == info (k).name)
                return info (k).id;
        return CLAP_INVALID_ID;
    }

    double value (const juce::String& name) const
    {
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
            const int count = std::min (block, input.getNumSamples() - start);
            const float* in[2] = { input.getReadPointer (0, start), input.getReadPointer (std::min (1, input.getNumChannels() - 1), start) };
            float* out[2] = { output.getWritePointer (0, start), output.getWritePointer (std::min (1, output.getNumChannels() - 1), start) };
            clap_audio_buffer_t inBuffer { const_cast<float**> (in), nullptr, channels, 0, 0 };
            clap_audio_buffer_t outBuffer { out, nullptr, channels, 0, 0 };
            clap_process_t p {};
            p.steady_time = start;
            p.frames_count = (uint32_t) count;
            p.audio_inputs = &inBuffer;
            p.audio_outputs = &outBuffer;
            p.audio_inputs_count = p.audio_outputs_count = 1;
            p.in_events = start == 0 ? &events.list : &none.list;
            p.out_events = sent != nullptr ? &sent->list : &ignored.list;
            plugin->process (plugin, &p);
        }
        return output;
    }

    std::vector<char> save() const
    {
        std::vector<char> bytes;
        clap_ostream_t stream { &bytes, [] (const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t {
                                   auto* b = static_cast<std::vector<char>*> (s->ctx);
                                   b->insert (b->end(), static_cast<const char*> (data), static_cast<const char*> (data) + size);
                                   return (int64_t) size;
                               } };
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
                                   const auto n = std::min<uint64_t> (size, r.bytes->size() - r.at);
                                   std::memcpy (buffer, r.bytes->data() + r.at, n);
                                   r.at += n;
                                   return (int64_t) n;
                               } };
        return state->load (plugin, &stream);
    }
};

struct ClapHostTest : ::testing::Test
{
    void SetUp() override { ASSERT_NE (entry(), nullptr) << Artefacts::clapFile() << " did not load"; }
};

const char* const hostOrder[] = { "Power", "Phase", "High pass", "Pre Gain", "Pre Drive", "HP Freq", "Trim", "HF Gain", "Bypass" };
} // namespace

TEST_F (ClapHostTest, ParametersAsTheHostSeesThem)
{
    Instance a;
    ASSERT_TRUE (a.ready());
    EXPECT_STREQ (a.plugin->desc->name, "Morvane");
    ASSERT_EQ (a.params->count (a.plugin), 9u);

    const struct
    {
        double minimum, maximum, defaultValue;
        bool stepped;
        const char* defaultText;
    } expected[] = {
        { 0, 1, 1, true, "On" },      { 0, 1, 0, true, "Off" },        { 0, 1, 0, true, "Off" },
        { 18, 78, 48, false, "48.00 dB" }, { 1, 5, 1, false, "1.00" },  { 0, 1, 0.5, false, "80.0 Hz" },
        { -30, 30, 0, false, "0.00 dB" }, { -15, 15, 0, false, "0.00 dB" }, { 0, 1, 0, true, "Off" },
    };
    // The ids hosts store in sessions (32-bit FNV-1a of the parameter id, top bit clear): they
    // must never change.
    const clap_id storedIds[] = { 1196008934u, 771038616u, 592900874u, 68717621u, 610672438u, 1522548609u, 1975551977u, 607432130u, 877923789u };
    Instance b;
    for (uint32_t k = 0; k < 9; ++k)
    {
        const auto i = a.info (k);
        const auto& e = expected[k];
        EXPECT_STREQ (i.name, hostOrder[k]);
        EXPECT_EQ (i.id, storedIds[k]) << i.name;
        EXPECT_EQ (b.info (k).id, i.id) << "the same in every instance";
        EXPECT_EQ (i.min_value, e.minimum) << i.name;
        EXPECT_EQ (i.max_value, e.maximum) << i.name;
        EXPECT_FLOAT_EQ ((float) i.default_value, (float) e.defaultValue) << i.name;
        EXPECT_EQ ((i.flags & CLAP_PARAM_IS_STEPPED) != 0, e.stepped) << i.name;
        EXPECT_NE (i.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u) << i.name;
        EXPECT_EQ ((i.flags & CLAP_PARAM_IS_BYPASS) != 0, k == 8) << i.name;
        EXPECT_EQ (a.text (i.name, i.default_value), e.defaultText) << i.name;
        EXPECT_FLOAT_EQ ((float) a.value (i.name), (float) e.defaultValue) << i.name;
    }
}

TEST_F (ClapHostTest, TextsBothWaysAsTheOtherFormatsShowThem)
{
    Instance a;
    ASSERT_TRUE (a.ready());
    EXPECT_EQ (a.text ("Pre Gain", 60.0), "60.00 dB");
    EXPECT_EQ (a.text ("Trim", -30.0), "-30.0 dB");
    EXPECT_EQ (a.text ("HP Freq", 0.25), "40.0 Hz");
    EXPECT_EQ (a.text ("Power", 0.0), "Off");

    const struct
    {
        const char* name;
        const char* typed;
        bool accepted;
        double value;
    } cases[] = {
        { "Pre Gain", "60", true, 60 },        { "Pre Gain", "60 dB", true, 60 },  { "Pre Gain", "-1.5e1dB", true, 18 }, // clamped
        { "Trim", " 12.5 ", true, 12.5 },       { "Pre Gain", "garbage", false, 0 }, { "Pre Gain", "nan", false, 0 },
        { "Pre Gain", "60 Hz", false, 0 },     { "Power", "On", true, 1 },           { "Power", "Off", true, 0 },
        { "Power", "of", false, 0 },           { "Phase", "on", false, 0 },          { "Bypass", "On", true, 1 },
    };
    for (const auto& c : cases)
    {
        double v = -1;
        const bool accepted = a.params->text_to_value (a.plugin, a.id (c.name), c.typed, &v);
        EXPECT_EQ (accepted, c.accepted) << c.name << " '" << c.typed << "'";
        if (c.accepted)
        {
            EXPECT_NEAR (v, c.value, 1e-4) << c.name << " '" << c.typed << "'";
        }
    }
}

TEST_F (ClapHostTest, ProcessesExactlyWhatTheRendererComputes)
{
    const auto options = settingOptions();
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int block : { 1, 7, 512, 4096 })
        {
            Instance a;
            ASSERT_TRUE (a.ready());
            ASSERT_TRUE (a.plugin->activate (a.plugin, rate, 1, (uint32_t) block));
            EXPECT_EQ (a.latency->get (a.plugin), 32u);
            ASSERT_TRUE (a.plugin->start_processing (a.plugin));
            Events events;
            for (const auto& s : settings)
                events.add (a.id (s.id), a.plain (s.id, s.value));
            const auto input = testSignal (rate, 9000);
            EXPECT_LT (largestDifference (a.process (input, block, events), rendered (input, rate, block, options)), 1e-6f)
                << rate << " Hz in blocks of " << block;
            a.plugin->stop_processing (a.plugin);
            a.plugin->deactivate (a.plugin);
        }
}

TEST_F (ClapHostTest, AChangeInsideABlockLandsOnItsSample)
{
    // The same change, once at sample 300 of a 512-sample block and once at the start of a
    // block that begins there: the same output.
    const auto input = testSignal (48000, 1024);
    juce::AudioBuffer<float> outputs[2];
    for (int way = 0; way < 2; ++way)
    {
        Instance a;
        ASSERT_TRUE (a.ready());
        a.plugin->activate (a.plugin, 48000, 1, 512);
        a.plugin->start_processing (a.plugin);
        Events none, change;
        if (way == 0)
        {
            change.add (a.id ("Pre Drive"), 4.0, 300);
            change.add (a.id ("Phase"), 1.0, 300);
            outputs[way] = a.process (input, 512, change);
        }
        else
        {
            juce::AudioBuffer<float> first (2, 300), rest (2, 724);
            for (int c = 0; c < 2; ++c)
            {
                first.copyFrom (c, 0, input, c, 0, 300);
                rest.copyFrom (c, 0, input, c, 300, 724);
            }
            const auto a1 = a.process (first, 300, none);
            change.add (a.id ("Pre Drive"), 4.0, 0);
            change.add (a.id ("Phase"), 1.0, 0);
            const auto a2 = a.process (rest, 724, change);
            outputs[way].setSize (2, 1024);
            for (int c = 0; c < 2; ++c)
            {
                outputs[way].copyFrom (c, 0, a1, c, 0, 300);
                outputs[way].copyFrom (c, 300, a2, c, 0, 724);
            }
        }
    }
    EXPECT_EQ (largestDifference (outputs[0], outputs[1]), 0.0f);
    juce::AudioBuffer<float> untouched (input);
    EXPECT_GT (largestDifference (outputs[0], untouched), 0.01f);
}

TEST_F (ClapHostTest, MonoConfigurationProcessesOneChannelAsStereoDoesItsLeft)
{

    const auto stereoInput = testSignal (48000, 4096);
    juce::AudioBuffer<float> monoInput (1, 4096);
    monoInput.copyFrom (0, 0, stereoInput, 0, 0, 4096);
    juce::AudioBuffer<float> results[2];
    for (int mono = 0; mono < 2; ++mono)
    {
        Instance a;
        ASSERT_TRUE (a.ready());
        if (mono == 1)
        {
            const auto* select = static_cast<const clap_plugin_audio_ports_config_t*> (a.plugin->get_extension (a.plugin, CLAP_EXT_AUDIO_PORTS_CONFIG));
            ASSERT_NE (select, nullptr) << "no port configurations";
            ASSERT_EQ (select->count (a.plugin), 2u);
            clap_audio_ports_config_t monoConfig {};
            ASSERT_TRUE (select->get (a.plugin, 1, &monoConfig));
            EXPECT_EQ (monoConfig.main_input_channel_count, 1u);
            ASSERT_TRUE (select->select (a.plugin, 1));
            a.channels = 1;
            clap_audio_port_info_t port {};
            ASSERT_TRUE (a.ports->get (a.plugin, 0, true, &port));
            EXPECT_EQ (port.channel_count, 1u);
            EXPECT_STREQ (port.port_type, CLAP_PORT_MONO);
        }
        a.plugin->activate (a.plugin, 48000, 1, 256);
        a.plugin->start_processing (a.plugin);
        Events events;
        events.add (a.id ("Pre Drive"), 3.0);
        results[mono] = a.process (mono == 1 ? monoInput : stereoInput, 256, events);
    }
    juce::AudioBuffer<float> stereoLeft (1, 4096);
    stereoLeft.copyFrom (0, 0, results[0], 0, 0, 4096);
    EXPECT_EQ (largestDifference (results[1], stereoLeft), 0.0f);
}

TEST_F (ClapHostTest, StateRoundTripAndTheSameChunkAsTheOtherFormats)
{
    Instance a;
    ASSERT_TRUE (a.ready());
    Events events;
    events.add (a.id ("HF Gain"), 9.0);
    events.add (a.id ("Phase"), 1.0);
    events.add (a.id ("Pre Gain"), 70.0);
    Sent sent;
    a.params->flush (a.plugin, &events.list, &sent.list);
    EXPECT_TRUE (sent.events.empty()) << "the host's own values are not told back to it";
    const auto saved = a.save();

    Instance b;
    ASSERT_TRUE (b.ready());
    ASSERT_TRUE (b.load (saved));
    EXPECT_GE (b.host.rescans, 1) << "the host is told to read the restored values";
    for (const char* name : hostOrder)
        EXPECT_EQ (b.value (name), a.value (name)) << name;
    EXPECT_DOUBLE_EQ (b.value ("Pre Gain"), 70.0);

    // What the plug-in changed on its own reaches the host as value events at the next flush.
    Events none;
    Sent told;
    b.params->flush (b.plugin, &none.list, &told.list);
    std::map<clap_id, double> toldValues;
    for (const auto& e : told.events)
        if (reinterpret_cast<const clap_event_header_t*> (e.data())->type == CLAP_EVENT_PARAM_VALUE)
        {
            const auto* v = reinterpret_cast<const clap_event_param_value_t*> (e.data());
            toldValues[v->param_id] = v->value;
        }
    EXPECT_DOUBLE_EQ (toldValues[b.id ("Pre Gain")], 70.0);
    EXPECT_DOUBLE_EQ (toldValues[b.id ("HF Gain")], 9.0);

    // The bytes are the chunk the VST3 and LV2 keep: their values read from it directly.
    juce::MemoryBlock chunk (saved.data(), saved.size());
    const auto values = chunkValues (chunk);
    ASSERT_EQ (values.size(), 8u);
    EXPECT_NEAR (values.at ("HF Gain"), 0.8f, 1e-6f);
    EXPECT_NEAR (values.at ("Phase"), 1.0f, 1e-6f);

    // A damaged or oversized stream leaves the instance as it was.
    Instance c;
    ASSERT_TRUE (c.ready());
    std::vector<char> damaged (saved.begin(), saved.begin() + (long) saved.size() / 2);
    c.load (damaged);
    std::vector<char> huge (3 << 20, 'x');
    EXPECT_FALSE (c.load (huge));
    for (const char* name : hostOrder)
        EXPECT_EQ (c.value (name), Instance().value (name)) << name;
}

TEST_F (ClapHostTest, EditorOpensInTheHostsWindowAndClosesCleanly)
{
    Instance a;
    ASSERT_TRUE (a.ready());
    ASSERT_NE (a.gui, nullptr);
    ASSERT_NE (a.timer, nullptr);
    EXPECT_TRUE (a.gui->is_api_supported (a.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (a.gui->is_api_supported (a.plugin, CLAP_WINDOW_API_X11, true));
    ASSERT_TRUE (a.gui->create (a.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_EQ (a.host.timersRegistered, 1);
    uint32_t width = 0, height = 0;
    ASSERT_TRUE (a.gui->get_size (a.plugin, &width, &height));
    EXPECT_GT (width, 100u);
    EXPECT_GT (height, 100u);

    // The host's window: a plain top-level window of this process.
    juce::Component window;
    window.setSize ((int) width, (int) height);
    window.addToDesktop (0);
    window.setVisible (true);
    clap_window_t parent { CLAP_WINDOW_API_X11, {} };
    parent.x11 = (clap_xwnd) (uintptr_t) window.getWindowHandle();
    ASSERT_TRUE (a.gui->set_parent (a.plugin, &parent));
    EXPECT_TRUE (a.gui->show (a.plugin));
    for (int i = 0; i < 20; ++i)
    {
        a.timer->on_timer (a.plugin, 1);
        pumpMessages();
    }
    EXPECT_TRUE (a.gui->hide (a.plugin));
    a.gui->destroy (a.plugin);

    // The size menu's choice scales the window the host gets: a new editor at "xxl" (200 %) asks
    // for twice the size.
    const auto settings = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Kestrune/settings.json");
    const bool hadSettings = settings.existsAsFile();
    const auto before = settings.loadFileAsString();
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    ASSERT_TRUE (settings.replaceWithText ("{\"gui_size\": \"xxl\"}"));
    ASSERT_TRUE (a.gui->create (a.plugin, CLAP_WINDOW_API_X11, false));
    uint32_t scaledWidth = 0, scaledHeight = 0;
    ASSERT_TRUE (a.gui->get_size (a.plugin, &scaledWidth, &scaledHeight));
    EXPECT_EQ (scaledWidth, 2 * width);
    EXPECT_EQ (scaledHeight, 2 * height);
    a.gui->destroy (a.plugin);
    if (hadSettings)
        settings.replaceWithText (before);
    else
        settings.deleteFile();
}
