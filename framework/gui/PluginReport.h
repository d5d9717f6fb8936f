#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Kestrune
{
class BaseProcessor;

/** The facts of the machine and host that the report names. */
struct HostFacts
{
    juce::String operatingSystem; // e.g. "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64"
    juce::String cpuModel;
    juce::String cpuVendor;
    juce::String hostDescription; // "Unknown" when not recognised
};

/** What this machine and host are, from JUCE's system queries and host detection. */
HostFacts currentHostFacts();

/** A Linux system's name and version: the distribution's PRETTY_NAME from os-release text (or its
    NAME and VERSION), then the kernel release, e.g. "Debian GNU/Linux 12 (bookworm), Linux
    6.1.0-18-amd64"; "Linux" and the kernel release when the text names nothing. */
juce::String linuxSystemName (const juce::String& osRelease, const juce::String& kernelRelease);

/** The format name of a wrapper type: "VST3", "LV2", "Standalone", ...; empty for others. */
juce::String formatName (juce::AudioProcessor::WrapperType wrapper);

/** The "Plugin/DAW Info..." text: product, version, format, system, host and the values of the
    processor's last preparation (all 0 before the first). */
juce::String pluginReport (const BaseProcessor& processor, const HostFacts& facts);

} // namespace Kestrune
