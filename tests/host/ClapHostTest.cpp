// Loads the built Morvane.clap as a CLAP host does, through the CLAP headers alone, and checks
// what such a host sees, sends and hears.
#include "framework/files/UserFolders.h"
#include "framework/formats/clap/ClapRender.h"
#include "product/Processor/MorvaneParameters.h"
#include "tests/host/ChunkValues.h"
#include "tests/host/RenderReference.h"
#include "tests/support/HostVisibleParameters.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include "tests/host/ClapTestHost.h"

#include <map>

using namespace ChunkValues;
using Kestrune::Testing::pumpMessages;
using namespace RenderReference;
using namespace ClapTestHost;

namespace
{
// Each test stops before its body when entry() gives null, with the CLAP file's path in the
// failure.
struct ClapHostTest : ::testing::Test
{
    void SetUp() override { ASSERT_NE (entry(), nullptr) << Artefacts::clapFile() << " did not load"; }
};

using Kestrune::Testing::hostVisibleParameters;
using Kestrune::Testing::numHostVisibleParameters;

/** The CLAP's own bypass, after the parameters every format shows. */
const Kestrune::Testing::HostVisibleParameter clapBypass { "Bypass", "", 0, 1, 0, true, false, "", "Off", "", 877923789u };

/** Every parameter the CLAP shows, in its order. */
std::vector<Kestrune::Testing::HostVisibleParameter> clapParameters()
{
    // Starts from the parameters every format shows, in their order, and adds the CLAP's bypass
    // after them; ParametersAsTheHostSeesThem expects the bypass flag on the last index only.
    std::vector<Kestrune::Testing::HostVisibleParameter> all (std::begin (hostVisibleParameters),
                                                              std::end (hostVisibleParameters));
    all.push_back (clapBypass);
    return all;
}

// The parameter names in the CLAP's order, used by the state tests to compare every value between
// two instances by name.
std::vector<const char*> hostOrderNames()
{
    std::vector<const char*> names;
    for (const auto& p : clapParameters())
        names.push_back (p.id);
    return names;
}

const std::vector<const char*> hostOrder = hostOrderNames();
} // namespace

TEST_F (ClapHostTest, ParametersAsTheHostSeesThem)
{
    Instance a;
    ASSERT_TRUE (a.ready());
    EXPECT_STREQ (a.plugin->desc->name, "Morvane");
    const auto expected = clapParameters();
    ASSERT_EQ (a.params->count (a.plugin), (uint32_t) expected.size());
    // A second instance, only to check that each index gives the same clap_id there.
    Instance b;
    for (uint32_t k = 0; k < expected.size(); ++k)
    {
        const auto i = a.info (k);
        const auto& e = expected[k];
        EXPECT_STREQ (i.name, e.id);
        EXPECT_EQ (i.id, e.clapId) << i.name << ": the id sessions store must never change";
        EXPECT_EQ (b.info (k).id, i.id) << "the same in every instance";
        EXPECT_EQ (i.min_value, e.minimum) << i.name;
        EXPECT_EQ (i.max_value, e.maximum) << i.name;
        EXPECT_FLOAT_EQ ((float) i.default_value, (float) e.defaultValue) << i.name;
        // A parameter must be flagged stepped exactly when its table entry has steps above zero,
        // and every parameter must be automatable.
        EXPECT_EQ ((i.flags & CLAP_PARAM_IS_STEPPED) != 0, e.steps > 0) << i.name;
        EXPECT_NE (i.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u) << i.name;
        // Only the final index, the appended bypass, may carry CLAP_PARAM_IS_BYPASS.
        EXPECT_EQ ((i.flags & CLAP_PARAM_IS_BYPASS) != 0, k == expected.size() - 1) << i.name;
        // Both the text of the default and a fresh instance's value are checked against the table,
        // so a changed default shows up here.
        EXPECT_EQ (a.text (i.name, i.default_value), e.defaultText) << i.name;
        EXPECT_FLOAT_EQ ((float) a.value (i.name), (float) e.defaultValue) << i.name;
    }
}

