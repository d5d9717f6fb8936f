// Loads the built LV2 bundle through lilv, the library most Linux LV2 hosts are built on, and
// checks what such a host reads from the control ports against what the plug-in holds.
#include "product/Processor/MorvaneParameters.h"
#include "tests/host/HostSupport.h"
#include "tests/host/RenderReference.h"
#include "tests/host/Lv2TestHost.h"
#include "tests/support/HostVisibleParameters.h"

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
using namespace Lv2TestHost;

namespace
{
// Each test gets its own Lv2World, which loads the bundle and looks the plug-in up by URI. SetUp
// stops the test when that lookup failed, so no test body ever calls lilv with a null plug-in.
struct Lv2HostTest : ::testing::Test
{
    Lv2World lv2;
    void SetUp() override { ASSERT_NE (lv2.plugin, nullptr) << "the bundle in " << Artefacts::lv2Folder() << " was not found"; }
};

/** The UI in the plug-in's binary, as a host loads it. */
struct UiLibrary
{
    // Opens the plug-in's shared object the way an LV2 host loads a UI. RTLD_NOW resolves every
    // symbol before returning, and RTLD_LOCAL keeps them out of the global namespace. When dlopen
    // fails, ui stays null and the tests stop on their check of it.
    UiLibrary()
    {
        library = dlopen (binary.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        using UiEntry = const LV2UI_Descriptor* (*) (uint32_t);
        // Takes UI descriptor 0 from the library's lv2ui_descriptor entry point. When that symbol
        // is absent, ui stays null.
        if (auto entry = reinterpret_cast<UiEntry> (dlsym (library, "lv2ui_descriptor")))
            ui = entry (0);
    }
    // The descriptor and any UI handle made from it point into the loaded code, so cleanup has to
    // be called before this object goes out of scope.
    ~UiLibrary()
    {
        if (library != nullptr)
            dlclose (library);
    }

    // The path is built in its member initialiser. Because this member is declared first, it is
    // ready before the constructor body calls dlopen with it.
    const juce::String binary = juce::File (Artefacts::lv2Folder()).getChildFile ("Morvane.lv2/Morvane.so").getFullPathName();
    void* library = nullptr;
    const LV2UI_Descriptor* ui = nullptr;
};
} // namespace

// Checks the port layout and the facts a host reads from the bundle's description, not from the
// running plug-in.
TEST_F (Lv2HostTest, PortsAreDeclaredAsHostsNeedThem)
{
    using Kestrune::Testing::hostVisibleParameters;
    using Kestrune::Testing::lv2BypassPort;
    using Kestrune::Testing::lv2FreeWheelingPort;
    using Kestrune::Testing::lv2LatencyPort;
    using Kestrune::Testing::numHostVisibleParameters;
    // With N host-visible parameters the bundle must declare 4 + N + 3 ports: four audio, N
    // controls, then the enabled, latency and free-wheeling ports.
    constexpr uint32_t firstControl = 4; // after the audio ports, two in and two out
    ASSERT_EQ (lv2.numPorts(), firstControl + numHostVisibleParameters + 3u)
        << "audio, controls, enabled, latency, free-wheeling";
    for (uint32_t i = 0; i < firstControl; ++i)
    {
        EXPECT_TRUE (lv2.isA (i, LV2_CORE__AudioPort)) << i;
        // Indices 0 and 1 must be inputs and 2 and 3 outputs; Lv2Instance::process relies on that
        // order.
        EXPECT_TRUE (lv2.isA (i, i < 2 ? LV2_CORE__InputPort : LV2_CORE__OutputPort)) << i;
    }
    for (int k = 0; k < numHostVisibleParameters; ++k)
    {
        const auto& e = hostVisibleParameters[k];
        // The port index comes from the parameter table rather than from k, so the test does not
        // assume the controls follow the audio ports in table order.
        const uint32_t i = e.lv2Port;
        EXPECT_TRUE (lv2.isA (i, LV2_CORE__ControlPort) && lv2.isA (i, LV2_CORE__InputPort)) << e.id;
        EXPECT_EQ (lv2.symbol (i), e.lv2Symbol);
        EXPECT_EQ (lv2.name (i), e.id);
        // range gives default, minimum and maximum in that order, with NaN for any value the
        // bundle leaves out.
        const auto r = lv2.range (i);
        EXPECT_FLOAT_EQ (r[0], (float) e.defaultValue) << e.id;
        EXPECT_FLOAT_EQ (r[1], (float) e.minimum) << e.id;
        EXPECT_FLOAT_EQ (r[2], (float) e.maximum) << e.id;
        // A parameter with one step must be declared toggled, one with more steps an enumeration,
        // and any other parameter neither.
        EXPECT_EQ (lv2.hasProperty (i, LV2_CORE__toggled), e.steps == 1) << e.id;
        EXPECT_EQ (lv2.hasProperty (i, LV2_CORE__enumeration), e.steps > 1) << e.id;
        EXPECT_EQ (lv2.unit (i), e.lv2Unit) << e.id;
    }

    LilvNode* enabled = lv2.node ("http://lv2plug.in/ns/lv2core#enabled");
    LilvNode* input = lv2.node (LV2_CORE__InputPort);
    // Hosts find the bypass control by its lv2:enabled designation, not by its index, so the
    // designation must land on the index the test table expects.
    const LilvPort* bypass = lilv_plugin_get_port_by_designation (lv2.plugin, input, enabled);
    ASSERT_NE (bypass, nullptr) << "no lv2:enabled port";
    const uint32_t enabledPort = lv2BypassPort;
    EXPECT_EQ (lilv_port_get_index (lv2.plugin, bypass), enabledPort);
    EXPECT_TRUE (lv2.hasProperty (enabledPort, LV2_CORE__toggled));
    // A default of 1 means a freshly loaded plug-in starts enabled.
    EXPECT_FLOAT_EQ (lv2.range (enabledPort)[0], 1.0f);
    // Nodes made by lilv_new_uri belong to the caller and are freed here.
    lilv_node_free (enabled);
    lilv_node_free (input);
    EXPECT_TRUE (lilv_plugin_has_latency (lv2.plugin));
    EXPECT_EQ (lilv_plugin_get_latency_port_index (lv2.plugin), lv2LatencyPort);

    LilvNode* freeWheeling = lv2.node (LV2_CORE__freeWheeling);
    LilvNode* controlInput = lv2.node (LV2_CORE__InputPort);
    // Hosts find the export flag the same way, by the lv2:freeWheeling designation on an input
    // port.
    const LilvPort* render = lilv_plugin_get_port_by_designation (lv2.plugin, controlInput, freeWheeling);
    ASSERT_NE (render, nullptr) << "no lv2:freeWheeling port";
    EXPECT_EQ (lilv_port_get_index (lv2.plugin, render), lv2FreeWheelingPort);
    EXPECT_TRUE (lv2.hasProperty (lv2FreeWheelingPort, LV2_CORE__toggled));
    lilv_node_free (freeWheeling);
    lilv_node_free (controlInput);
}

// Drives the quality controls through their ports and reads back the latency the plug-in reports
// on its output port.
TEST_F (Lv2HostTest, TheLatencyPortFollowsTheQualityAndTheHostsFreeWheeling)
{
    using Kestrune::Testing::lv2FreeWheelingPort;
    using Kestrune::Testing::lv2LatencyPort;
    // Fixed port indices of the two quality controls in the bundle's layout.
    constexpr uint32_t qualityPort = 16, renderQualityPort = 17;
    Lv2Instance host (lv2, 48000, 256);
    ASSERT_NE (host.instance, nullptr);
    // The plug-in writes the latency port only while it runs, so the port is read after a run.
    host.runSilence();
    // At the default quality the reported latency is 32 samples.
    EXPECT_EQ (host.ports[lv2LatencyPort], 32.0f);
    host.ports[qualityPort] = 2.0f; // High
    // Each change gets eight runs before the port is read.
    host.runSilence (8);
    // The High latency is kept so the free-wheeling case can be compared with it exactly.
    const float high = host.ports[lv2LatencyPort];
    EXPECT_GT (high, 32.0f);
    host.ports[qualityPort] = 0.0f; // Eco
    host.runSilence (8);
    EXPECT_LT (host.ports[lv2LatencyPort], 32.0f);
    // Render Quality High: High while the host free-wheels (exports), Eco again after.
    host.ports[renderQualityPort] = 1.0f;
    // The host raises the free-wheeling flag, as during an export. With Render Quality on High,
    // the latency switches to the High value although the Quality port still says Eco.
    host.ports[lv2FreeWheelingPort] = 1.0f;
    host.runSilence (8);
    EXPECT_EQ (host.ports[lv2LatencyPort], high);
    host.ports[lv2FreeWheelingPort] = 0.0f;
    host.runSilence (8);
    // Once free-wheeling stops, the Eco setting applies again.
    EXPECT_LT (host.ports[lv2LatencyPort], 32.0f);
}

// Compares the host's view of every parameter port with the values in the plug-in's own chunk:
// fresh, after each factory preset, and after a session round trip.
TEST_F (Lv2HostTest, PortsReadWhatThePlugInHoldsFreshAfterEveryPresetAndAfterARestore)
{
    Lv2Instance host (lv2, 48000, 256);
    ASSERT_NE (host.instance, nullptr);
    // The silent run lets the plug-in read its ports and publish its latency before anything is
    // compared.
    host.runSilence();
    // An empty string means every parameter port matches the plug-in's own value.
    EXPECT_EQ (host.disagreement(), "") << "fresh";
    EXPECT_EQ (host.ports[Kestrune::Testing::lv2LatencyPort], 32.0f) << "the latency port";

    // Every factory preset, applied by lilv as a host's preset menu does.
    LilvNode* presetClass = lv2.node (LV2_PRESETS__Preset);
    LilvNode* label = lv2.node ("http://www.w3.org/2000/01/rdf-schema#label");
    // Collects the resources the bundle relates to this plug-in as presets.
    LilvNodes* presets = lilv_plugin_get_related (lv2.plugin, presetClass);
    juce::StringArray names;
    LILV_FOREACH (nodes, i, presets)
    {
        const LilvNode* preset = lilv_nodes_get (presets, i);
        // Each preset's data must be loaded into the world before its label or its state can be
        // read.
        lilv_world_load_resource (lv2.world, preset);
        LilvNodes* labels = lilv_world_find_nodes (lv2.world, preset, label, nullptr);
        // A preset without a label is recorded under an empty name, which the name check below
        // would then catch.
        const juce::String name = labels != nullptr ? lilv_node_as_string (lilv_nodes_get_first (labels)) : "";
        lilv_nodes_free (labels);
        names.add (name);
        // The state is built with the host's shared URID map, so URIDs in it agree with those the
        // instance uses.
        LilvState* state = lilv_state_new_from_world (lv2.world, &host.urids.map, preset);
        ASSERT_NE (state, nullptr) << name;
        // Writes the preset's port values into host.ports and hands its stored state to the
        // plug-in.
        host.restore (state);
        lilv_state_free (state);
        host.runSilence();
        EXPECT_EQ (host.disagreement(), "") << "after preset " << name;
    }
    lilv_nodes_free (presets);
    lilv_node_free (presetClass);
    lilv_node_free (label);
    // Sorting makes the name check independent of the order lilv returns the presets in.
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (","), "Default,Dull Noise,Killing Spree,Scary Sweet,Subtle Scream,Tiny Monster");

