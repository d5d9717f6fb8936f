#pragma once

#include "framework/formats/clap/ClapPresets.h"

#include <juce_core/juce_core.h>

namespace Kestrune::Formats::Clap
{
/** The binary's preset discovery factory: one provider, which declares the factory presets
    (inside the plug-in, each loaded by its number as the load key) and the user preset store
    (a folder of ".xml" files, each a preset, its sub-folder its group, given as a feature). A
    file is described only once it reads as one of this product's presets. */
const clap_preset_discovery_factory_t& presetDiscoveryFactory();

/** The load key of a factory preset, and the preset a key names (-1 for none). */
juce::String factoryPresetKey (int index);
int factoryPresetOfKey (const char* key, int numPresets);

} // namespace Kestrune::Formats::Clap
