// Loads the built LV2 bundle through lilv, the library most Linux LV2 hosts are built on, and
// checks what such a host reads from the control ports against what the plug-in holds.
#include "tests/host/HostSupport.h"
#include "tests/host/RenderReference.h"

#include <gtest/gtest.h>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/ui/ui.h>

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace HostSupport;
using namespace RenderReference;

namespace
{
constexpr const char* stateKey = MORVANE_LV2_URI ":StateString";

/** The port symbol of a parameter id, as the bundle declares it ("Pre Gain" is "pre_gain"). */
std::string symbolOf (const char* id) { return juce::String (id).toLowerCase().replace (" ", "_").toStdString(); }

/** The URID map a host hands its plug-ins. */
struct UridMap
{
    std::vector<std::string> uris;
    LV2_URID_Map map { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->idOf (uri); } };
    LV2_URID_Unmap unmap { this, [] (LV2_URID_Unmap_Handle h, LV2_URID id) {
                              auto& self = *static_cast<UridMap*> (h);
                              return id >= 1 && id <= self.uris.size() ? self.uris[id - 1].c_str() : (const char*) nullptr;
                          } };

    LV2_URID idOf (const char* uri)
    {
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return (LV2_URID) i + 1;
        uris.emplace_back (uri);
        return (LV2_URID) uris.size();
    }
};

/** The world, the plug-in and the port facts a host reads from the bundle. */
struct Lv2World
{
    UridMap urids; // one for the whole host, as the URIDs in saved states refer to it
    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;

    Lv2World()
    {
        const auto folder = juce::File (Artefacts::lv2Folder()).getChildFile ("Morvane.lv2").getFullPathName() + "/";
        LilvNode* bundle = lilv_new_file_uri (world, nullptr, folder.toRawUTF8());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);
        LilvNode* uri = lilv_new_uri (world, MORVANE_LV2_URI);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
    }
    ~Lv2World() { lilv_world_free (world); }

    LilvNode* node (const char* uri) { return lilv_new_uri (world, uri); }
    const LilvPort* port (uint32_t index) const { return lilv_plugin_get_port_by_index (plugin, index); }
    uint32_t numPorts() const { return lilv_plugin_get_num_ports (plugin); }
    bool isA (uint32_t index, const char* classUri)
    {
        LilvNode* n = node (classUri);
        const bool is = lilv_port_is_a (plugin, port (index), n);
        lilv_node_free (n);
        return is;
    }
    bool hasProperty (uint32_t index, const char* propertyUri)
    {
        LilvNode* n = node (propertyUri);
        const bool has = lilv_port_has_property (plugin, port (index), n);
        lilv_node_free (n);
        return has;
    }
    std::string symbol (uint32_t index) const { return lilv_node_as_string (lilv_port_get_symbol (plugin, port (index))); }
    std::string name (uint32_t index) const
    {
        LilvNode* n = lilv_port_get_name (plugin, port (index));
        std::string s = lilv_node_as_string (n);
        lilv_node_free (n);
        return s;
    }
    /** Default, minimum, maximum. */
    std::array<float, 3> range (uint32_t index) const
    {
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range (plugin, port (index), &def, &min, &max);
        std::array<float, 3> r { def != nullptr ? lilv_node_as_float (def) : NAN, min != nullptr ? lilv_node_as_float (min) : NAN,
                                 max != nullptr ? lilv_node_as_float (max) : NAN };
        lilv_node_free (def);
        lilv_node_free (min);
        lilv_node_free (max);
        return r;
    }
    std::string unit (uint32_t index)
    {
        LilvNode* unitNode = node ("http://lv2plug.in/ns/extensions/units#unit");
        LilvNodes* units = lilv_port_get_value (plugin, port (index), unitNode);
        std::string u = units != nullptr && lilv_nodes_size (units) > 0 ? lilv_node_as_uri (lilv_nodes_get_first (units)) : "";
        lilv_nodes_free (units);
        lilv_node_free (unitNode);
        return u;
    }
};

