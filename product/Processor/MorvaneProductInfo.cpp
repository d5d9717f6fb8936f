#include "framework/ProductInfo.h"

#include "product/Dsp/EngineLimits.h"
#include "product/Processor/MorvaneParameters.h"
#include "product/Processor/MorvaneProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Kestrune
{
namespace
{
BaseProcessor* createMorvane()
{
    return MorvaneProcessor::create().release();
}

/** JUCE's VST3 wrapper names its component class by two words of its own, then the maker's and
    the plug-in's codes. */
const char* vst3ComponentId()
{
    static const auto id =
        (juce::String ("ABCDEF019182FAEB") + juce::String::toHexString ((int) JucePlugin_ManufacturerCode).paddedLeft ('0', 8)
         + juce::String::toHexString ((int) JucePlugin_PluginCode).paddedLeft ('0', 8))
            .toUpperCase()
            .toStdString();
    return id.c_str();
}
} // namespace

// The values come from the build: JUCE's plug-in settings and the product's own options
// (MORVANE_* in the top-level CMakeLists.txt).
const ProductInfo& productInfo()
{
    static const ProductInfo info {
        createMorvane,
        maxEngineChannels,
        highestDesignRate,
        MorvaneParameters::autoLevel, // the parameters before Auto Level are version 3.0's
        JucePlugin_Name,
        JucePlugin_Desc,
        JucePlugin_Manufacturer,
        JucePlugin_ManufacturerWebsite,
        JucePlugin_VersionString,
        JucePlugin_VersionCode,
        MORVANE_BUILD_NUMBER,
        MORVANE_BUNDLE_ID,
        MORVANE_LV2_URI,
        MORVANE_MAINTAINER_EMAIL,
        MORVANE_LICENSE_URI,
        MORVANE_HOME_PAGE,
        MORVANE_UPDATE_PAGE,
        MORVANE_MANUAL_PREFIX,
        MORVANE_BUILD_TREE,
        MorvaneParameters::renderQuality + 1, // free-wheeling came with Quality and Render Quality
        vst3ComponentId(),
    };
    return info;
}

} // namespace Kestrune
