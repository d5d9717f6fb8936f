#include "product/Processor/PluginEntry.h"

#include "framework/ProductInfo.h"
#include "framework/base_processor/BaseProcessor.h"

// The factory function JUCE's wrappers call to create an instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return Kestrune::productInfo().createProcessor();
}