/** One running instance, with the port values a host keeps. */
struct Lv2Instance
{
    Lv2World& lv2;
    UridMap& urids = lv2.urids;
    int maxBlock;
    int32_t maxBlockValue = maxBlock;
    LV2_Options_Option options[2] {
        { LV2_OPTIONS_INSTANCE, 0, urids.idOf (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids.idOf (LV2_ATOM__Int), &maxBlockValue },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    LV2_Feature mapFeature { LV2_URID__map, &urids.map };
    LV2_Feature unmapFeature { LV2_URID__unmap, &urids.unmap };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
    const LV2_Feature* features[4] { &mapFeature, &unmapFeature, &optionsFeature, nullptr };
    std::vector<float> ports;
    std::vector<std::vector<float>> audio;
    LilvInstance* instance = nullptr;

    Lv2Instance (Lv2World& world, double rate, int block) : lv2 (world), maxBlock (block), ports (world.numPorts(), 0.0f)
    {
        instance = lilv_plugin_instantiate (lv2.plugin, rate, features);
        if (instance == nullptr)
            return;
        for (uint32_t i = 0; i < lv2.numPorts(); ++i)
        {
            if (lv2.isA (i, LV2_CORE__AudioPort))
            {
                audio.emplace_back ((size_t) block, 0.0f);
                lilv_instance_connect_port (instance, i, audio.back().data());
            }
            else
            {
                ports[i] = lv2.range (i)[0]; // as a host starts: every control at its default
                if (std::isnan (ports[i]))
                    ports[i] = 0.0f;
            }
        }
        for (uint32_t i = 0, a = 0; i < lv2.numPorts(); ++i)
            if (lv2.isA (i, LV2_CORE__AudioPort))
                lilv_instance_connect_port (instance, i, audio[a++].data());
            else
                lilv_instance_connect_port (instance, i, &ports[i]);
        lilv_instance_activate (instance);
    }

    ~Lv2Instance()
    {
        if (instance == nullptr)
            return;
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }

    int portIndex (const std::string& symbol) const
    {
        for (uint32_t i = 0; i < lv2.numPorts(); ++i)
            if (lv2.symbol (i) == symbol)
                return (int) i;
        return -1;
    }

    /** Sets the ports of the shared test settings, each normalised value mapped onto its port's
        range; false when a port is missing. */
    bool applySettings()
    {
        for (const auto& s : settings)
        {
            const int index = portIndex (symbolOf (s.id));
            if (index < 0)
                return false;
            const auto r = lv2.range ((uint32_t) index);
            ports[(size_t) index] = r[1] + s.value * (r[2] - r[1]);
        }
        return true;
    }

    /** Stereo in, processed in blocks of `block`, out. */
    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input, int block)
    {
        juce::AudioBuffer<float> output (input);
        for (int start = 0; start < input.getNumSamples(); start += block)
        {
            const int count = std::min (block, input.getNumSamples() - start);
            for (int c = 0; c < 2; ++c)
                std::memcpy (audio[(size_t) c].data(), input.getReadPointer (c, start), sizeof (float) * (size_t) count);
            lilv_instance_run (instance, (uint32_t) count);
            for (int c = 0; c < 2; ++c)
                std::memcpy (output.getWritePointer (c, start), audio[(size_t) c + 2].data(), sizeof (float) * (size_t) count);
        }
        return output;
    }

    void runSilence (int blocks = 2)
    {
        for (auto& a : audio)
            std::fill (a.begin(), a.end(), 0.0f);
        for (int i = 0; i < blocks; ++i)
            lilv_instance_run (instance, (uint32_t) maxBlock);
    }

    const LV2_State_Interface* stateInterface() const
    {
        return static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    }

    /** The plug-in's chunk, read through its state interface as a host saving a session does. */
    juce::MemoryBlock chunk()
    {
        struct Saved
        {
            UridMap* urids;
            juce::String text;
        } saved { &urids, {} };
        const auto store = [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t, uint32_t) {
            auto& s = *static_cast<Saved*> (h);
            if (key == s.urids->idOf (stateKey))
                s.text = juce::String::fromUTF8 (static_cast<const char*> (value), (int) size - 1);
            return LV2_STATE_SUCCESS;
        };
        stateInterface()->save (lilv_instance_get_handle (instance), store, &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);
        juce::MemoryBlock block;
        block.fromBase64Encoding (saved.text);
        return block;
    }

    /** Restores a chunk (as a state text of the form the plug-in writes) through the state interface. */
    LV2_State_Status restoreText (const std::string& text, uint32_t type)
    {
        struct Restore
        {
            UridMap* urids;
            const std::string* text;
            uint32_t type;
        } r { &urids, &text, type };
        const auto retrieve = [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* t, uint32_t* flags) -> const void* {
            auto& s = *static_cast<Restore*> (h);
            if (key != s.urids->idOf (stateKey))
                return nullptr;
            *size = s.text->size() + 1;
            *t = s.type;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return s.text->c_str();
        };
        return stateInterface()->restore (lilv_instance_get_handle (instance), retrieve, &r, 0, features);
    }

    void restoreChunk (const juce::MemoryBlock& block)
    {
        restoreText (block.toBase64Encoding().toStdString(), urids.idOf (LV2_ATOM__String));
    }

    /** Applies a lilv state (a preset or a saved session state): port values, then the plug-in's own part. */
    void restore (const LilvState* state)
    {
        const auto setValue = [] (const char* symbol, void* h, const void* value, uint32_t size, uint32_t type) {
            auto& self = *static_cast<Lv2Instance*> (h);
            const int index = self.portIndex (symbol);
            if (index >= 0 && size == sizeof (float) && type == self.urids.idOf (LV2_ATOM__Float))
                self.ports[(size_t) index] = *static_cast<const float*> (value);
        };
        lilv_state_restore (state, instance, setValue, this, 0, features);
    }

    /** A session state as a host saves it: the port values and the plug-in's own part. */
    LilvState* save()
    {
        const auto getValue = [] (const char* symbol, void* h, uint32_t* size, uint32_t* type) -> const void* {
            auto& self = *static_cast<Lv2Instance*> (h);
            const int index = self.portIndex (symbol);
            if (index < 0 || ! self.lv2.isA ((uint32_t) index, LV2_CORE__InputPort) || ! self.lv2.isA ((uint32_t) index, LV2_CORE__ControlPort))
                return nullptr;
            *size = sizeof (float);
            *type = self.urids.idOf (LV2_ATOM__Float);
            return &self.ports[(size_t) index];
        };
        return lilv_state_new_from_instance (lv2.plugin, instance, &urids.map, nullptr, nullptr, nullptr, nullptr, getValue, this,
                                             LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);
    }

    /** Every parameter port whose value (as 0..1 over its range) differs from the plug-in's
        own value in its chunk; empty when the host reads what the plug-in holds. */
    juce::String disagreement()
    {
        juce::String first;
        const auto own = chunkValues (chunk());
        for (uint32_t i = 0; i < lv2.numPorts() && first.isEmpty(); ++i)
        {
            const auto name = lv2.name (i);
            if (own.count (name) == 0)
                continue;
            const auto r = lv2.range (i);
            float hostValue = (ports[i] - r[1]) / (r[2] - r[1]);
            if (lv2.hasProperty (i, LV2_CORE__toggled))
                hostValue = ports[i] > 0.0f ? 1.0f : 0.0f;
            if (std::abs (hostValue - own.at (name)) > 1e-6f)
                first = juce::String (name) + ": port " + juce::String (ports[i]) + ", plug-in " + juce::String (own.at (name));
        }
        return own.size() == 8 ? first : "the chunk holds " + juce::String ((int) own.size()) + " values";
    }
};

struct Lv2HostTest : ::testing::Test
{
    Lv2World lv2;
    void SetUp() override { ASSERT_NE (lv2.plugin, nullptr) << "the bundle in " << Artefacts::lv2Folder() << " was not found"; }
};
} // namespace

