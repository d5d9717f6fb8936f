#pragma once

#include "framework/base_processor/PluginInstance.h"
#include "tests/framework/example/ExampleProduct.h"

namespace Kestrune::Testing
{
/** An instance of the framework's example product as a host gets it from the factory. */
struct ExampleInstance
{
    std::unique_ptr<BaseProcessor> owner = createPluginInstance();
    Example::ExampleProcessor& processor = dynamic_cast<Example::ExampleProcessor&> (*owner);

    juce::RangedAudioParameter* parameter (const juce::String& id) { return processor.parameterState.getParameter (id); }
    void set (const juce::String& id, float value) { parameter (id)->setValueNotifyingHost (value); }
    juce::String text (const juce::String& id) { return parameter (id)->getCurrentValueAsText(); }
};

} // namespace Kestrune::Testing
