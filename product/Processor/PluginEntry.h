#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Creates a complete Morvane instance for JUCE's wrappers (VST3, Standalone, AU); the caller
    owns it. Everything else makes one through the framework's createPluginInstance. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
