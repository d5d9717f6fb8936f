// Loads the built VST3 and LV2 the way a DAW does and checks what a host sees and hears.
#include "tests/host/HostSupport.h"
#include "tests/host/RenderReference.h"
#include "tests/support/HostVisibleParameters.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <map>

using namespace HostSupport;
using namespace RenderReference;
using Kestrune::Testing::hostVisibleParameters;
using Kestrune::Testing::numHostVisibleParameters;

namespace
{
struct HostedPlugin : ::testing::TestWithParam<const char*>
{
    juce::String format = GetParam();
};
} // namespace

TEST_P (HostedPlugin, ContractAsTheHostSeesIt)
{
    auto plugin = loadPlugin (format, 48000, 512);
    ASSERT_NE (plugin, nullptr) << "the built " << format << " could not be loaded";
    EXPECT_EQ (plugin->getName(), "Morvane");

    const auto& parameters = plugin->getParameters();
    for (const auto& e : hostVisibleParameters)
        ASSERT_NE (parameterNamed (*plugin, e.id), nullptr) << format << " " << e.id;

    if (format == "VST3")
    {
        // The wrapper adds its bypass and, for the program list, a program-change parameter.
        EXPECT_EQ (parameters.size(), numHostVisibleParameters + 2);
        for (int i = 0; i < numHostVisibleParameters; ++i)
        {
            EXPECT_EQ (parameters[i]->getName (100), hostVisibleParameters[i].id) << "host position " << i;
            EXPECT_EQ (parameters[i]->getCurrentValueAsText(), hostVisibleParameters[i].defaultText)
                << hostVisibleParameters[i].id;
        }
        ASSERT_NE (plugin->getBypassParameter(), nullptr);
        EXPECT_GE (parameters.indexOf (plugin->getBypassParameter()), numHostVisibleParameters)
            << "the wrapper's bypass comes after ours";
    }
    else
    {
        // One control port a parameter, in the units of our texts, and the host-bypass port,
        // which JUCE's host shows as its bypass: in port order, so the parameters added since
        // version 3.0 follow the bypass (the latency port between is no parameter). JUCE writes
        // its own texts.
        EXPECT_EQ (parameters.size(), numHostVisibleParameters + 1);
        for (const auto& expected : hostVisibleParameters)
        {
            const int position = (int) (expected.lv2Port - 4) - (expected.lv2Port > Kestrune::Testing::lv2LatencyPort ? 1 : 0);
            EXPECT_EQ (parameters[position]->getName (100), expected.id) << "host position " << position;
            EXPECT_EQ (parameters[position]->getCurrentValueAsText(), expected.juceLv2DefaultText) << expected.id;
        }
        ASSERT_NE (plugin->getBypassParameter(), nullptr);
        EXPECT_EQ (parameters.indexOf (plugin->getBypassParameter()), (int) Kestrune::Testing::lv2BypassPort - 4);
    }

    plugin->prepareToPlay (48000, 512);
    // The latency is a constant: the VST3 reports it from the start, before its message thread
    // has run; LV2 from its first audio processing.
    if (format == "VST3")
    {
        EXPECT_EQ (plugin->getLatencySamples(), 32) << "right after prepareToPlay";
    }
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    process (*plugin, silence, 512);
    EXPECT_TRUE (settle ([&] { return plugin->getLatencySamples() == 32; }))
        << format << " reports " << plugin->getLatencySamples();

    EXPECT_EQ (plugin->getNumPrograms(), 6);
    juce::StringArray names { "Default", "Subtle Scream", "Scary Sweet", "Dull Noise", "Killing Spree", "Tiny Monster" };
    juce::StringArray listed;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        listed.add (plugin->getProgramName (i));
    if (format == "LV2")
    {
        // JUCE's LV2 host lists the bundle's presets in its own order.
        listed.sort (false);
        names.sort (false);
    }
    EXPECT_EQ (listed, names) << format;
    plugin->releaseResources();
}