    // A session: the host moves controls, saves, and a new instance is restored from that.
    ASSERT_TRUE (host.applySettings());
    host.runSilence();
    // The saved state holds the control input values and the plug-in's own state.
    LilvState* session = host.save();
    ASSERT_NE (session, nullptr);
    // The second instance starts with every control at its default, so only the restore can make
    // it agree.
    Lv2Instance reopened (lv2, 48000, 256);
    reopened.restore (session);
    lilv_state_free (session);
    reopened.runSilence();
    EXPECT_EQ (reopened.disagreement(), "") << "after a restore";
    // Compares the whole port vectors, including the output ports the plug-in writes, such as
    // latency.
    EXPECT_EQ (reopened.ports, host.ports);
}

// The LV2 build must match the reference renderer within 1e-6 for every rate and block size. 9000
// samples never divide evenly here, so the last block is short: 5 samples at 7, 296 at 512 and 808
// at 4096.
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

// Moves a chunk in both directions between the LV2 build and the VST3 build loaded through JUCE's
// host.
TEST_F (Lv2HostTest, StateMovesBetweenLv2AndVst3)
{
    // LV2 to VST3: the chunk an LV2 host saved, put where JUCE's VST3 host keeps the component's state.
    Lv2Instance lv2Host (lv2, 48000, 256);
    ASSERT_NE (lv2Host.instance, nullptr);
    // The values reach the plug-in only during a run, so the silent run comes before the chunk is
    // read.
    lv2Host.ports[(size_t) lv2Host.portIndex ("hf_gain")] = 9.0f;
    lv2Host.ports[(size_t) lv2Host.portIndex ("phase")] = 1.0f;
    lv2Host.runSilence();
    const auto lv2Chunk = lv2Host.chunk();
    const auto lv2Values = chunkValues (lv2Chunk);
    // The chunk must hold one value for every parameter of the plug-in.
    ASSERT_EQ (lv2Values.size(), (size_t) Kestrune::MorvaneParameters::count);

    auto vst3 = loadPlugin ("VST3", 48000, 256);
    ASSERT_NE (vst3, nullptr);
    juce::MemoryBlock state;
    // JUCE's VST3 host wraps the component state in XML. The IComponent child holds that state as
    // base64 text, which is swapped for the LV2 chunk.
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
    // The VST3 instance now reports the same values that the LV2 chunk holds.
    EXPECT_EQ (ownValues (*vst3), lv2Values);

    // VST3 to LV2: the component's state as the VST3 saves it (with what JUCE's wrapper adds).
    parameterNamed (*vst3, "Pre Drive")->setValueNotifyingHost (0.75f);
    parameterNamed (*vst3, "Power")->setValueNotifyingHost (0.0f);
    vst3->getStateInformation (state);
    xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    juce::MemoryBlock vst3Chunk;
    // Unwraps the component state the VST3 just saved, including what JUCE's wrapper added, and
    // feeds it to a fresh LV2 instance.
    vst3Chunk.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
    Lv2Instance fresh (lv2, 48000, 256);
    fresh.restoreChunk (vst3Chunk);
    EXPECT_EQ (chunkValues (fresh.chunk()), ownValues (*vst3));
}

