#include "framework/gui/PluginReport.h"

#include "framework/gui/ProductInfo.h"
#include "framework/base_processor/BaseProcessor.h"

namespace Kestrune
{
HostFacts currentHostFacts()
{
    HostFacts facts;
    facts.operatingSystem = juce::SystemStats::getOperatingSystemName();
    facts.cpuModel = juce::SystemStats::getCpuModel();
    facts.cpuVendor = juce::SystemStats::getCpuVendor();
    const juce::PluginHostType host;
    facts.hostDescription = host.getHostDescription();
    if (facts.hostDescription.isEmpty())
        facts.hostDescription = "Unknown";
    return facts;
}

juce::String formatName (juce::AudioProcessor::WrapperType wrapper)
{
    switch (wrapper)
    {
        case juce::AudioProcessor::wrapperType_Undefined: return "Undefined";
        case juce::AudioProcessor::wrapperType_VST: return "VST";
        case juce::AudioProcessor::wrapperType_VST3: return "VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit: return "AU";
        case juce::AudioProcessor::wrapperType_AudioUnitv3: return "AUv3";
        case juce::AudioProcessor::wrapperType_AAX: return "AAX";
        case juce::AudioProcessor::wrapperType_Standalone: return "Standalone";
        case juce::AudioProcessor::wrapperType_Unity: return "Unity";
        case juce::AudioProcessor::wrapperType_LV2: return "LV2";
        default: return {};
    }
}

juce::String pluginReport (const BaseProcessor& processor, const HostFacts& facts)
{
    juce::String text;
    text << "Plugin: " << ProductInfo::name()
         << "\nVersion: " << ProductInfo::version() << " BUILD " << ProductInfo::buildNumber
         << "\nFormat: " << formatName (processor.wrapperType)
         << "\n\nOS: " << facts.operatingSystem << " (" << facts.cpuModel << " " << facts.cpuVendor << ")"
         << "\n\nHost: " << facts.hostDescription
         << "\n\nChannel Config: " << processor.preparedNumInputs.load() << "-" << processor.preparedNumOutputs.load()
         << "\nBlocksize: " << processor.preparedBlockSize.load() << " Samples"
         << "\nSamplerate: " << (juce::int64) processor.preparedSampleRate.load() << " Hz";
    return text;
}

} // namespace Kestrune
