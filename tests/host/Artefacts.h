#pragma once

// The plug-ins and tools under test: those of this build, or, where the environment names them,
// installed copies (the package test points these at an unpacked .deb).
#include <juce_core/juce_core.h>

namespace Artefacts
{
inline juce::String chosen (const char* environmentName, const char* built)
{
    const auto named = juce::SystemStats::getEnvironmentVariable (environmentName, {});
    return named.isNotEmpty() ? named : juce::String (built);
}

#ifdef MORVANE_VST3_PATH // the hosts of JUCE's Linux build
/** The folder holding the VST3's binary (Morvane.vst3/Contents/x86_64-linux). */
inline juce::String vst3BinaryFolder()
{
    return chosen ("MORVANE_TEST_VST3_PATH", MORVANE_VST3_PATH);
}
/** The folder holding Morvane.lv2. */
inline juce::String lv2Folder()
{
    return chosen ("MORVANE_TEST_LV2_DIR", MORVANE_LV2_DIR);
}
#endif
inline juce::String clapFile()
{
    return chosen ("MORVANE_TEST_CLAP_PATH", MORVANE_CLAP_PATH);
}
inline juce::String renderer()
{
    return chosen ("MORVANE_TEST_RENDER_PATH", MORVANE_RENDER_PATH);
}
} // namespace Artefacts
