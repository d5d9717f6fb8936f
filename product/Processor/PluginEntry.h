#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Creates a complete Morvane instance; the caller owns it. The plug-in formats, the tools and
    the tests all start here. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
