#include "resources/EmbeddedResources.h"

#include <CommonBinaryData.h>
#include <PluginBinaryData.h>

namespace Kestrune::Resources
{
const char* find (Table table, const char* name, int& size)
{
    size = 0;
    if (name == nullptr)
        return nullptr;
    return table == Table::plugin ? PluginBinaryData::getNamedResource (name, size) : CommonBinaryData::getNamedResource (name, size);
}

juce::Image image (Table table, const char* name)
{
    int size = 0;
    const auto* data = find (table, name, size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

juce::Typeface::Ptr typeface (Table table, const char* name)
{
    int size = 0;
    const auto* data = find (table, name, size);
    return data != nullptr ? juce::Typeface::createSystemTypefaceFor (data, (size_t) size) : nullptr;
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