TEST_P (HostedPlugin, ProgramChangeAndStateRestore)
{
    auto plugin = loadPlugin (format, 48000, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000, 256);
    auto silence = juce::AudioBuffer<float> (2, 256);
    silence.clear();
    process (*plugin, silence, 256);

    int killingSpree = -1;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        if (plugin->getProgramName (i) == "Killing Spree")
            killingSpree = i;
    ASSERT_GE (killingSpree, 0);
    plugin->setCurrentProgram (killingSpree);
    settle ([] { return false; });

    // What the plug-in makes of it: a fresh preparation clears the audio state, and the preset's
    // values arrive with the next block and glide there, as in the renderer.
    plugin->releaseResources();
    plugin->prepareToPlay (48000, 256);
    const auto input = testSignal (48000, 4096);
    EXPECT_LT (largestDifference (process (*plugin, input, 256), rendered (input, 48000, 256, { "--preset", "Killing Spree" })),
               1e-6f)
        << format;

    parameterNamed (*plugin, "HF Gain")->setValueNotifyingHost (0.8f);
    parameterNamed (*plugin, "Phase")->setValueNotifyingHost (1.0f);
    process (*plugin, silence, 256);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    // A fresh instance restored from that state holds the preset with the two changes.
    auto fresh = loadPlugin (format, 48000, 256);
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    // An LV2 plug-in reports parameter values to its host from its audio processing.
    fresh->prepareToPlay (48000, 256);
    process (*fresh, silence, 256);
    const Setting expected[] = { { "Power", 1 },     { "Phase", 1 },      { "High pass", 0 }, { "Pre Gain", 1 },
                                 { "Pre Drive", 0 }, { "HP Freq", 0.5f }, { "Trim", 0 },      { "HF Gain", 0.8f } };
    const auto restored = [&] {
        for (const auto& e : expected)
            if (std::abs (parameterNamed (*fresh, e.id)->getValue() - e.value) > 1e-6f)
                return false;
        return true;
    };
    EXPECT_TRUE (settle (restored));
    for (const auto& e : expected)
        EXPECT_NEAR (parameterNamed (*fresh, e.id)->getValue(), e.value, 1e-6) << format << " " << e.id;
}

// As pluginval restores a state: every automatable parameter set to a raw value (between a
// switch's positions too) by the host, the state read, then each parameter changed and the state
// set again: the host reads back what it read before saving. JUCE's LV2 hosting (pluginval's)
// hands a value to the plug-in's port only when it runs a block, and saves the ports: a value
// set since the last block is in no state it saves, whatever the plug-in (any LV2 plug-in) does,
// and the restore brings back the value the last block ran with.
TEST_P (HostedPlugin, ARestoredStateBringsBackTheValuesTheHostRead)
{
    auto plugin = loadPlugin (format, 48000, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000, 256);
    juce::AudioBuffer<float> silence (2, 256);
    silence.clear();
    std::vector<juce::AudioProcessorParameter*> parameters;
    for (auto* parameter : plugin->getParameters())
        if (parameter->isAutomatable() && parameter != plugin->getBypassParameter())
            parameters.push_back (parameter);

    juce::Random random (0x1);
    std::map<juce::AudioProcessorParameter*, float> ranWith;
    for (const bool audioRuns : { true, false })
    {
        for (auto* parameter : parameters)
            parameter->setValue (random.nextFloat());
        if (audioRuns)
        {
            process (*plugin, silence, 256);
            for (auto* parameter : parameters)
                ranWith[parameter] = parameter->getValue();
        }
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        for (auto* parameter : parameters)
        {
            const auto read = parameter->getValue();
            parameter->setValue (random.nextFloat());
            plugin->setStateInformation (state.getData(), (int) state.getSize());
            const bool hostSavesWhatRan = format == "LV2" && ! audioRuns;
            EXPECT_NEAR (parameter->getValue(), hostSavesWhatRan ? ranWith[parameter] : read, 0.1f)
                << format << " " << parameter->getName (64) << (audioRuns ? " after audio ran" : " with no audio between");
        }
    }
}

// What a host saves holds the same values as a user preset file: made into one, it renders
// (through morvane-render --preset FILE) exactly as the hosted plug-in plays.
TEST_P (HostedPlugin, AHostsStateAndAUserPresetHoldTheSameValues)
{
    auto plugin = loadPlugin (format, 48000, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000, 256);
    for (const auto& s : settings)
        parameterNamed (*plugin, s.id)->setValueNotifyingHost (s.value);
    const auto input = testSignal (48000, 4096);
    const auto hosted = process (*plugin, input, 256);

    // What the host saves: the plug-in's chunk (VST3), or the control ports' values (LV2, whose
    // chunk the lilv host test reads).
    auto values = ownValues (*plugin);
    if (format == "LV2")
        for (const auto& e : hostVisibleParameters)
            values[e.id] = parameterNamed (*plugin, e.id)->getValue();
    ASSERT_EQ (values.size(), (size_t) numHostVisibleParameters) << format;
    juce::TemporaryFile file (".xml");
    ASSERT_TRUE (file.getFile().replaceWithText (userPresetText (values)));
    EXPECT_LT (largestDifference (hosted, rendered (input, 48000, 256, { "--preset", file.getFile().getFullPathName() })), 1e-6f)
        << format;
}