TEST_F (ClapHostTest, TextsBothWaysAsTheOtherFormatsShowThem)
{
    Instance a;
    ASSERT_TRUE (a.ready());
    // Plain values in, display text out; HP Freq's plain value is a position, so 0.25 shows as
    // 40.0 Hz.
    EXPECT_EQ (a.text ("Pre Gain", 60.0), "60.00 dB");
    EXPECT_EQ (a.text ("Trim", -30.0), "-30.0 dB");
    EXPECT_EQ (a.text ("HP Freq", 0.25), "40.0 Hz");
    EXPECT_EQ (a.text ("Power", 0.0), "Off");

    // Each case gives the parameter, the text typed, whether text_to_value must accept it and, if
    // so, the plain value. With the check above, HP Freq maps 20 Hz to 0.125, 40 Hz to 0.25, 80 Hz
    // to 0.5 and 160 Hz to 0.75. -1.5e1dB reads as -15 dB and comes back as 18, and Hz on Pre Gain
    // is refused.
    const struct
    {
        const char* name;
        const char* typed;
        bool accepted;
        double value;
    } cases[] = {
        { "Pre Gain", "60", true, 60 },      { "Pre Gain", "60 dB", true, 60 },   { "Pre Gain", "-1.5e1dB", true, 18 }, // clamped
        { "Trim", " 12.5 ", true, 12.5 },    { "Pre Gain", "garbage", false, 0 }, { "Pre Gain", "nan", false, 0 },
        { "Pre Gain", "60 Hz", false, 0 },   { "Power", "On", true, 1 },          { "Power", "Off", true, 0 },
        { "Power", "of", false, 0 },         { "Phase", "on", false, 0 },         { "Bypass", "On", true, 1 },
        { "HP Freq", "80.0 Hz", true, 0.5 }, { "HP Freq", "160", true, 0.75 },    { "HP Freq", "20 Hz", true, 0.125 },
    };
    for (const auto& c : cases)
    {
        // -1 is none of the values the cases expect, so an accepted text that never writes v fails
        // the comparison.
        double v = -1;
        const bool accepted = a.params->text_to_value (a.plugin, a.id (c.name), c.typed, &v);
        EXPECT_EQ (accepted, c.accepted) << c.name << " '" << c.typed << "'";
        // A refused text's v is not looked at, whatever the plug-in left in it.
        if (c.accepted)
        {
            EXPECT_NEAR (v, c.value, 1e-4) << c.name << " '" << c.typed << "'";
        }
    }
}

