/*
 * Makes and prepares plug-in instances the way a host does. createPluginInstance brackets the
 * product's factory with the wrapper type. prepareAsHost checks channels, sample rate and block
 * size and returns a readable reason before prepareToPlay is ever reached. It then sets precision,
 * rate and block size, in that order, and only then prepares.
 */
#include "framework/base_processor/PluginInstance.h"

#include "framework/ProductInfo.h"

namespace Kestrune
{
std::unique_ptr<BaseProcessor> createPluginInstance (juce::AudioProcessor::WrapperType format)
{
    // JUCE processors take their wrapper type from this process-wide setting while they are
    // constructed. Resetting it afterwards keeps an instance made later from inheriting the
    // format.
    juce::AudioProcessor::setTypeOfNextNewPlugin (format);
    std::unique_ptr<BaseProcessor> created (productInfo().createProcessor());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return created;
}

bool setChannelLayout (juce::AudioProcessor& plugin, int channels)
{
    if (channels < 1 || channels > productInfo().maxChannels)
        return false;
    // One channel gives mono and two give stereo; both buses use the same set, so the input and
    // output counts always match.
    const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return plugin.setBusesLayout (layout);
}

juce::String prepareAsHost (BaseProcessor& plugin, const HostSetup& setup)
{
    if (! setChannelLayout (plugin, setup.channels))
        return "the plug-in does not accept " + juce::String (setup.channels) + " channels";
    if (! BaseProcessor::isSupportedSampleRate (setup.sampleRate))
        return "the plug-in does not run at " + juce::String (setup.sampleRate) + " Hz";
    if (setup.maxBlockSize < 1)
        return "a block must hold at least one sample";
    plugin.setProcessingPrecision (setup.doublePrecision ? juce::AudioProcessor::doublePrecision
                                                         : juce::AudioProcessor::singlePrecision);
    // Set before prepareToPlay, so the processor's own rate and block size already hold these
    // values while it prepares.
    plugin.setRateAndBufferSizeDetails (setup.sampleRate, setup.maxBlockSize);
    plugin.prepareToPlay (setup.sampleRate, setup.maxBlockSize);
    return {};
}

} // namespace Kestrune
