#pragma once

// The plug-in's state chunk as every format carries it, read without loading a plug-in.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <map>

namespace ChunkValues
{
/** The parameter values a state chunk holds (normalised), found wherever it sits in `block`. */
inline std::map<juce::String, float> chunkValues (const juce::MemoryBlock& block)
{
    std::map<juce::String, float> values;
    const auto* bytes = static_cast<const char*> (block.getData());
    for (size_t i = 0; i + 4 <= block.getSize(); ++i)
        if (std::memcmp (bytes + i, "VC2!", 4) == 0)
        {
            if (auto xml = juce::AudioProcessor::getXmlFromBinary (bytes + i, (int) (block.getSize() - i)))
                for (auto* p : xml->getChildIterator())
                    values[p->getStringAttribute ("id")] = (float) p->getDoubleAttribute ("value");
            break;
        }
    return values;
}

/** The text of a user preset file holding these values (what the plug-in's own writer makes). */
inline juce::String userPresetText (const std::map<juce::String, float>& values)
{
    juce::XmlElement preset ("KestrunePreset");
    preset.setAttribute ("product", "Morvane");
    preset.setAttribute ("format", 1);
    for (const auto& [id, value] : values)
    {
        auto* entry = preset.createNewChildElement ("PARAM");
        entry->setAttribute ("id", id);
        entry->setAttribute ("value", juce::String (value, 9));
    }
    return preset.toString();
}

} // namespace ChunkValues