TEST_F (ClapHostTest, AQualityOrARenderThatMovesTheLatencyAsksForARestartAndReportsItThen)
{
    // CLAP's latency may change only while inactive: the plug-in asks for a restart and tells
    // the new latency as the host activates it again.
    Instance a;
    ASSERT_TRUE (a.ready());
    // Kestrune's render extension, looked up by renderExtensionId; the plug-in must report no hard
    // realtime requirement.
    const auto* render = static_cast<const Kestrune::Formats::Clap::RenderExtension*> (
        a.plugin->get_extension (a.plugin, Kestrune::Formats::Clap::renderExtensionId));
    ASSERT_NE (render, nullptr);
    EXPECT_FALSE (render->hasHardRealtimeRequirement (a.plugin));

    ASSERT_TRUE (a.plugin->activate (a.plugin, 48000, 1, 512));
    ASSERT_TRUE (a.plugin->start_processing (a.plugin));
    // Standard quality, as a fresh instance starts, gives 32 samples of latency.
    EXPECT_EQ (a.latency->get (a.plugin), 32u);
    const auto input = testSignal (48000, 2048);
    Events events;
    a.process (input, 512, events);
    // A block with no events moves nothing, so no restart may be asked.
    EXPECT_EQ (a.host.restartRequests, 0) << "nothing moved";

    Events toHigh;
    // Quality's plain 2.0 is the setting with more latency; the change arrives as an event inside
    // the block.
    toHigh.add (a.id ("Quality"), 2.0);
    a.process (input, 512, toHigh);
    EXPECT_EQ (a.host.restartRequests, 1);
    a.process (input, 512, events);
    // While a restart is pending, later blocks do not ask again.
    EXPECT_EQ (a.host.restartRequests, 1) << "asked once";
    a.plugin->stop_processing (a.plugin);
    a.plugin->deactivate (a.plugin);
    ASSERT_TRUE (a.plugin->activate (a.plugin, 48000, 1, 512));
    // The new latency is told through latency changed, once, as activate runs.
    EXPECT_EQ (a.host.latencyChanges, 1);
    const uint32_t high = a.latency->get (a.plugin);
    EXPECT_GT (high, 32u);

    // Back to Standard, and then High again only while the host renders offline.
    ASSERT_TRUE (a.plugin->start_processing (a.plugin));
    Events back;
    back.add (a.id ("Quality"), 1.0);
    // Quality back to 1.0 asks for a second restart. Render Quality 1.0 is what the offline
    // activation below takes the High latency from.
    back.add (a.id ("Render Quality"), 1.0);
    a.process (input, 512, back);
    EXPECT_EQ (a.host.restartRequests, 2);
    a.plugin->stop_processing (a.plugin);
    a.plugin->deactivate (a.plugin);
    // The render mode is set only while deactivated. Offline, activation must give the High
    // latency; back in realtime, Quality's 32 again.
    ASSERT_TRUE (render->set (a.plugin, Kestrune::Formats::Clap::renderOffline));
    ASSERT_TRUE (a.plugin->activate (a.plugin, 48000, 1, 512));
    EXPECT_EQ (a.latency->get (a.plugin), high) << "High while rendering";
    a.plugin->deactivate (a.plugin);
    ASSERT_TRUE (render->set (a.plugin, Kestrune::Formats::Clap::renderRealtime));
    ASSERT_TRUE (a.plugin->activate (a.plugin, 48000, 1, 512));
    EXPECT_EQ (a.latency->get (a.plugin), 32u) << "Standard again live";
    a.plugin->deactivate (a.plugin);
}

TEST_F (ClapHostTest, ProcessesExactlyWhatTheRendererComputes)
{
    const auto options = settingOptions();
    // Twelve fresh instances, one for each of three rates with blocks of 1, 7, 512 and 4096
    // samples; 9000 is a multiple of none of 7, 512 or 4096.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int block : { 1, 7, 512, 4096 })
        {
            Instance a;
            ASSERT_TRUE (a.ready());
            ASSERT_TRUE (a.plugin->activate (a.plugin, rate, 1, (uint32_t) block));
            // The latency is 32 samples at each of these rates, not a fixed time.
            EXPECT_EQ (a.latency->get (a.plugin), 32u);
            ASSERT_TRUE (a.plugin->start_processing (a.plugin));
            Events events;
            // Each of RenderReference's settings is sent as a value event converted with a.plain;
            // the renderer gets settingOptions() for the same run.
            for (const auto& s : settings)
                events.add (a.id (s.id), a.plain (s.id, s.value));
            const auto input = testSignal (rate, 9000);
            // The host's output and the renderer's, at the same rate and block size, must agree
            // within 1e-6 on every sample.
            EXPECT_LT (largestDifference (a.process (input, block, events), rendered (input, rate, block, options)), 1e-6f)
                << rate << " Hz in blocks of " << block;
            a.plugin->stop_processing (a.plugin);
            a.plugin->deactivate (a.plugin);
        }
}

