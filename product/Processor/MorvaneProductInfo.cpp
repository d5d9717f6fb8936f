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
    };
    return info;
}

} // namespace Kestrune