TEST_F (Lv2HostTest, PortsAreDeclaredAsHostsNeedThem)
{
    constexpr const char* db = "http://lv2plug.in/ns/extensions/units#db";
    const struct
    {
        const char* symbol;
        const char* name;
        float defaultValue, minimum, maximum;
        bool toggled;
        const char* unit;
    } expected[] = {
        { "power", "Power", 1, 0, 1, true, "" },         { "phase", "Phase", 0, 0, 1, true, "" },
        { "high_pass", "High pass", 0, 0, 1, true, "" }, { "pre_gain", "Pre Gain", 48, 18, 78, false, db },
        { "pre_drive", "Pre Drive", 1, 1, 5, false, "" }, { "hp_freq", "HP Freq", 0.5f, 0, 1, false, "" },
        { "trim", "Trim", 0, -30, 30, false, db },       { "hf_gain", "HF Gain", 0, -15, 15, false, db },
    };
    ASSERT_EQ (lv2.numPorts(), 14u);
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (lv2.isA (i, LV2_CORE__AudioPort)) << i;
        EXPECT_TRUE (lv2.isA (i, i < 2 ? LV2_CORE__InputPort : LV2_CORE__OutputPort)) << i;
    }
    for (uint32_t k = 0; k < 8; ++k)
    {
        const auto& e = expected[k];
        const uint32_t i = 4 + k;
        EXPECT_TRUE (lv2.isA (i, LV2_CORE__ControlPort) && lv2.isA (i, LV2_CORE__InputPort)) << e.name;
        EXPECT_EQ (lv2.symbol (i), e.symbol);
        EXPECT_EQ (lv2.name (i), e.name);
        const auto r = lv2.range (i);
        EXPECT_FLOAT_EQ (r[0], e.defaultValue) << e.name;
        EXPECT_FLOAT_EQ (r[1], e.minimum) << e.name;
        EXPECT_FLOAT_EQ (r[2], e.maximum) << e.name;
        EXPECT_EQ (lv2.hasProperty (i, LV2_CORE__toggled), e.toggled) << e.name;
        EXPECT_EQ (lv2.unit (i), e.unit) << e.name;
    }

    LilvNode* enabled = lv2.node ("http://lv2plug.in/ns/lv2core#enabled");
    LilvNode* input = lv2.node (LV2_CORE__InputPort);
    const LilvPort* bypass = lilv_plugin_get_port_by_designation (lv2.plugin, input, enabled);
    ASSERT_NE (bypass, nullptr) << "no lv2:enabled port";
    EXPECT_EQ (lilv_port_get_index (lv2.plugin, bypass), 12u);
    EXPECT_TRUE (lv2.hasProperty (12, LV2_CORE__toggled));
    EXPECT_FLOAT_EQ (lv2.range (12)[0], 1.0f);
    lilv_node_free (enabled);
    lilv_node_free (input);
    EXPECT_TRUE (lilv_plugin_has_latency (lv2.plugin));
    EXPECT_EQ (lilv_plugin_get_latency_port_index (lv2.plugin), 13u);
}