// The state a CLAP host saves, made into a user preset file, renders as the plug-in played.
TEST_F (ClapHostTest, ItsSavedStateMadeIntoAUserPresetRendersAsItPlayed)
{
    Instance a;
    ASSERT_TRUE (a.ready());
    ASSERT_TRUE (a.plugin->activate (a.plugin, 48000, 1, 256));
    ASSERT_TRUE (a.plugin->start_processing (a.plugin));
    Events events;
    for (const auto& s : settings)
        events.add (a.id (s.id), a.plain (s.id, s.value));
    const auto input = testSignal (48000, 4096);
    const auto played = a.process (input, 256, events);

    // The saved bytes are searched for their VC2! chunk, which must hold one value per Morvane
    // parameter.
    const auto saved = a.save();
    const auto values = chunkValues (juce::MemoryBlock (saved.data(), saved.size()));
    ASSERT_EQ (values.size(), (size_t) Kestrune::MorvaneParameters::count);
    // The file gets the .xml suffix and is deleted when file goes out of scope.
    juce::TemporaryFile file (".xml");
    ASSERT_TRUE (file.getFile().replaceWithText (userPresetText (values)));
    // The renderer reads the preset file through --preset, and its output must match what the
    // instance played within 1e-6.
    EXPECT_LT (largestDifference (played, rendered (input, 48000, 256, { "--preset", file.getFile().getFullPathName() })), 1e-6f);
    a.plugin->stop_processing (a.plugin);
    a.plugin->deactivate (a.plugin);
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
            // Both changes carry sample time 300 inside one 512-sample block.
            change.add (a.id ("Pre Drive"), 4.0, 300);
            change.add (a.id ("Phase"), 1.0, 300);
            outputs[way] = a.process (input, 512, change);
        }
        else
        {
            // 300 + 724 = 1024: the same input, cut where the change falls.
            juce::AudioBuffer<float> first (2, 300), rest (2, 724);
            for (int c = 0; c < 2; ++c)
            {
                first.copyFrom (c, 0, input, c, 0, 300);
                rest.copyFrom (c, 0, input, c, 300, 724);
            }
            // The first 300 samples pass with no events; then the same changes come at time 0 of
            // the rest.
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
    // Exactly equal, not close: a change inside a block must act from the sample it names.
    EXPECT_EQ (largestDifference (outputs[0], outputs[1]), 0.0f);
    juce::AudioBuffer<float> untouched (input);
    // The changes must be audible, so the equality above cannot come from two untouched copies of
    // the input.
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
            // Configuration 1 is the mono one; choosing it before activation leaves the main input
            // with a single mono channel.
            const auto* select = static_cast<const clap_plugin_audio_ports_config_t*> (
                a.plugin->get_extension (a.plugin, CLAP_EXT_AUDIO_PORTS_CONFIG));
            ASSERT_NE (select, nullptr) << "no port configurations";
            ASSERT_EQ (select->count (a.plugin), 2u);
            clap_audio_ports_config_t monoConfig {};
            ASSERT_TRUE (select->get (a.plugin, 1, &monoConfig));
            EXPECT_EQ (monoConfig.main_input_channel_count, 1u);
            ASSERT_TRUE (select->select (a.plugin, 1));
            // The instance's own channel count must follow the configuration, so it hands the
            // plug-in one-channel buffers.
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
        // The same drive event and block size both ways, so only the channel count differs.
        results[mono] = a.process (mono == 1 ? monoInput : stereoInput, 256, events);
    }
    juce::AudioBuffer<float> stereoLeft (1, 4096);
    stereoLeft.copyFrom (0, 0, results[0], 0, 0, 4096);
    // The mono result must equal the stereo result's left channel exactly.
    EXPECT_EQ (largestDifference (results[1], stereoLeft), 0.0f);
}

