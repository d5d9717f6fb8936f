/*
 * Checks how a new plug-in instance answers a host's setup. For each case, prepareAsHost returns
 * an empty string when it accepts, or a sentence naming the refused channel count, sample rate or
 * block size. On acceptance, the instance reports back exactly the channels, rate, block size and
 * precision it was given, and its engine holds the same rate. createPluginInstance stores the
 * wrapper type it is passed, or the undefined type when given none.
 */
#include "framework/base_processor/PluginInstance.h"

#include <gtest/gtest.h>

using namespace Kestrune;

// What a host may ask for, and what it is told when the plug-in refuses.
TEST (PluginInstance, PreparesAsAHostAsksOrSaysWhyNot)
{
    const struct
    {
        HostSetup setup;
        const char* refusal;
    } cases[] = {
        { { 1, 44100.0, 64, false }, "" },
        { { 2, 96000.0, 512, true }, "" },
        { { 3, 48000.0, 512, false }, "the plug-in does not accept 3 channels" },
        { { 0, 48000.0, 512, false }, "the plug-in does not accept 0 channels" },
        { { 2, 1234.5678, 512, false }, "" },
        { { 2, 768001.0, 512, false }, "the plug-in does not run at 768001 Hz" },
        { { 2, 0.0, 512, false }, "the plug-in does not run at 0 Hz" },
        { { 2, 48000.0, 0, false }, "a block must hold at least one sample" },
    };
    for (const auto& c : cases)
    {
        // A fresh instance per case, so each setup is tried on an instance no earlier case has
        // prepared.
        const auto plugin = createPluginInstance();
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (prepareAsHost (*plugin, c.setup), c.refusal)
            << c.setup.channels << " channels, " << c.setup.sampleRate << " Hz";
        // Only accepted setups are inspected; an odd rate such as 1234.5678 Hz must come back
        // unrounded.
        if (juce::String (c.refusal).isEmpty())
        {
            EXPECT_EQ (plugin->getTotalNumInputChannels(), c.setup.channels);
            EXPECT_EQ (plugin->getTotalNumOutputChannels(), c.setup.channels);
            EXPECT_EQ (plugin->getSampleRate(), c.setup.sampleRate);
            EXPECT_EQ (plugin->getBlockSize(), c.setup.maxBlockSize);
            EXPECT_EQ (plugin->isUsingDoublePrecision(), c.setup.doublePrecision);
            EXPECT_EQ (plugin->engine().preparedSampleRate(), c.setup.sampleRate) << "the engine was prepared";
        }
    }
}

TEST (PluginInstance, TellsTheInstanceWhichWrapperItRunsIn)
{
    EXPECT_EQ (createPluginInstance (juce::AudioProcessor::wrapperType_LV2)->wrapperType, juce::AudioProcessor::wrapperType_LV2);
    EXPECT_EQ (createPluginInstance()->wrapperType, juce::AudioProcessor::wrapperType_Undefined);
}
