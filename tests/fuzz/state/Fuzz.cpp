// Host state from a damaged project: setStateInformation must never crash, leak or misbehave,
// and a chunk it rejects must leave every parameter as it was. An accepted chunk must save and
// restore again to the same values.
#include "framework/base_processor/BaseProcessor.h"
#include "framework/base_processor/StateChunk.h"
#include "framework/base_processor/PluginInstance.h"
#include "tests/fuzz/ParameterValues.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
using Kestrune::Fuzzing::values;

bool accepted (const uint8_t* data, size_t size, const juce::String& rootType)
{
    const auto content = Kestrune::readStateChunk (data, (int) size, {}, 0);
    return content.has_value() && juce::String::fromUTF8 (content->rootTag.c_str()).equalsIgnoreCase (rootType);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Made once and never destroyed: JUCE's shutdown must not race the exit-time destruction
    // of its own statics.
    static auto* juceRuntime = new juce::ScopedJuceInitialiser_GUI();
    static auto* processor = Kestrune::createPluginInstance().release();
    juce::ignoreUnused (juceRuntime);
    auto& base = dynamic_cast<Kestrune::BaseProcessor&> (*processor);

    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    const auto before = values (*processor);
    for (float v : before)
        if (! std::isfinite (v))
            std::abort(); // a restored value that no parameter can hold
    const bool willAccept = accepted (data, size, base.parameterState.state.getType().toString());
    processor->setStateInformation (data, (int) size);
    if (! willAccept && values (*processor) != before)
        std::abort(); // a rejected chunk changed a parameter

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    const auto restoredBefore = values (*processor);
    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    if (values (*processor) != restoredBefore)
        std::abort(); // saving and restoring changed a value
    return 0;
}
