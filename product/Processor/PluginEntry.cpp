#include "product/Processor/PluginEntry.h"

#include "product/Processor/MorvaneProcessor.h"

// The factory function every plug-in format wrapper calls to create an instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return Kestrune::MorvaneProcessor::create().release();
}
