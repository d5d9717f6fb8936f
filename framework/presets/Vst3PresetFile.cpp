/*
 * Builds a ".vstpreset" image in memory: the header, then the two chunks' bytes back to back, then
 * the chunk list. The header's last field points past both chunks to the list, so it is the header
 * size plus every chunk's size. The list's entries give each chunk's offset, counting on from the
 * end of the header in the order the chunks were written.
 */
#include "framework/presets/Vst3PresetFile.h"

namespace Kestrune::Vst3PresetFile
{
namespace
{
constexpr int formatVersion = 1;
constexpr int classIdLength = 32;
// The tag, the version, the class id and the list offset: 4 + 4 + 32 + 8 = 48 bytes.
constexpr int headerSize = 4 + 4 + classIdLength + 8;

juce::String metaInfo (const juce::String& presetName, const juce::String& pluginName)
{
    juce::XmlElement info ("MetaInfo");
    const auto attribute = [&info] (const char* id, const juce::String& value) {
        auto* a = info.createNewChildElement ("Attr");
        a->setAttribute ("id", id);
        a->setAttribute ("value", value);
        a->setAttribute ("type", "string");
    };
    attribute ("MediaType", "VstPreset");
    attribute ("PlugInName", pluginName);
    attribute ("PlugInCategory", "Fx");
    attribute ("Name", presetName);
    return info.toString();
}
} // namespace

juce::MemoryBlock write (const juce::String& classId, const juce::MemoryBlock& componentState, const juce::String& presetName,
                         const juce::String& pluginName)
{
    jassert (classId.length() == classIdLength);
    const auto info = metaInfo (presetName, pluginName);
    const juce::MemoryBlock chunks[] = { componentState, juce::MemoryBlock (info.toRawUTF8(), info.getNumBytesAsUTF8()) };
    // The list pairs ids with chunks by index, so both arrays keep the same order.
    const char* chunkIds[] = { "Comp", "Info" };

    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (formatVersion);
    out.write (classId.toRawUTF8(), classIdLength);
    // With a 100-byte state and a 300-byte Info, the list starts at 48 + 100 + 300 = 448.
    int64_t listOffset = headerSize;
    for (const auto& chunk : chunks)
        listOffset += (int64_t) chunk.getSize();
    out.writeInt64 (listOffset);

    for (const auto& chunk : chunks)
        out.write (chunk.getData(), chunk.getSize());

    out.write ("List", 4);
    out.writeInt ((int) std::size (chunks));
    // The chunks follow the header directly: Comp at 48, then Info at 48 + 100 = 148 in that
    // example.
    int64_t offset = headerSize;
    for (size_t k = 0; k < std::size (chunks); ++k)
    {
        out.write (chunkIds[k], 4);
        out.writeInt64 (offset);
        out.writeInt64 ((int64_t) chunks[k].getSize());
        offset += (int64_t) chunks[k].getSize();
    }
    return out.getMemoryBlock();
}

} // namespace Kestrune::Vst3PresetFile
