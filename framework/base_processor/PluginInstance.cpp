#include "framework/base_processor/PluginInstance.h"

// The product's factory, as JUCE's wrappers call it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace Kestrune
{
std::unique_ptr<BaseProcessor> createPluginInstance (juce::AudioProcessor::WrapperType format)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (format);
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    auto* base = dynamic_cast<BaseProcessor*> (created.get());
    if (base == nullptr)
        return {};
    created.release();
    return std::unique_ptr<BaseProcessor> (base);
}

bool setChannelLayout (juce::AudioProcessor& plugin, int channels)
{
    if (channels != 1 && channels != 2)
        return false;
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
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
    plugin.setRateAndBufferSizeDetails (setup.sampleRate, setup.maxBlockSize);
    plugin.prepareToPlay (setup.sampleRate, setup.maxBlockSize);
    return {};
}

} // namespace Kestrune
