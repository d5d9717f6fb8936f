#include "framework/presets/HostPresetCopies.h"

#include "framework/ProductInfo.h"
#include "framework/base_processor/BaseProcessor.h"
#include "framework/formats/lv2/Lv2Ports.h"
#include "framework/formats/lv2/Lv2PresetText.h"
#include "framework/presets/Vst3PresetFile.h"

namespace Kestrune::HostPresetCopies
{
namespace
{
constexpr int maxStemLength = 48;

/** A Turtle file's name for a preset: its letters and digits, and a digest of its group and name
    that keeps names apart which read alike once the rest is gone. */
juce::String turtleFileName (const juce::String& group, const juce::String& name)
{
    const auto full = group.isEmpty() ? name : group + "/" + name;
    juce::String stem;
    for (auto c : full)
        if (stem.length() < maxStemLength)
            stem << (c < 128 && juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c)
                                                                              : juce::String ("_"));
    return stem + "-" + juce::String::toHexString (full.hashCode64()).paddedLeft ('0', 16) + ".ttl";
}

juce::String labelOf (const UserPresetStore::Entry& entry)
{
    return entry.group.isEmpty() ? entry.name : entry.group + " / " + entry.name;
}

juce::MemoryBlock bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

struct Preset
{
    UserPresetStore::Entry entry;
    std::vector<float> values; // normalised, in parameter order
};

std::vector<DerivedFiles::File> lv2Files (const std::vector<Preset>& presets, const BaseProcessor& processor)
{
    std::vector<DerivedFiles::File> files;
    if (presets.empty())
        return files;
    juce::String manifest (Formats::Lv2::presetPrefixes);
    manifest << "# Made by " << productInfo().name
             << " from the user's presets; it writes this bundle anew when they change.\n\n";
    for (const auto& preset : presets)
    {
        const auto file = turtleFileName (preset.entry.group, preset.entry.name);
        std::vector<float> controlValues;
        for (size_t i = 0; i < preset.values.size(); ++i)
            controlValues.push_back (processor.controlRange ((int) i).plain (preset.values[i]));
        const auto label = labelOf (preset.entry);
        files.emplace_back (
            file, bytesOf (Formats::Lv2::presetPrefixes + Formats::Lv2::presetTurtle ("<>", label, processor, controlValues)));
        manifest << "<" << file << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << Formats::Lv2::pluginUri()
                 << "> ;\n    rdfs:label " << Formats::Lv2::turtleString (label) << " ;\n    rdfs:seeAlso <" << file << "> .\n\n";
    }
    files.emplace_back ("manifest.ttl", bytesOf (manifest)); // last: it names the others
    return files;
}

std::vector<DerivedFiles::File> vst3Files (const std::vector<Preset>& presets, const BaseProcessor& processor)
{
    std::vector<DerivedFiles::File> files;
    const char* classId = productInfo().vst3ComponentId;
    if (classId == nullptr)
        return files;
    for (const auto& [entry, values] : presets)
    {
        // A name the store would refuse (a file put there by hand) is no file name on every system.
        if (UserPresetStore::problemWithName (entry.name).isNotEmpty()
            || (entry.group.isNotEmpty() && UserPresetStore::problemWithName (entry.group).isNotEmpty()))
            continue;
        const auto path = (entry.group.isEmpty() ? juce::String() : entry.group + "/") + entry.name + Vst3PresetFile::extension;
        files.emplace_back (path,
                            Vst3PresetFile::write (classId, processor.stateChunkOf (values), entry.name, productInfo().name));
    }
    return files;
}

/** `~/` at the start of a path is the home folder, as LV2 hosts read LV2_PATH. */
juce::File pathIn (const juce::String& text, const juce::File& home)
{
    if (text.startsWith ("~/"))
        return home.getChildFile (text.substring (2));
    return juce::File::isAbsolutePath (text) ? juce::File (text) : juce::File();
}
} // namespace

Folders foldersFor (const juce::String& vendor, const juce::String& product, const juce::File& home, const char* lv2Path)
{
    auto lv2Folder = home.getChildFile (".lv2");
    if (lv2Path != nullptr)
        for (const auto& entry : juce::StringArray::fromTokens (juce::String::fromUTF8 (lv2Path), ":", ""))
            if (const auto folder = pathIn (entry.trim(), home); folder != juce::File() && folder.isAChildOf (home))
            {
                lv2Folder = folder;
                break;
            }
    return { lv2Folder.getChildFile (product + "-user-presets.lv2"),
             home.getChildFile (".vst3").getChildFile ("presets").getChildFile (vendor).getChildFile (product) };
}

Folders folders()
{
    const auto& product = productInfo();
#if JUCE_WINDOWS
    // Where the VST3 documentation puts a user's presets: %USERPROFILE%\Documents\VST3 Presets.
    const auto profile = juce::SystemStats::getEnvironmentVariable ("USERPROFILE", {});
    const auto home = juce::File::isAbsolutePath (profile) ? juce::File (profile)
                                                           : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return { {},
             home.getChildFile ("Documents")
                 .getChildFile ("VST3 Presets")
                 .getChildFile (product.manufacturer)
                 .getChildFile (product.name) };
#else
    return foldersFor (product.manufacturer, product.name, juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                       std::getenv ("LV2_PATH"));
#endif
}

Outcome update (const UserPresetStore& store, const BaseProcessor& processor, const Folders& where)
{
    Outcome outcome;
    std::vector<Preset> presets;
    for (const auto& entry : store.list())
    {
        auto read = processor.userPresetValues (entry.file);
        if (read.error.isNotEmpty())
            outcome.unreadable.add (read.error);
        else
            presets.push_back ({ entry, std::move (read.values) });
    }
    if (where.lv2Bundle != juce::File())
        outcome.lv2 = DerivedFiles (where.lv2Bundle, true).update (lv2Files (presets, processor));
    if (where.vst3Presets != juce::File())
        outcome.vst3 = DerivedFiles (where.vst3Presets, false).update (vst3Files (presets, processor));
    return outcome;
}

} // namespace Kestrune::HostPresetCopies