TEST_F (Lv2HostTest, PortsReadWhatThePlugInHoldsFreshAfterEveryPresetAndAfterARestore)
{
    Lv2Instance host (lv2, 48000, 256);
    ASSERT_NE (host.instance, nullptr);
    host.runSilence();
    EXPECT_EQ (host.disagreement(), "") << "fresh";
    EXPECT_EQ (host.ports[13], 32.0f) << "the latency port";

    // Every factory preset, applied by lilv as a host's preset menu does.
    LilvNode* presetClass = lv2.node (LV2_PRESETS__Preset);
    LilvNode* label = lv2.node ("http://www.w3.org/2000/01/rdf-schema#label");
    LilvNodes* presets = lilv_plugin_get_related (lv2.plugin, presetClass);
    juce::StringArray names;
    LILV_FOREACH (nodes, i, presets)
    {
        const LilvNode* preset = lilv_nodes_get (presets, i);
        lilv_world_load_resource (lv2.world, preset);
        LilvNodes* labels = lilv_world_find_nodes (lv2.world, preset, label, nullptr);
        const juce::String name = labels != nullptr ? lilv_node_as_string (lilv_nodes_get_first (labels)) : "";
        lilv_nodes_free (labels);
        names.add (name);
        LilvState* state = lilv_state_new_from_world (lv2.world, &host.urids.map, preset);
        ASSERT_NE (state, nullptr) << name;
        host.restore (state);
        lilv_state_free (state);
        host.runSilence();
        EXPECT_EQ (host.disagreement(), "") << "after preset " << name;
    }
    lilv_nodes_free (presets);
    lilv_node_free (presetClass);
    lilv_node_free (label);
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (","), "Default,Dull Noise,Killing Spree,Scary Sweet,Subtle Scream,Tiny Monster");

    // A session: the host moves controls, saves, and a new instance is restored from that.
    ASSERT_TRUE (host.applySettings());
    host.runSilence();
    LilvState* session = host.save();
    ASSERT_NE (session, nullptr);
    Lv2Instance reopened (lv2, 48000, 256);
    reopened.restore (session);
    lilv_state_free (session);
    reopened.runSilence();
    EXPECT_EQ (reopened.disagreement(), "") << "after a restore";
    EXPECT_EQ (reopened.ports, host.ports);
}

