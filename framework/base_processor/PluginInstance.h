#pragma once

#include "framework/base_processor/BaseProcessor.h"

#include <memory>

namespace Kestrune
{
/** How a host sets an instance up before it plays: channels in and out (mono or stereo), the
    precision, the rate and the largest block. */
struct HostSetup
{
    int channels = 2;
    double sampleRate = 48000.0;
    int maxBlockSize = 512;
    bool doublePrecision = false;
};

/** The one way an instance is made as a host makes one: the product's factory function, told
    which wrapper it runs in. Every format, tool, test and the benchmark start here. */
std::unique_ptr<BaseProcessor>
createPluginInstance (juce::AudioProcessor::WrapperType format = juce::AudioProcessor::wrapperType_Undefined);

/** The same number of channels in and out (mono, stereo, ...), as hosts ask for them; false when
    the plug-in refuses. */
bool setChannelLayout (juce::AudioProcessor& plugin, int channels);

/** Sets an instance up as a host does (layout, precision, rate and block size) and prepares it.
    Empty on success, otherwise why it was refused, in a sentence a user can read. */
juce::String prepareAsHost (BaseProcessor& plugin, const HostSetup& setup);

} // namespace Kestrune
