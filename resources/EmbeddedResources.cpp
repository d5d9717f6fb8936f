/*
 * Looks up embedded files by generated name in one of two tables and turns them into images or
 * typefaces; every function starts from find, which yields null and size 0 on a miss. Pictures
 * listed in the grain table are decoded once, grained, and stored in JUCE's image cache under a
 * name-derived key. All others go through the cache's ordinary lookup by data.
 */
#include "resources/EmbeddedResources.h"

#include "resources/PaintGrain.h"

#include <CommonBinaryData.h>
#include <PluginBinaryData.h>

namespace Kestrune::Resources
{
const char* find (Table table, const char* name, int& size)
{
    // Reset before any return, so a missed or null name leaves size 0.
    size = 0;
    if (name == nullptr)
        return nullptr;
    return table == Table::plugin ? PluginBinaryData::getNamedResource (name, size)
                                  : CommonBinaryData::getNamedResource (name, size);
}

juce::Image image (Table table, const char* name)
{
    int size = 0;
    const auto* data = find (table, name, size);
    if (data == nullptr)
        return {};
    // Grain is looked up only for the plugin table; common resources are decoded as stored.
    const auto* grain = table == Table::plugin ? grainOf (name) : nullptr;
    if (grain == nullptr)
        return juce::ImageCache::getFromMemory (data, size);

    // Kept in the image cache as the cache keeps a decoded file, under a key of its own.
    const auto key = (juce::String ("grained ") + name).hashCode64();
    auto picture = juce::ImageCache::getFromHashCode (key);
    if (! picture.isValid())
    {
        picture = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        // A failed decode is neither grained nor cached, so the invalid image is returned and the
        // next call tries again.
        if (picture.isValid())
        {
            addGrain (picture, grain->strength, grain->seed);
            juce::ImageCache::addImageToCache (picture, key);
        }
    }
    return picture;
}

juce::Typeface::Ptr typeface (Table table, const char* name)
{
    int size = 0;
    const auto* data = find (table, name, size);
    return data != nullptr ? juce::Typeface::createSystemTypefaceFor (data, (size_t) size) : nullptr;
}

juce::Typeface::Ptr outlineTypeface (Table table, const char* name)
{
    int size = 0;
    const auto* data = find (table, name, size);
    if (data == nullptr)
        return nullptr;
    // false: the stream reads the embedded bytes in place instead of copying them.
    juce::MemoryInputStream stream (data, (size_t) size, false);
    return new juce::CustomTypeface (stream);
}

std::vector<const char*> pluginNames()
{
    return { PluginBinaryData::namedResourceList, PluginBinaryData::namedResourceList + PluginBinaryData::namedResourceListSize };
}

std::vector<const char*> commonNames()
{
    return { CommonBinaryData::namedResourceList, CommonBinaryData::namedResourceList + CommonBinaryData::namedResourceListSize };
}

} // namespace Kestrune::Resources