TEST_F (Lv2HostTest, ProcessesExactlyWhatTheRendererComputes)
{
    const auto options = settingOptions();
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int block : { 1, 7, 512, 4096 })
        {
            Lv2Instance host (lv2, rate, block);
            ASSERT_NE (host.instance, nullptr);
            ASSERT_TRUE (host.applySettings());
            const auto input = testSignal (rate, 9000);
            EXPECT_LT (largestDifference (host.process (input, block), rendered (input, rate, block, options)), 1e-6f)
                << rate << " Hz in blocks of " << block;
        }
}

TEST_F (Lv2HostTest, StateMovesBetweenLv2AndVst3)
{
    // LV2 to VST3: the chunk an LV2 host saved, put where JUCE's VST3 host keeps the component's state.
    Lv2Instance lv2Host (lv2, 48000, 256);
    ASSERT_NE (lv2Host.instance, nullptr);
    lv2Host.ports[(size_t) lv2Host.portIndex ("hf_gain")] = 9.0f;
    lv2Host.ports[(size_t) lv2Host.portIndex ("phase")] = 1.0f;
    lv2Host.runSilence();
    const auto lv2Chunk = lv2Host.chunk();
    const auto lv2Values = chunkValues (lv2Chunk);
    ASSERT_EQ (lv2Values.size(), 8u);

    auto vst3 = loadPlugin ("VST3", 48000, 256);
    ASSERT_NE (vst3, nullptr);
    juce::MemoryBlock state;
    vst3->getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    auto* component = xml->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);
    component->deleteAllTextElements();
    component->addTextElement (lv2Chunk.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (*xml, wrapped);
    vst3->setStateInformation (wrapped.getData(), (int) wrapped.getSize());
    EXPECT_EQ (ownValues (*vst3), lv2Values);

    // VST3 to LV2: the component's state as the VST3 saves it (with what JUCE's wrapper adds).
    parameterNamed (*vst3, "Pre Drive")->setValueNotifyingHost (0.75f);
    parameterNamed (*vst3, "Power")->setValueNotifyingHost (0.0f);
    vst3->getStateInformation (state);
    xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    juce::MemoryBlock vst3Chunk;
    vst3Chunk.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
    Lv2Instance fresh (lv2, 48000, 256);
    fresh.restoreChunk (vst3Chunk);
    EXPECT_EQ (chunkValues (fresh.chunk()), ownValues (*vst3));
}

TEST_F (Lv2HostTest, DamagedStateTextLeavesThePlugInAsItWas)
{
    Lv2Instance host (lv2, 48000, 256);
    ASSERT_NE (host.instance, nullptr);
    host.ports[(size_t) host.portIndex ("trim")] = 12.0f;
    host.runSilence();
    const auto before = host.chunk();
    const auto good = before.toBase64Encoding().toStdString();
    const std::string damaged[] = {
        "",                                           // empty
        "garbage",                                    // no count
        "4294967295." + good.substr (good.find ('.') + 1), // a count that would make JUCE's decoder allocate 4 GB
        "99999999999999999999.AAAA",                   // an overflowing count
        "400." + good.substr (good.find ('.') + 1, 8), // more bytes claimed than the digits hold
        std::string ("12.") + std::string (3, '\0'),  // NUL bytes inside the text
        good.substr (0, good.size() / 2),             // cut short
    };
    for (const auto& text : damaged)
    {
        host.restoreText (text, host.urids.idOf (LV2_ATOM__String));
        EXPECT_EQ (host.chunk(), before) << "text of " << text.size() << " bytes";
    }
    EXPECT_EQ (host.restoreText (good, host.urids.idOf (LV2_ATOM__Int)), LV2_STATE_ERR_BAD_TYPE);
    EXPECT_EQ (host.chunk(), before);
}

