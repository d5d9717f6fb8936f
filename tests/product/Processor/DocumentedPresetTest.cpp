/*
 * Loads the documented example user preset, found in the docs folder beside the resources, into a
 * fresh plug-in instance. The test checks that loading reports no error and that the High pass,
 * Pre Drive and HF Gain parameters take the values the example holds.
 */
#include "framework/base_processor/PluginInstance.h"

#include <gtest/gtest.h>

using namespace Kestrune;

// The example in the documentation is a preset the plug-in takes as it stands.
TEST (UserPreset, TheDocumentedExampleLoads)
{
    const auto example =
        juce::File (MORVANE_RESOURCES_DIR).getSiblingFile ("docs").getChildFile ("presets/Vocals/Warm Vocal.xml");
    auto processor = createPluginInstance();
    const auto loaded = processor->loadUserPreset (example);
    ASSERT_TRUE (loaded.wasOk()) << loaded.getErrorMessage();
    EXPECT_EQ (processor->parameterState.getParameter ("High pass")->getCurrentValueAsText(), "On");
    EXPECT_EQ (processor->parameterState.getParameter ("Pre Drive")->getValue(), 0.2f);
    EXPECT_EQ (processor->parameterState.getParameter ("HF Gain")->getValue(), 0.58f);
}