TEST_F (ClapHostTest, StateRoundTripAndTheSameChunkAsTheOtherFormats)
{
    Instance a;
    ASSERT_TRUE (a.ready());
    // flushValues returns what the plug-in sent during that flush, which must be empty.
    EXPECT_TRUE (a.flushValues ({ { "HF Gain", 9.0 }, { "Phase", 1.0 }, { "Pre Gain", 70.0 } }).events.empty())
        << "the host's own values are not told back to it";
    const auto saved = a.save();

    Instance b;
    ASSERT_TRUE (b.ready());
    ASSERT_TRUE (b.load (saved));
    // Loading must ask the host at least once to rescan, so it rereads every value.
    EXPECT_GE (b.host.rescans, 1) << "the host is told to read the restored values";
    for (const char* name : hostOrder)
        EXPECT_EQ (b.value (name), a.value (name)) << name;
    EXPECT_DOUBLE_EQ (b.value ("Pre Gain"), 70.0);

    // What the plug-in changed on its own reaches the host as value events at the next flush.
    Events none;
    Sent told;
    // A flush with no incoming events; the output list must get a value event for what the load
    // changed.
    b.params->flush (b.plugin, &none.list, &told.list);
    std::map<clap_id, double> toldValues;
    // Only CLAP_EVENT_PARAM_VALUE events are kept, and a later one for the same id replaces the
    // earlier. An id never told reads 0 through operator[].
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
    ASSERT_EQ (values.size(), (size_t) Kestrune::MorvaneParameters::count);
    // HF Gain's plain 9.0 is stored normalised, as 0.8; Phase's 1.0 stays 1.0.
    EXPECT_NEAR (values.at ("HF Gain"), 0.8f, 1e-6f);
    EXPECT_NEAR (values.at ("Phase"), 1.0f, 1e-6f);

    // A damaged or oversized stream leaves the instance as it was.
    Instance c;
    ASSERT_TRUE (c.ready());
    // Whether this load succeeds is not checked; only that, with the oversized one below, it
    // leaves every value at its default.
    std::vector<char> damaged (saved.begin(), saved.begin() + (long) saved.size() / 2);
    c.load (damaged);
    // 3 << 20 is 3,145,728 bytes of 'x', and load must refuse it.
    std::vector<char> huge (3 << 20, 'x');
    EXPECT_FALSE (c.load (huge));
    // Each comparison builds a new Instance to read the default from.
    for (const char* name : hostOrder)
        EXPECT_EQ (c.value (name), Instance().value (name)) << name;
}

TEST_F (ClapHostTest, EditorOpensInTheHostsWindowAndClosesCleanly)
{
    Instance a;
    ASSERT_TRUE (a.ready());
    ASSERT_NE (a.gui, nullptr);
    ASSERT_NE (a.timer, nullptr);
    // Embedding in the host's window is supported; a floating editor is not.
    EXPECT_TRUE (a.gui->is_api_supported (a.plugin, nativeWindowApi, false));
    EXPECT_FALSE (a.gui->is_api_supported (a.plugin, nativeWindowApi, true));
    ASSERT_TRUE (a.gui->create (a.plugin, nativeWindowApi, false));
    // Creating the editor registers exactly one timer with the host.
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
    const auto parent = nativeWindow (window);
    ASSERT_TRUE (a.gui->set_parent (a.plugin, &parent));
    EXPECT_TRUE (a.gui->show (a.plugin));
    // Twenty timer ticks, each followed by a message pump, before hide.
    for (int i = 0; i < 20; ++i)
    {
        a.timer->on_timer (a.plugin, 1);
        pumpMessages();
    }
    EXPECT_TRUE (a.gui->hide (a.plugin));
    a.gui->destroy (a.plugin);

    // The size menu's choice scales the window the host gets: a new editor at "xxl" (200 %) asks
    // for twice the size.
#if JUCE_WINDOWS
    const auto userSettings = Kestrune::applicationDataFolder();
#else
    const auto userSettings = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory); // ~/.config
#endif
    const auto settings = userSettings.getChildFile ("Kestrune/settings.json");
    // The user's settings file is kept, so it can be rewritten or deleted afterwards and is left
    // as it was found.
    const bool hadSettings = settings.existsAsFile();
    const auto before = settings.loadFileAsString();
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    // Only gui_size is written; at 200 % create must report twice the size.
    ASSERT_TRUE (settings.replaceWithText ("{\"gui_size\": \"xxl\"}"));
    ASSERT_TRUE (a.gui->create (a.plugin, nativeWindowApi, false));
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

