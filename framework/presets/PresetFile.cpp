#include "framework/presets/PresetFile.h"

#include "framework/base_processor/StateChunk.h"
#include "framework/base_processor/ValueText.h"
#include "framework/files/AtomicFile.h"

#include <cmath>
#include <cstdio>

namespace Kestrune::PresetFile
{
namespace
{
juce::String attribute (const StateContent& content, const char* name)
{
    for (const auto& [key, value] : content.rootAttributes)
        if (key == name)
            return juce::String::fromUTF8 (value.c_str());
    return {};
}

/** Nine significant digits give every float back exactly. */
juce::String exactText (float value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.9g", (double) value);
    return text;
}
} // namespace

juce::String write (const juce::String& productName, const Values& values)
{
    juce::XmlElement root (rootTag);
    root.setAttribute ("product", productName);
    root.setAttribute ("format", formatVersion);
    for (const auto& [id, value] : values)
    {
        auto* entry = root.createNewChildElement ("PARAM");
        entry->setAttribute ("id", id);
        entry->setAttribute ("value", exactText (value));
    }
    return root.toString();
}

Contents read (const void* data, size_t size, const juce::String& productName, const std::vector<std::string>& ids)
{
    if (size > (size_t) maxStateTextBytes)
        return { "too large to be a preset", {} };
    const auto content = readStateText (static_cast<const char*> (data), (int) size, ids, 0);
    if (! content.has_value())
        return { "damaged or not a preset file (it is not well-formed XML)", {} };
    if (content->rootTag != rootTag)
        return { "not a preset file", {} };
    const auto product = attribute (*content, "product");
    if (product != productName)
        return { "a preset of " + (product.isEmpty() ? juce::String ("another product") : product) + ", not of " + productName,
                 {} };
    const auto format = attribute (*content, "format");
    if (! format.containsOnly ("0123456789") || format.isEmpty() || format.getIntValue() < 1)
        return { "not a preset file (it has no format number)", {} };
    if (format.getIntValue() > formatVersion)
        return { "written by a newer version of " + productName + " (preset format " + format + ")", {} };

    Contents contents;
    for (const auto& entry : content->entries)
    {
        const auto known = std::find (ids.begin(), ids.end(), entry.id);
        if (known == ids.end() || ! entry.hasValue)
            continue;
        const auto number = readRestoredNumber (juce::String::fromUTF8 (entry.value.c_str()));
        if (! number.has_value() || ! std::isfinite (*number))
            continue;
        contents.values.emplace_back ((int) (known - ids.begin()), (float) juce::jlimit (0.0, 1.0, *number));
    }
    // A file that sets nothing would load as "nothing changed" without a word: its ids are
    // another product's, or misspelt.
    if (contents.values.empty())
        return { "it sets no parameter of " + productName + " (no entry has one of its ids and a number)", {} };
    return contents;
}

Contents readFile (const juce::File& file, const juce::String& productName, const std::vector<std::string>& ids)
{
    // Read as the settings file is: only a regular file of a preset's size, checked on the opened
    // file, so that a device (read to no end), a FIFO (waiting for a writer for ever) or a file
    // swapped in meanwhile never holds up the host.
    const auto name = file.getFullPathName();
    if (! file.exists())
        return { "cannot read " + name + ": no such file", {} };
    if (file.isDirectory())
        return { "cannot use " + name + ": it is a folder", {} };
    const auto bytes = readRegularFile (file, (size_t) maxStateTextBytes);
    if (! bytes.has_value())
        return { "cannot use " + name + ": not a regular file of at most " + juce::String (maxStateTextBytes / 1024)
                     + " KiB (a device, a FIFO, a larger file?) or not readable",
                 {} };
    auto contents = read (bytes->data(), bytes->size(), productName, ids);
    if (contents.error.isNotEmpty())
        contents.error = "cannot use " + name + ": " + contents.error;
    return contents;
}

} // namespace Kestrune::PresetFile
