// A user preset file that is damaged or hostile: loading it must never crash, leak or misbehave,
// a file it refuses must leave every parameter as it was, and every value it takes is one its
// parameter can hold. The file is read from disk, as the browser and the renderer read it.
#include "framework/base_processor/BaseProcessor.h"
#include "framework/base_processor/PluginInstance.h"
#include "tests/fuzz/ParameterValues.h"
#include "framework/presets/PresetFile.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
using Kestrune::Fuzzing::values;
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Made once and never destroyed: JUCE's shutdown must not race the exit-time destruction
    // of its own statics.
    static auto* juceRuntime = new juce::ScopedJuceInitialiser_GUI();
    static auto* processor = Kestrune::createPluginInstance().release();
    static auto* file = new juce::TemporaryFile (".xml");
    juce::ignoreUnused (juceRuntime);

    if (! file->getFile().replaceWithData (data, size))
        return 0;
    const auto before = values (*processor);
    const auto loaded = processor->loadUserPreset (file->getFile());
    const auto after = values (*processor);
    if (loaded.failed() && after != before)
        std::abort(); // a refused file changed a parameter
    if (loaded.failed() && loaded.getErrorMessage().isEmpty())
        std::abort(); // refused without a reason
    for (float v : after)
        if (! std::isfinite (v) || v < 0.0f || v > 1.0f)
            std::abort(); // a value no parameter can hold

    // What was taken saves and reads back to the same values.
    const auto text = processor->userPresetText().toStdString();
    const auto again = Kestrune::PresetFile::read (text.data(), text.size(), "Morvane", processor->parameterIdList());
    if (again.error.isNotEmpty() || again.values.size() != after.size())
        std::abort();
    for (const auto& [index, value] : again.values)
        if (value != after[(size_t) index])
            std::abort();
    return 0;
}