// Each damaged state text must be refused, and the plug-in's chunk must stay byte for byte what it
// was.
TEST_F (Lv2HostTest, DamagedStateTextLeavesThePlugInAsItWas)
{
    Lv2Instance host (lv2, 48000, 256);
    ASSERT_NE (host.instance, nullptr);
    // Trim is moved off its default so an accidental reset would show in the chunk.
    host.ports[(size_t) host.portIndex ("trim")] = 12.0f;
    host.runSilence();
    const auto before = host.chunk();
    // The good text is JUCE's base64 form: a byte count, a dot, then the encoded bytes. Several
    // damaged cases below rebuild that form around the good bytes.
    const auto good = before.toBase64Encoding().toStdString();
    const std::string damaged[] = {
        "",                                                // empty
        "garbage",                                         // no count
        "4294967295." + good.substr (good.find ('.') + 1), // a count that would make JUCE's decoder allocate 4 GB
        "99999999999999999999.AAAA",                       // an overflowing count
        "400." + good.substr (good.find ('.') + 1, 8),     // more bytes claimed than the digits hold
        std::string ("12.") + std::string (3, '\0'),       // NUL bytes inside the text
        good.substr (0, good.size() / 2),                  // cut short
    };
    // Well-formed encoded XML whose root has a name the plug-in does not use.
    juce::MemoryBlock wrongRoot;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("nope"), wrongRoot);
    for (const auto& text : { damaged[0], damaged[1], damaged[2], damaged[3], damaged[4], damaged[5], damaged[6],
                              wrongRoot.toBase64Encoding().toStdString() })
    {
        // Must return any status other than success.
        EXPECT_NE (host.restoreText (text, host.urids.idOf (LV2_ATOM__String)), LV2_STATE_SUCCESS)
            << "text of " << text.size() << " bytes";
        // Checked after every attempt, so a refusal that still changed part of the state is
        // caught.
        EXPECT_EQ (host.chunk(), before) << "text of " << text.size() << " bytes";
    }
    // The undamaged text is accepted. Sent with the Int type instead of String, it is refused with
    // a bad-type status.
    EXPECT_EQ (host.restoreText (good, host.urids.idOf (LV2_ATOM__String)), LV2_STATE_SUCCESS);
    EXPECT_EQ (host.restoreText (good, host.urids.idOf (LV2_ATOM__Int)), LV2_STATE_ERR_BAD_TYPE);
    // Restoring the good text leaves the chunk equal to its earlier state.
    EXPECT_EQ (host.chunk(), before);
}