TEST_P (HostedPlugin, ProcessesExactlyWhatTheRendererComputes)
{
    // One instance through every rate and block size, as a host changing its settings would.
    auto plugin = loadPlugin (format, 44100, 512);
    ASSERT_NE (plugin, nullptr);
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int block : { 1, 7, 512, 4096 })
        {
            const auto input = testSignal (rate, 9000);
            plugin->setRateAndBufferSizeDetails (rate, block);
            plugin->prepareToPlay (rate, block);
            // After the preparation: JUCE's LV2 host makes a new instance for a new rate and
            // passes it only the values its ports held when the last block ran.
            for (const auto& s : settings)
                parameterNamed (*plugin, s.id)->setValueNotifyingHost (s.value);
            const auto hosted = process (*plugin, input, block);
            const auto expected = rendered (input, rate, block, settingOptions());
            EXPECT_LT (largestDifference (hosted, expected), 1e-6f) << format << " at " << rate << " Hz in blocks of " << block;
            plugin->releaseResources();
        }
}

// A VST3 host may set the plug-in up at any rate (the LV2 and CLAP refuse what they do not
// take): far above the highest it supports, the output stays finite.
TEST (HostedVst3, StaysFiniteAtAnyRateAHostSetsUp)
{
    auto plugin = loadPlugin ("VST3", 48000, 256);
    ASSERT_NE (plugin, nullptr);
    parameterNamed (*plugin, "Pre Gain")->setValueNotifyingHost (1.0f);
    parameterNamed (*plugin, "Pre Drive")->setValueNotifyingHost (1.0f);
    const auto input = testSignal (48000, 2048);
    for (const double rate : { 1.0e6, 1.0e80, 1.0e90, 1.0e100, 1.0e300, 1.7e308 })
    {
        plugin->setRateAndBufferSizeDetails (rate, 256);
        plugin->prepareToPlay (rate, 256);
        const auto output = process (*plugin, input, 256);
        for (int c = 0; c < output.getNumChannels(); ++c)
            for (int n = 0; n < output.getNumSamples(); ++n)
                ASSERT_TRUE (std::isfinite (output.getSample (c, n))) << rate << " Hz, sample " << n;
        EXPECT_GT (output.getMagnitude (0, output.getNumSamples()), 0.0f) << rate << " Hz: still processing";
        plugin->releaseResources();
    }
}

TEST_P (HostedPlugin, WrapperBypassIsTheLatencyMatchedDryPath)
{
    auto plugin = loadPlugin (format, 48000, 128);
    ASSERT_NE (plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();
    if (bypass == nullptr)
        GTEST_SKIP() << format << " adds no bypass parameter of its own";
    plugin->prepareToPlay (48000, 128);
    bypass->setValueNotifyingHost (1.0f);
    const auto input = testSignal (48000, 1280);
    const auto output = process (*plugin, input, 128);
    for (int n = 32; n < input.getNumSamples(); ++n)
        ASSERT_EQ (output.getSample (0, n), input.getSample (0, n - 32)) << format << " sample " << n;
}

TEST_P (HostedPlugin, EditorOpensAndCloses)
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
        GTEST_SKIP() << "no X display: run the tests through scripts/with-display.sh";
    auto plugin = loadPlugin (format, 48000, 512);
    ASSERT_NE (plugin, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    pumpMessages();
    EXPECT_EQ (editor->getWidth(), 1158);
    EXPECT_EQ (editor->getHeight(), 266);
    if (format == juce::String ("VST3"))
    {
        // The host's display scale (IPlugViewContentScaleSupport): the editor grows by it.
        for (const float scale : { 2.0f, 1.5f, 1.0f })
        {
            editor->setScaleFactor (scale);
            pumpMessages();
            EXPECT_NEAR (editor->getWidth(), 1158 * scale, 1.0) << scale;
            EXPECT_NEAR (editor->getHeight(), 266 * scale, 1.0) << scale;
        }
    }
    editor.reset();
    pumpMessages();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::Values ("VST3", "LV2"));
