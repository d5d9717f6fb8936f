#pragma once

#include <juce_core/juce_core.h>

namespace Kestrune::Vst3PresetFile
{
/** A VST3 preset file (".vstpreset"), as the VST3 SDK documents it: the header ("VST3", format
    version 1, the component's class id in 32 ASCII hexadecimal digits, the offset of the chunk
    list), the chunks' data, then the list ("List", a count, and for each chunk its four-letter id,
    offset and size); every number little-endian. It holds the component's state ("Comp", which
    a host hands to the plug-in's setState as it is) and the preset's description ("Info", the
    SDK's MetaInfo XML). */
juce::MemoryBlock write (const juce::String& classId, const juce::MemoryBlock& componentState, const juce::String& presetName,
                         const juce::String& pluginName);

inline constexpr const char* extension = ".vstpreset";

} // namespace Kestrune::Vst3PresetFile