// Loads the UI from the binary with instance access, a parent window and the touch feature. It
// then checks both directions: changes the plug-in makes to itself come back as port writes, and a
// port event from the host reaches the plug-in.
TEST_F (Lv2HostTest, TheEditorAsUiWritesThePlugInsChangesToThePortsAndFollowsTheHost)
{
    Lv2Instance host (lv2, 48000, 256);
    ASSERT_NE (host.instance, nullptr);
    host.runSilence();

    // The UI in the plug-in's binary, as a host loads it: instance access and a parent window.
    UiLibrary library;
    const auto* ui = library.ui;
    ASSERT_NE (ui, nullptr);
    const auto& binary = library.binary;
    // The UI URI is the plug-in URI with ":UI" appended.
    EXPECT_STREQ (ui->URI, MORVANE_LV2_URI ":UI");

    juce::Component window;
    window.setSize (800, 400);
    // The parent is put on the desktop so it has a native window handle for the parent feature.
    window.addToDesktop (0);
    // Records the last value the UI wrote to each port, and every touch event in order.
    struct Writes
    {
        std::map<uint32_t, float> ports;
        std::vector<std::pair<uint32_t, bool>> touches;
    } writes;
    // A captureless lambda converts to the plain function pointer the touch struct needs. The
    // recorder reaches it through the handle.
    LV2UI_Touch touch { &writes, [] (LV2UI_Feature_Handle h, uint32_t port, bool grabbed) {
                           static_cast<Writes*> (h)->touches.push_back ({ port, grabbed });
                       } };
    // Instance access hands the UI the plug-in's own handle, which is how it reads the plug-in's
    // state directly.
    LV2_Feature instanceAccess { "http://lv2plug.in/ns/ext/instance-access", lilv_instance_get_handle (host.instance) };
    LV2_Feature parent { LV2_UI__parent, window.getWindowHandle() };
    LV2_Feature touchFeature { LV2_UI__touch, &touch };
    // The feature list ends with a null pointer. The host's URID map is shared so URIDs agree with
    // the instance.
    const LV2_Feature* features[] = { &instanceAccess, &parent, &touchFeature, &host.mapFeature, nullptr };
    LV2UI_Widget widget = nullptr;
    // Only float writes in protocol 0, the plain port protocol, are recorded. Anything else is
    // ignored.
    const auto write = [] (LV2UI_Controller c, uint32_t port, uint32_t size, uint32_t protocol, const void* data) {
        if (protocol == 0 && size == sizeof (float))
            static_cast<Writes*> (c)->ports[port] = *static_cast<const float*> (data);
    };
    LV2UI_Handle handle = ui->instantiate (ui, MORVANE_LV2_URI, binary.toRawUTF8(), write, &writes, &widget, features);
    ASSERT_NE (handle, nullptr);
    EXPECT_NE (widget, nullptr);
    // The tests drive the UI only through idle calls, so the idle interface must be present.
    const auto* idle = static_cast<const LV2UI_Idle_Interface*> (ui->extension_data (LV2_UI__idleInterface));
    ASSERT_NE (idle, nullptr);

    // The plug-in changes itself (a state from elsewhere): the UI writes each change to its port.
    Lv2Instance other (lv2, 48000, 256);
    other.ports[(size_t) other.portIndex ("trim")] = -12.0f;
    other.ports[(size_t) other.portIndex ("power")] = 0.0f;
    other.runSilence();
    // The host's plug-in takes another instance's chunk, so its state changes while host.ports
    // still holds the old values.
    host.restoreChunk (other.chunk());
    // Each round gives the UI an idle call and lets queued messages run. A return of 0 means the
    // UI stays open.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (idle->idle (handle), 0);
        pumpMessages();
    }
    EXPECT_FLOAT_EQ (writes.ports[(uint32_t) host.portIndex ("trim")], -12.0f);
    EXPECT_FLOAT_EQ (writes.ports[(uint32_t) host.portIndex ("power")], 0.0f);
    // The host copies every recorded write into its ports before the next run.
    for (const auto& [port, value] : writes.ports)
        host.ports[port] = value; // as the host applies the writes
    host.runSilence();
    EXPECT_EQ (host.disagreement(), "");

    // The host changes a port while the UI is open: the plug-in follows at once.
    const float driveValue = 4.0f;
    // The host tells the UI about the change and sets the port. With no run in between, the
    // plug-in must already agree.
    ui->port_event (handle, (uint32_t) host.portIndex ("pre_drive"), sizeof (float), 0, &driveValue);
    host.ports[(size_t) host.portIndex ("pre_drive")] = driveValue;
    EXPECT_EQ (host.disagreement(), "");
    // Cleared so that only writes made after the port event are counted.
    writes.ports.clear();
    for (int i = 0; i < 3; ++i)
        idle->idle (handle);
    EXPECT_EQ (writes.ports.count ((uint32_t) host.portIndex ("pre_drive")), 0u) << "the host's own value is not written back";

    ui->cleanup (handle);
}

