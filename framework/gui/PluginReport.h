#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Kestrune
{
class BaseProcessor;

/** The facts of the machine and host that the report names. */
struct HostFacts
{
    juce::String operatingSystem; // e.g. "Linux 6.1"
    juce::String cpuModel;
    juce::String cpuVendor;
    juce::String hostDescription; // "Unknown" when not recognised
};

/** What this machine and host are, from JUCE's system queries and host detection. */
HostFacts currentHostFacts();

/** The format name of a wrapper type: "VST3", "LV2", "Standalone", ...; empty for others. */
juce::String formatName (juce::AudioProcessor::WrapperType wrapper);

/** The "Plugin/DAW Info..." text: product, version, format, system, host and the values of the
    processor's last preparation (all 0 before the first). */
juce::String pluginReport (const BaseProcessor& processor, const HostFacts& facts);

} // namespace Kestrune
