// A user preset applied to the processor: values as gestures, and nothing at all from a bad file.
#include "framework/base_processor/PluginInstance.h"
#include "framework/presets/PresetFile.h"

#include <gtest/gtest.h>

using namespace Kestrune;

namespace
{
/** What a host hears of the processor's parameters. */
struct HostEar : juce::AudioProcessorListener
{
    // Only the index is recorded, in the order the changes arrive; the new value is ignored.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.push_back (index); }
    // Required by the listener interface, and unused here.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ("begin " + std::to_string (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ("end " + std::to_string (index));
    }

    // Indices in the order audioProcessorParameterChanged reported them, with repeats kept.
    std::vector<int> changed;
    // Gesture begins and ends only, as "begin N" and "end N", so they can be matched against
    // changed.
    std::vector<std::string> events;
};

std::vector<float> valuesOf (const juce::AudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}
} // namespace

TEST (UserPreset, SavedAndLoadedItGivesBackEveryValueAsOneGestureEach)
{
    auto source = createPluginInstance();
    auto& parameters = source->getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->setValueNotifyingHost (i % 2 == 0 ? 1.0f / 3.0f : 1.0f);
    juce::TemporaryFile file (".xml");
    ASSERT_TRUE (file.getFile().replaceWithText (source->userPresetText()));

    auto target = createPluginInstance();
    HostEar ear;
    // The listener sees only what loadUserPreset reports, not the setup above.
    target->addListener (&ear);
    ASSERT_TRUE (target->loadUserPreset (file.getFile()).wasOk());
    target->removeListener (&ear);
    EXPECT_EQ (valuesOf (*target), valuesOf (*source));

    // Each parameter that moved: begin, change, end, one at a time.
    std::vector<std::string> expected;
    // Each change becomes one begin and one end for the same index, in change order. That rules
    // out overlapping gestures and any gesture without a change.
    for (int index : ear.changed)
        expected.insert (expected.end(), { "begin " + std::to_string (index), "end " + std::to_string (index) });
    EXPECT_EQ (ear.events, expected);
    // Without this check, an empty changed list would make both vectors empty and the test pass
    // trivially.
    EXPECT_FALSE (ear.changed.empty());
}

TEST (UserPreset, AFileThatCannotBeUsedChangesNothing)
{
    auto processor = createPluginInstance();
    // Moving parameter 0 off its default makes the snapshot a value a failed load could visibly
    // disturb.
    processor->getParameters()[0]->setValueNotifyingHost (0.75f);
    const auto before = valuesOf (*processor);
    juce::TemporaryFile file (".xml");
    // The first text lacks its closing root tag; the second names another product.
    for (const char* text :
         { "<KestrunePreset product=\"Example\" format=\"1\"><PARAM id=\"Level\" value=\"0.1\"/>",
           "<KestrunePreset product=\"Other\" format=\"1\"><PARAM id=\"Level\" value=\"0.1\"/></KestrunePreset>" })
    {
        ASSERT_TRUE (file.getFile().replaceWithText (text));
        const auto loaded = processor->loadUserPreset (file.getFile());
        EXPECT_TRUE (loaded.failed());
        // The message starts with "cannot use ", the file's full path and ": ".
        EXPECT_TRUE (loaded.getErrorMessage().startsWith ("cannot use " + file.getFile().getFullPathName() + ": "))
            << loaded.getErrorMessage();
        EXPECT_EQ (valuesOf (*processor), before);
    }
}