TEST_F (ClapHostTest, BypassComesBackWithTheSessionAndOlderStatesRestoreActive)
{
    // A CLAP host keeps no values of its own: a bypassed instance must come back bypassed.
    Instance a;
    ASSERT_TRUE (a.ready());
    // Bypass and Trim are set through the host, which keeps neither, so the state must carry both.
    a.flushValues ({ { "Bypass", 1.0 }, { "Trim", -6.0 } });
    ASSERT_EQ (a.value ("Bypass"), 1.0);
    const auto bypassedState = a.save();

    Instance b;
    ASSERT_TRUE (b.ready());
    ASSERT_TRUE (b.load (bypassedState));
    EXPECT_EQ (b.value ("Bypass"), 1.0);
    EXPECT_EQ (b.value ("Trim"), -6.0);

    // An active instance saves exactly the chunk every format shares, as earlier versions did;
    // such a state (or one from another format) restores active, whatever the instance was.
    a.flushValues ({ { "Bypass", 0.0 } });
    const auto activeState = a.save();
    // The active state must hold the shared chunk with all count values.
    EXPECT_EQ (chunkValues (juce::MemoryBlock (activeState.data(), activeState.size())).size(),
               (size_t) Kestrune::MorvaneParameters::count);
    // The bypassed state is longer by sizeof("CLAP bypass"): 11 characters and the terminating
    // null, so 12 bytes.
    EXPECT_EQ (activeState.size() + sizeof ("CLAP bypass"), bypassedState.size());
    // b was restored bypassed, and a state without the extra bytes must take it back to active.
    ASSERT_TRUE (b.load (activeState));
    EXPECT_EQ (b.value ("Bypass"), 0.0);
}

TEST_F (ClapHostTest, AStateThePlugInRefusesIsReportedAndChangesNothing)
{
    Instance a;
    ASSERT_TRUE (a.ready());
    a.flushValues ({ { "HF Gain", 6.0 }, { "Bypass", 1.0 } });
    const auto good = a.save();

    juce::MemoryBlock wrongRoot;
    // A well-formed JUCE binary XML block whose root is nope, so only the root tag is wrong.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("nope"), wrongRoot);
    // Seed 7 makes the 300 noise bytes the same on every run.
    juce::Random random (7);
    std::vector<char> noise (300);
    for (auto& byte : noise)
        byte = (char) random.nextInt (256);
    // Five streams the plug-in must refuse, from nothing at all to a valid block with the wrong
    // root.
    const std::vector<std::vector<char>> refused {
        {},                                                                      // empty
        noise,                                                                   // random bytes
        std::vector<char> (good.begin(), good.begin() + (long) good.size() / 2), // cut in half
        { '<', 'n', 'o', 'p', 'e', '/', '>' },                                   // text, no chunk
        std::vector<char> ((const char*) wrongRoot.getData(),
                           (const char*) wrongRoot.getData() + wrongRoot.getSize()), // another root
    };
    Instance b;
    ASSERT_TRUE (b.ready());
    for (const auto& bytes : refused)
    {
        EXPECT_FALSE (b.load (bytes)) << bytes.size() << " bytes";
        // After every refusal, each value must still equal a fresh instance's default.
        for (const char* name : hostOrder)
            EXPECT_EQ (b.value (name), Instance().value (name)) << name << " after " << bytes.size() << " bytes";
    }
    // The same instance still takes a good state, so the refusals left it usable.
    EXPECT_TRUE (b.load (good));
    EXPECT_EQ (b.value ("HF Gain"), 6.0);
}