TEST_F (Lv2HostTest, TheEditorAsUiWritesThePlugInsChangesToThePortsAndFollowsTheHost)
{
    Lv2Instance host (lv2, 48000, 256);
    ASSERT_NE (host.instance, nullptr);
    host.runSilence();

    // The UI in the plug-in's binary, as a host loads it: instance access and a parent window.
    const auto binary = juce::File (Artefacts::lv2Folder()).getChildFile ("Morvane.lv2/Morvane.so").getFullPathName();
    void* library = dlopen (binary.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr);
    using UiEntry = const LV2UI_Descriptor* (*) (uint32_t);
    const auto* ui = reinterpret_cast<UiEntry> (dlsym (library, "lv2ui_descriptor")) (0);
    ASSERT_NE (ui, nullptr);
    EXPECT_STREQ (ui->URI, MORVANE_LV2_URI ":UI");

    juce::Component window;
    window.setSize (800, 400);
    window.addToDesktop (0);
    struct Writes
    {
        std::map<uint32_t, float> ports;
        std::vector<std::pair<uint32_t, bool>> touches;
    } writes;
    LV2UI_Touch touch { &writes, [] (LV2UI_Feature_Handle h, uint32_t port, bool grabbed) {
                           static_cast<Writes*> (h)->touches.push_back ({ port, grabbed });
                       } };
    LV2_Feature instanceAccess { "http://lv2plug.in/ns/ext/instance-access", lilv_instance_get_handle (host.instance) };
    LV2_Feature parent { LV2_UI__parent, window.getWindowHandle() };
    LV2_Feature touchFeature { LV2_UI__touch, &touch };
    const LV2_Feature* features[] = { &instanceAccess, &parent, &touchFeature, &host.mapFeature, nullptr };
    LV2UI_Widget widget = nullptr;
    const auto write = [] (LV2UI_Controller c, uint32_t port, uint32_t size, uint32_t protocol, const void* data) {
        if (protocol == 0 && size == sizeof (float))
            static_cast<Writes*> (c)->ports[port] = *static_cast<const float*> (data);
    };
    LV2UI_Handle handle = ui->instantiate (ui, MORVANE_LV2_URI, binary.toRawUTF8(), write, &writes, &widget, features);
    ASSERT_NE (handle, nullptr);
    EXPECT_NE (widget, nullptr);
    const auto* idle = static_cast<const LV2UI_Idle_Interface*> (ui->extension_data (LV2_UI__idleInterface));
    ASSERT_NE (idle, nullptr);

    // The plug-in changes itself (a state from elsewhere): the UI writes each change to its port.
    Lv2Instance other (lv2, 48000, 256);
    other.ports[(size_t) other.portIndex ("trim")] = -12.0f;
    other.ports[(size_t) other.portIndex ("power")] = 0.0f;
    other.runSilence();
    host.restoreChunk (other.chunk());
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (idle->idle (handle), 0);
        pumpMessages();
    }
    EXPECT_FLOAT_EQ (writes.ports[(uint32_t) host.portIndex ("trim")], -12.0f);
    EXPECT_FLOAT_EQ (writes.ports[(uint32_t) host.portIndex ("power")], 0.0f);
    for (const auto& [port, value] : writes.ports)
        host.ports[port] = value; // as the host applies the writes
    host.runSilence();
    EXPECT_EQ (host.disagreement(), "");

    // The host changes a port while the UI is open: the plug-in follows at once.
    const float driveValue = 4.0f;
    ui->port_event (handle, (uint32_t) host.portIndex ("pre_drive"), sizeof (float), 0, &driveValue);
    host.ports[(size_t) host.portIndex ("pre_drive")] = driveValue;
    EXPECT_EQ (host.disagreement(), "");
    writes.ports.clear();
    for (int i = 0; i < 3; ++i)
        idle->idle (handle);
    EXPECT_EQ (writes.ports.count ((uint32_t) host.portIndex ("pre_drive")), 0u) << "the host's own value is not written back";

    ui->cleanup (handle);
    dlclose (library);
}