// Opens the UI with and without a scale factor option, then changes the scale through the options
// interface, recording each size the UI requests.
TEST_F (Lv2HostTest, TheEditorIsDrawnAtTheScaleFactorTheHostGivesAndAsksForThatSize)
{
    Lv2Instance host (lv2, 48000, 256);
    ASSERT_NE (host.instance, nullptr);
    UiLibrary library;
    const auto* ui = library.ui;
    ASSERT_NE (ui, nullptr);

    juce::Component window;
    window.setSize (800, 400);
    window.addToDesktop (0);
    std::vector<std::pair<int, int>> requests;
    // Every resize request is appended. Returning 0 reports success to the UI.
    LV2UI_Resize resize { &requests, [] (LV2UI_Feature_Handle h, int width, int height) {
                             static_cast<std::vector<std::pair<int, int>>*> (h)->push_back ({ width, height });
                             return 0;
                         } };
    const auto floatType = host.urids.idOf (LV2_ATOM__Float);
    const auto scaleKey = host.urids.idOf (LV2_UI__scaleFactor);
    // Port writes are not needed here, so they are dropped and the controller is null.
    const auto write = [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {};

    // Opens the UI with the options given (none: no scale) and returns the size it asked for.
    const auto open = [&] (const LV2_Options_Option* options) -> std::pair<LV2UI_Handle, std::pair<int, int>> {
        LV2_Feature instanceAccess { "http://lv2plug.in/ns/ext/instance-access", lilv_instance_get_handle (host.instance) };
        LV2_Feature parent { LV2_UI__parent, window.getWindowHandle() };
        LV2_Feature resizeFeature { LV2_UI__resize, &resize };
        LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
        // With no options the slot itself holds nullptr, so the feature list ends one entry early.
        const LV2_Feature* features[] = {
            &instanceAccess, &parent, &resizeFeature, &host.mapFeature, options != nullptr ? &optionsFeature : nullptr, nullptr
        };
        LV2UI_Widget widget = nullptr;
        // Cleared so that only this instance's requests count.
        requests.clear();
        auto* handle = ui->instantiate (ui, MORVANE_LV2_URI, library.binary.toRawUTF8(), write, nullptr, &widget, features);
        // Returns the last size the UI requested, or 0 by 0 when it requested none.
        return { handle, requests.empty() ? std::pair<int, int>() : requests.back() };
    };

    const auto [plain, plainSize] = open (nullptr);
    ASSERT_NE (plain, nullptr);
    EXPECT_GT (plainSize.first, 100);
    ui->cleanup (plain);

    float two = 2.0f;
    // Option lists end with a zero-filled entry.
    const LV2_Options_Option atTwo[] = { { LV2_OPTIONS_INSTANCE, 0, scaleKey, sizeof (float), floatType, &two }, {} };
    const auto [scaled, scaledSize] = open (atTwo);
    ASSERT_NE (scaled, nullptr);
    // At scale 2 the requested size is exactly twice the unscaled one in both directions.
    EXPECT_EQ (scaledSize.first, 2 * plainSize.first);
    EXPECT_EQ (scaledSize.second, 2 * plainSize.second);

    // The host moves the window to a screen of another scale: through the options interface.
    const auto* options = static_cast<const LV2_Options_Interface*> (ui->extension_data (LV2_OPTIONS__interface));
    ASSERT_NE (options, nullptr);
    float oneAndHalf = 1.5f;
    const LV2_Options_Option atOneAndHalf[] = { { LV2_OPTIONS_INSTANCE, 0, scaleKey, sizeof (float), floatType, &oneAndHalf },
                                                {} };
    requests.clear();
    // Setting the option on the open UI must succeed and make it request a new size.
    EXPECT_EQ (options->set (scaled, atOneAndHalf), (uint32_t) LV2_OPTIONS_SUCCESS);
    ASSERT_FALSE (requests.empty());
    // A one-pixel margin allows for rounding: 1.5 times an odd width is not a whole number.
    EXPECT_NEAR (requests.back().first, 1.5 * plainSize.first, 1.0);
    EXPECT_NEAR (requests.back().second, 1.5 * plainSize.second, 1.0);

    // Values no display has, or of the wrong type, are refused and change nothing.
    float tooLarge = 40.0f;
    int32_t asInteger = 2;
    // A factor of 40 and a factor given as an Int atom are both expected to be refused as bad
    // values.
    const LV2_Options_Option wrong[][2] = {
        { { LV2_OPTIONS_INSTANCE, 0, scaleKey, sizeof (float), floatType, &tooLarge }, {} },
        { { LV2_OPTIONS_INSTANCE, 0, scaleKey, sizeof (int32_t), host.urids.idOf (LV2_ATOM__Int), &asInteger }, {} },
    };
    requests.clear();
    for (const auto& option : wrong)
        EXPECT_EQ (options->set (scaled, option), (uint32_t) LV2_OPTIONS_ERR_BAD_VALUE);
    // A refused option must not lead to any resize request.
    EXPECT_TRUE (requests.empty());
    ui->cleanup (scaled);
}

TEST_F (Lv2HostTest, AStateSavedBeforeTheFirstRunHoldsWhatThePortsHold)
{
    // A host sets a port and saves at once, before any run: the state holds the port's value,
    // and restoring it into an instance that already runs gives that value.
    Lv2Instance host (lv2, 48000, 256);
    ASSERT_NE (host.instance, nullptr);
    // The port is set and the chunk read without a run in between.
    host.ports[(size_t) host.portIndex ("trim")] = -24.0f;
    const auto saved = host.chunk();
    // The chunk holds Trim normalised over its range, where -24 sits at 0.1.
    EXPECT_NEAR (chunkValues (saved).at ("Trim"), 0.1f, 1e-6f);

    Lv2Instance running (lv2, 48000, 256);
    ASSERT_NE (running.instance, nullptr);
    running.runSilence();
    running.restoreChunk (saved);
    running.runSilence(); // its own ports, untouched since, do not override the restored state
    EXPECT_NEAR (chunkValues (running.chunk()).at ("Trim"), 0.1f, 1e-6f);
}

// Connects the four audio ports to shared buffers in several ways and requires the output to
// match, bit for bit, that of four separate buffers.
TEST_F (Lv2HostTest, ProcessesAlikeWhateverBuffersTheHostShares)
{
    // LV2 hosts may hand an output the buffer of any input. Each pairing gives the output of
    // four separate buffers.
    const auto input = testSignal (48000, 2048);
    constexpr int block = 512;
    // bufferOfPort[p] is the index of the buffer port p is connected to.
    const auto runWith = [&] (const std::array<int, 4>& bufferOfPort) {
        Lv2Instance host (lv2, 48000, block);
        EXPECT_NE (host.instance, nullptr);
        EXPECT_TRUE (host.applySettings());
        std::vector<std::vector<float>> buffers (4, std::vector<float> (block));
        for (uint32_t port = 0; port < 4; ++port)
            lilv_instance_connect_port (host.instance, port, buffers[(size_t) bufferOfPort[port]].data());
        juce::AudioBuffer<float> output (2, input.getNumSamples());
        for (int start = 0; start < input.getNumSamples(); start += block)
        {
            // Inputs are copied into their buffers before each run and outputs read after it. An
            // output sharing an input's buffer overwrites that input during the run.
            for (int c = 0; c < 2; ++c)
                std::memcpy (buffers[(size_t) bufferOfPort[(size_t) c]].data(), input.getReadPointer (c, start),
                             sizeof (float) * block);
            lilv_instance_run (host.instance, block);
            for (int c = 0; c < 2; ++c)
                std::memcpy (output.getWritePointer (c, start), buffers[(size_t) bufferOfPort[(size_t) c + 2]].data(),
                             sizeof (float) * block);
        }
        return output;
    };
    // Ports: in left, in right, out left, out right; the number is the buffer each is connected to.
    const auto apart = runWith ({ 0, 1, 2, 3 });
    // The cases: outputs in place on their own inputs, outputs swapped onto the opposite inputs,
    // one output on an input and the other on a spare buffer, and right output on the left input.
    for (const auto& shared : { std::array<int, 4> { 0, 1, 0, 1 }, std::array<int, 4> { 0, 1, 1, 0 },
                                std::array<int, 4> { 0, 1, 1, 2 }, std::array<int, 4> { 0, 1, 2, 0 } })
        EXPECT_EQ (largestDifference (runWith (shared), apart), 0.0f)
            << "outputs on buffers " << shared[2] << " and " << shared[3];
}

TEST_F (Lv2HostTest, HostCallsOutsideTheContractAreRefusedOrGiveSilence)
{
    // Each of these rates is expected to make instantiation fail: zero, negative, above 768000,
    // infinite and NaN.
    for (const double rate : { 0.0, -44100.0, 768001.0, 1e6, (double) INFINITY, (double) NAN })
        EXPECT_EQ (Lv2Instance (lv2, rate, 256).instance, nullptr) << rate;
    // Accepted rates include fractional ones and the 768000 upper end. Each must give finite
    // output.
    for (const double rate : { 1000.0, 1234.5678, 8000.0, 12345.678, 45678.901, 123456.78, 768000.0 })
    {
        Lv2Instance host (lv2, rate, 256);
        ASSERT_NE (host.instance, nullptr) << rate;
        lilv_instance_activate (host.instance);
        // Eight blocks of a square wave that flips between +0.5 and -0.5 at each block.
        for (int k = 0; k < 8; ++k)
        {
            std::fill (host.audio[0].begin(), host.audio[0].end(), k % 2 == 0 ? 0.5f : -0.5f);
            std::fill (host.audio[1].begin(), host.audio[1].end(), k % 2 == 0 ? 0.5f : -0.5f);
            lilv_instance_run (host.instance, 256);
        }
        for (int out : { 2, 3 })
            for (float v : host.audio[(size_t) out])
                ASSERT_TRUE (std::isfinite (v)) << rate;
    }

    // An audio port never connected: silence on the connected outputs, no crash.
    Lv2Instance host (lv2, 48000, 256);
    ASSERT_NE (host.instance, nullptr);
    // The right input is disconnected by passing null.
    lilv_instance_connect_port (host.instance, 1, nullptr);
    std::fill (host.audio[0].begin(), host.audio[0].end(), 0.5f);
    // The output is filled with 1 first, so a run that left it untouched would not look silent.
    std::fill (host.audio[2].begin(), host.audio[2].end(), 1.0f);
    lilv_instance_run (host.instance, 256);
    EXPECT_EQ (*std::max_element (host.audio[2].begin(), host.audio[2].end()), 0.0f);
    EXPECT_EQ (*std::min_element (host.audio[2].begin(), host.audio[2].end()), 0.0f);
}