TEST_F (ClapHostTest, ResetClearsAsDeactivatingAndActivatingDoes)
{
    const auto first = testSignal (48000, 6000);
    const auto second = testSignal (44100, 3000); // another signal after the reset
    // way 0 resets, way 1 deactivates and reactivates, and way 2 does neither. Each uses a fresh
    // instance with the same first signal and events.
    const auto run = [&] (int way) {
        Instance a;
        EXPECT_TRUE (a.ready());
        a.plugin->activate (a.plugin, 48000, 1, 512);
        a.plugin->start_processing (a.plugin);
        Events events, none;
        events.add (a.id ("Pre Drive"), 4.0);
        events.add (a.id ("Pre Gain"), 70.0);
        a.process (first, 512, events);
        if (way == 0)
            a.plugin->reset (a.plugin);
        else if (way == 1)
        {
            a.plugin->stop_processing (a.plugin);
            a.plugin->deactivate (a.plugin);
            a.plugin->activate (a.plugin, 48000, 1, 512);
            a.plugin->start_processing (a.plugin);
        }
        return a.process (second, 512, none);
    };
    const auto reset = run (0), reactivated = run (1), neither = run (2);
    EXPECT_EQ (largestDifference (reset, reactivated), 0.0f);
    // Without a reset the second output differs by more than 1e-3, so the reset has state to clear
    // and the equality above shows something.
    EXPECT_GT (largestDifference (neither, reactivated), 1e-3f) << "the state the reset clears is there to clear";
}

TEST_F (ClapHostTest, HostCallsOutsideTheContractAreRefusedOrGiveSilence)
{
    // What is no rate, or an absurd one.
    for (const double rate : { 0.0, -48000.0, 768001.0, (double) INFINITY, (double) NAN })
    {
        Instance a;
        ASSERT_TRUE (a.ready());
        // Zero, negative and non-finite rates are refused, as is anything above 768000 Hz; the
        // validator test below has 768000 itself accepted.
        EXPECT_FALSE (a.plugin->activate (a.plugin, rate, 1, 256)) << rate;
    }

    // A port configuration chosen while active: refused, as the CLAP headers require; the
    // stereo processing goes on.
    Instance a;
    ASSERT_TRUE (a.ready());
    const auto* configs =
        static_cast<const clap_plugin_audio_ports_config_t*> (a.plugin->get_extension (a.plugin, CLAP_EXT_AUDIO_PORTS_CONFIG));
    ASSERT_NE (configs, nullptr);
    ASSERT_TRUE (a.plugin->activate (a.plugin, 48000, 1, 256));
    a.plugin->start_processing (a.plugin);
    // Selecting a configuration while active must be refused, and the instance keeps its stereo
    // ports.
    EXPECT_FALSE (configs->select (a.plugin, 1));
    Events none;
    const auto input = testSignal (48000, 512);
    // After the refused select, stereo processing still gives more than silence.
    EXPECT_GT (largestDifference (a.process (input, 256, none), juce::AudioBuffer<float> (2, 512)), 0.01f);
    a.plugin->stop_processing (a.plugin);
    a.plugin->deactivate (a.plugin);
    // Once deactivated, the same select is accepted.
    EXPECT_TRUE (configs->select (a.plugin, 1));

    // A channel without a buffer: silence on the others, no crash.
    Instance b;
    ASSERT_TRUE (b.ready());
    ASSERT_TRUE (b.plugin->activate (b.plugin, 48000, 1, 256));
    b.plugin->start_processing (b.plugin);
    // The output starts at 1.0, so all zeros show the plug-in wrote silence; the input is a
    // constant 0.5 that would otherwise pass through.
    std::vector<float> in (256, 0.5f), out (256, 1.0f);
    const float* inputs[2] = { in.data(), nullptr };
    float* outputs[2] = { out.data(), nullptr };
    // Two channels each way, the second pointer null, no 64-bit data, no latency and no constant
    // mask.
    clap_audio_buffer_t inBuffer { const_cast<float**> (inputs), nullptr, 2, 0, 0 };
    clap_audio_buffer_t outBuffer { outputs, nullptr, 2, 0, 0 };
    clap_process_t p {};
    p.frames_count = 256;
    p.audio_inputs = &inBuffer;
    p.audio_outputs = &outBuffer;
    p.audio_inputs_count = p.audio_outputs_count = 1;
    // An empty event list in, and an output list whose events are not looked at.
    p.in_events = &none.list;
    Sent ignored;
    p.out_events = &ignored.list;
    EXPECT_EQ (b.plugin->process (b.plugin, &p), CLAP_PROCESS_CONTINUE);
    // Every sample of the channel that has a buffer must be 0.0.
    EXPECT_EQ (*std::max_element (out.begin(), out.end()), 0.0f);
    EXPECT_EQ (*std::min_element (out.begin(), out.end()), 0.0f);
}

