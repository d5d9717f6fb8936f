#include "framework/base_processor/PluginInstance.h"
#include "tests/framework/example/ExampleProduct.h"

#include <gtest/gtest.h>

using namespace Kestrune;

// The framework makes the product's instance through its factory and holds it to the product's
// own limits: the example takes one channel and rates up to 96 kHz.
TEST (PluginInstance, PreparesAsAHostAsksOrSaysWhyNot)
{
    const struct
    {
        HostSetup setup;
        const char* refusal;
    } cases[] = {
        { { 1, 44100.0, 64, false }, "" },
        { { 1, 96000.0, 512, true }, "" },
        { { 2, 48000.0, 512, false }, "the plug-in does not accept 2 channels" },
        { { 0, 48000.0, 512, false }, "the plug-in does not accept 0 channels" },
        { { 1, 1234.5678, 512, false }, "" },
        { { 1, 96001.0, 512, false }, "the plug-in does not run at 96001 Hz" },
        { { 1, 0.0, 512, false }, "the plug-in does not run at 0 Hz" },
        { { 1, 48000.0, 0, false }, "a block must hold at least one sample" },
    };
    for (const auto& c : cases)
    {
        const auto plugin = createPluginInstance();
        ASSERT_NE (dynamic_cast<Example::ExampleProcessor*> (plugin.get()), nullptr);
        EXPECT_EQ (prepareAsHost (*plugin, c.setup), c.refusal)
            << c.setup.channels << " channels, " << c.setup.sampleRate << " Hz";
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

// A host asking for a layout beyond the product's channels is refused by the processor itself,
// as JUCE's wrappers ask it.
TEST (PluginInstance, TheProcessorRefusesLayoutsBeyondTheProductsChannels)
{
    const auto plugin = createPluginInstance();
    EXPECT_TRUE (setChannelLayout (*plugin, 1));
    EXPECT_FALSE (setChannelLayout (*plugin, 2));
    EXPECT_FALSE (BaseProcessor::isSupportedSampleRate (192000.0));
    EXPECT_TRUE (BaseProcessor::isSupportedSampleRate (96000.0));
}
