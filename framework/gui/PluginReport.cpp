/*
 * Gathers and formats the facts shown in the plugin and host information text. currentHostFacts
 * collects the system name, CPU model and vendor, and host description. On Linux the system name
 * is built from os-release text and the kernel release through linuxSystemName. pluginReport joins
 * these facts with the product details and the processor's last prepared channel counts, block
 * size and sample rate.
 */
#include "framework/gui/PluginReport.h"

#include "framework/ProductInfo.h"
#include "framework/base_processor/BaseProcessor.h"

#if JUCE_LINUX
#include <sys/utsname.h>
#endif

namespace Kestrune
{
namespace
{
/** The value of KEY=value or KEY="value" in os-release text; empty when absent. */
juce::String osReleaseValue (const juce::StringArray& lines, const juce::String& key)
{
    for (const auto& line : lines)
        if (line.startsWith (key + "="))
            return line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted().trim();
    return {};
}

juce::String operatingSystemName()
{
#if JUCE_LINUX
    // The distribution names itself in os-release, a few hundred bytes; JUCE says just "Linux".
    juce::String osRelease;
    // The /etc file is tried first and the first one that opens is used. Only its first 4096
    // characters are kept.
    for (const auto* path : { "/etc/os-release", "/usr/lib/os-release" })
    {
        juce::FileInputStream in { juce::File (path) };
        if (in.openedOk())
        {
            osRelease = in.readString().substring (0, 4096);
            break;
        }
    }
    utsname system {};
    // If uname fails, an empty kernel release is passed, so only the distribution and "Linux"
    // remain.
    return linuxSystemName (osRelease, ::uname (&system) == 0 ? juce::String (system.release) : juce::String());
#else
    return juce::SystemStats::getOperatingSystemName();
#endif
}
} // namespace

juce::String linuxSystemName (const juce::String& osRelease, const juce::String& kernelRelease)
{
    juce::StringArray lines;
    lines.addLines (osRelease);
    auto distribution = osReleaseValue (lines, "PRETTY_NAME");
    if (distribution.isEmpty())
        distribution = (osReleaseValue (lines, "NAME") + " " + osReleaseValue (lines, "VERSION")).trim();
    const auto kernel = ("Linux " + kernelRelease).trim();
    // With no distribution text the result is just "Linux <release>", or "Linux" alone when the
    // release is empty too.
    return distribution.isEmpty() ? kernel : distribution + ", " + kernel;
}

HostFacts currentHostFacts()
{
    HostFacts facts;
    facts.operatingSystem = operatingSystemName();
    facts.cpuModel = juce::SystemStats::getCpuModel();
    facts.cpuVendor = juce::SystemStats::getCpuVendor();
    const juce::PluginHostType host;
    facts.hostDescription = host.getHostDescription();
    // An empty description from host detection is reported as Unknown.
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
        // Any other wrapper type gives an empty name.
        default: return {};
    }
}

juce::String pluginReport (const BaseProcessor& processor, const HostFacts& facts)
{
    juce::String text;
    text << "Plugin: " << productInfo().name << "\nVersion: " << productInfo().version << " BUILD " << productInfo().buildNumber
         << "\nFormat: " << formatName (processor.wrapperType) << "\n\nOS: " << facts.operatingSystem << " (" << facts.cpuModel
         << " " << facts.cpuVendor << ")"
         << "\n\nHost: " << facts.hostDescription << "\n\nChannel Config: " << processor.preparedNumInputs.load() << "-"
         << processor.preparedNumOutputs.load() << "\nBlocksize: " << processor.preparedBlockSize.load() << " Samples"
         << "\nSamplerate: " << (juce::int64) processor.preparedSampleRate.load() << " Hz";
    return text;
}

} // namespace Kestrune