// A session moves between machines: the state another build of the plug-in saved (on another
// system; scripts/test-windows.sh passes it in MORVANE_TEST_FOREIGN_STATE) restores to the values
// it was saved with, and this build's state of those values goes to MORVANE_TEST_STATE_OUT for
// the other to restore. Without them, both sides are instances of this build.
TEST_F (ClapHostTest, StateSavedByAnotherBuildRestoresTheSameValues)
{
    // Every value is set away from its default, bypass included.
    const std::pair<const char*, double> values[] = { { "Pre Gain", 63.5 }, { "Pre Drive", 3.25 }, { "HF Gain", -7.5 },
                                                      { "Trim", 4.75 },     { "HP Freq", 0.8 },    { "High pass", 1.0 },
                                                      { "Phase", 1.0 },     { "Bypass", 1.0 } };
    Instance saving;
    ASSERT_TRUE (saving.ready());
    // One flush per value, each a separate change from the host.
    for (const auto& [name, value] : values)
        saving.flushValues ({ { name, value } });
    const auto ours = saving.save();

    const auto foreignPath = juce::SystemStats::getEnvironmentVariable ("MORVANE_TEST_FOREIGN_STATE", {});
    juce::MemoryBlock foreign;
    // With no foreign file, the state comes from this build, so the round trip is still checked.
    if (foreignPath.isEmpty())
    {
        foreign.append (ours.data(), ours.size());
    }
    else
    {
        // loadFileAsData appends to the block, which is empty here.
        ASSERT_TRUE (juce::File (foreignPath).loadFileAsData (foreign)) << foreignPath; // appends
    }
    Instance restoring;
    ASSERT_TRUE (restoring.ready());
    ASSERT_TRUE (restoring.load (
        std::vector<char> ((const char*) foreign.getData(), (const char*) foreign.getData() + foreign.getSize())));
    // Each value must be within 1e-4 of what the saving build was given.
    for (const auto& [name, value] : values)
        EXPECT_NEAR (restoring.value (name), value, 1e-4) << name;
    // Byte for byte, this build's save after the restore equals its own save of the same values.
    EXPECT_EQ (restoring.save(), ours) << "restored, it saves what this build saves of the same values";

    const auto outPath = juce::SystemStats::getEnvironmentVariable ("MORVANE_TEST_STATE_OUT", {});
    if (outPath.isNotEmpty())
    {
        // Written for the other build to restore in its own run of this test.
        EXPECT_TRUE (juce::File (outPath).replaceWithData (ours.data(), ours.size())) << outPath;
    }
}

TEST_F (ClapHostTest, EveryRateAValidatorTriesActivatesAndProcessesFinitely)
{
    // The rates clap-validator's "process-varying-sample-rates" activates at, in its order.
    for (const double rate : { 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0, 768000.0, 1234.5678,
                               12345.678, 45678.901, 123456.78, 1000.0 })
    {
        Instance a;
        ASSERT_TRUE (a.ready());
        // Every rate in the list must be accepted, from 1000 Hz up to 768000 Hz, fractional ones
        // included.
        ASSERT_TRUE (a.plugin->activate (a.plugin, rate, 1, 256)) << rate;
        a.plugin->start_processing (a.plugin);
        Events none;
        // The test signal is made at 48000 Hz whatever the rate; only its samples matter here.
        const auto output = a.process (testSignal (48000, 1024), 256, none);
        // The first non-finite sample ends the test for that rate.
        for (int c = 0; c < output.getNumChannels(); ++c)
            for (int n = 0; n < output.getNumSamples(); ++n)
                ASSERT_TRUE (std::isfinite (output.getSample (c, n))) << rate;
        // Some signal must come through at every rate, not silence.
        EXPECT_GT (output.getMagnitude (0, output.getNumSamples()), 0.0f) << rate << ": the signal comes through";
    }
}
