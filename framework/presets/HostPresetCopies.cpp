/*
 * Turns the user preset store into files hosts can list, and hands them to DerivedFiles to bring
 * two folders in step. `update` lists the store, drops entries with control characters or no file
 * behind them, and reads each remaining preset's normalised values through the processor. The
 * presets then become LV2 Turtle files plus a manifest, and VST3 preset files. Each copy carries
 * `markOfCopies()`, and both folders get the same owner (the store's path and that mark).
 * `foldersFor` picks the folders from HOME and LV2_PATH, and `Outcome::problems` turns the results
 * into messages. `keepGoing` is checked between store entries and passed on to each folder's
 * update.
 */
#include "framework/presets/HostPresetCopies.h"

#include "framework/ProductInfo.h"
#include "framework/base_processor/BaseProcessor.h"
#include "framework/formats/lv2/Lv2Ports.h"
#include "framework/formats/lv2/Lv2PresetText.h"
#include "framework/presets/Vst3PresetFile.h"

#include <juce_cryptography/juce_cryptography.h>

namespace Kestrune::HostPresetCopies
{
namespace
{
// Caps only the readable stem of a Turtle file name; the digest after it keeps names apart however
// the stem is cut.
constexpr int maxStemLength = 48;

/** A Turtle file's name for a preset: its letters and digits, for a person reading the folder,
    and the SHA-256 digest of its group and name, which no two presets share. */
juce::String turtleFileName (const juce::String& group, const juce::String& name)
{
    // Group "Leads" and name "Höhe 1" give "Leads/Höhe 1", which becomes the stem "Leads_H_he_1":
    // the slash, the space and the non-ASCII letter each turn into "_".
    const auto full = group.isEmpty() ? name : group + "/" + name;
    juce::String stem;
    // Characters past the 48th are not in the stem, but they are still part of the digest.
    for (auto c : full)
        if (stem.length() < maxStemLength)
            stem << (c < 128 && juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c)
                                                                              : juce::String ("_"));
    // The digest is taken over the full UTF-8 text, so two presets whose stems fold to the same
    // text still get different names.
    return stem + "-" + juce::SHA256 (full.toUTF8()).toHexString() + ".ttl";
}

juce::String labelOf (const UserPresetStore::Entry& entry)
{
    return entry.group.isEmpty() ? entry.name : entry.group + " / " + entry.name;
}

juce::MemoryBlock bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

/** Whether a name holds a control character: a line break in a label, a name no folder shows. */
bool hasControlCharacter (const juce::String& text)
{
    // Only ASCII control characters (below space, and DEL) count.
    for (auto c : text)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

/** A preset a copy can be made of: its file is found again by the name as read (a file name
    that is no UTF-8, Latin-1 say, is not), and its name and group hold nothing a copy cannot
    carry. */
bool isFaithful (const UserPresetStore::Entry& entry)
{
    // A file whose name did not read back as UTF-8 is not found under the name as read, so it
    // fails `existsAsFile` and the entry is skipped.
    return ! hasControlCharacter (entry.name) && ! hasControlCharacter (entry.group) && entry.file.existsAsFile();
}

struct Preset
{
    UserPresetStore::Entry entry;
    std::vector<float> values; // normalised, in parameter order
};

std::vector<DerivedFiles::File> lv2Files (const std::vector<Preset>& presets, const BaseProcessor& processor)
{
    std::vector<DerivedFiles::File> files;
    // No presets give an empty list, with no manifest either.
    if (presets.empty())
        return files;
    // The mark goes after the prefixes in the manifest and in each preset file.
    const auto mark = "# " + markOfCopies() + "; it writes this bundle anew when they change.\n\n";
    juce::String manifest (Formats::Lv2::presetPrefixes);
    manifest << mark;
    for (const auto& preset : presets)
    {
        const auto file = turtleFileName (preset.entry.group, preset.entry.name);
        std::vector<float> controlValues;
        // LV2 control ports take plain values, so each normalised value is mapped through its
        // parameter's control range, by index.
        for (size_t i = 0; i < preset.values.size(); ++i)
            controlValues.push_back (processor.controlRange ((int) i).plain (preset.values[i]));
        const auto label = labelOf (preset.entry);
        // "<>" makes each file's preset the file itself.
        files.emplace_back (file, bytesOf (Formats::Lv2::presetPrefixes + mark
                                           + Formats::Lv2::presetTurtle ("<>", label, processor, controlValues)));
        // The manifest repeats each preset's label and points to its file, so a host can list
        // presets without opening every file.
        manifest << "<" << file << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << Formats::Lv2::pluginUri()
                 << "> ;\n    rdfs:label " << Formats::Lv2::turtleString (label) << " ;\n    rdfs:seeAlso <" << file << "> .\n\n";
    }
    files.emplace_back ("manifest.ttl", bytesOf (manifest)); // last: it names the others
    return files;
}

std::vector<DerivedFiles::File> vst3Files (const std::vector<Preset>& presets, const Maker& maker)
{
    std::vector<DerivedFiles::File> files;
    const char* classId = productInfo().vst3ComponentId;
    // Without a VST3 component id no VST3 copies are made at all.
    if (classId == nullptr)
        return files;
    for (const auto& [entry, values] : presets)
    {
        // A name the store would refuse (a file put there by hand) is no file name on every system.
        if (UserPresetStore::problemWithName (entry.name).isNotEmpty()
            || (entry.group.isNotEmpty() && UserPresetStore::problemWithName (entry.group).isNotEmpty()))
            continue;
        // A path relative to the folder, with the group as a subfolder: "Leads/Bright.vstpreset".
        const auto path = (entry.group.isEmpty() ? juce::String() : entry.group + "/") + entry.name + Vst3PresetFile::extension;
        // The chunk is built from this preset's values over the state tree copied into the Maker.
        files.emplace_back (path, Vst3PresetFile::write (classId, maker.processor.stateChunkOf (values, maker.state), entry.name,
                                                         productInfo().name));
    }
    return files;
}

/** `~/` at the start of a path is the home folder, as LV2 hosts read LV2_PATH. */
juce::File pathIn (const juce::String& text, const juce::File& home)
{
    if (text.startsWith ("~/"))
        return home.getChildFile (text.substring (2));
    // A relative entry gives juce::File(), which the caller skips.
    return juce::File::isAbsolutePath (text) ? juce::File (text) : juce::File();
}

/** What to tell of one folder's update, or nothing. */
juce::String problemIn (const juce::File& folder, const DerivedFiles::Outcome& outcome)
{
    // Copies from another store are reported in place of any failures.
    if (outcome.otherSource.isNotEmpty())
        return folder.getFullPathName() + " holds copies made from the presets in " + outcome.otherSource
               + ", which are left as they are; delete that folder to have copies made from these";
    // Only the first failure is named: three failures read "first (and 2 more)".
    if (! outcome.failures.isEmpty())
        return folder.getFullPathName() + ": " + outcome.failures[0]
               + (outcome.failures.size() > 1 ? " (and " + juce::String (outcome.failures.size() - 1) + " more)"
                                              : juce::String());
    return {};
}
} // namespace

juce::String markOfCopies()
{
    return "Made by " + juce::String (productInfo().name) + " from the user's presets";
}

Folders foldersFor (const juce::String& vendor, const juce::String& product, const char* homeVariable, const char* lv2Path)
{
    const auto homeText = homeVariable != nullptr ? juce::String::fromUTF8 (homeVariable) : juce::String();
    // An empty, relative or "~"-prefixed HOME gives no folders and a message instead.
    if (! juce::File::isAbsolutePath (homeText) || homeText.startsWithChar ('~'))
        return { {},
                 {},
                 "no copies for hosts' preset lists: HOME "
                     + (homeText.isEmpty() ? juce::String ("is not set") : "is not a folder's full path (" + homeText + ")") };
    const juce::File home (homeText);
    auto lv2Folder = home.getChildFile (".lv2");
    // The first LV2_PATH entry inside the home folder wins. With "/usr/lib/lv2:~/my-lv2" the
    // bundle goes to HOME/my-lv2, and with no entry inside home it goes to ~/.lv2.
    if (lv2Path != nullptr)
        for (const auto& entry : juce::StringArray::fromTokens (juce::String::fromUTF8 (lv2Path), ":", ""))
            if (const auto folder = pathIn (entry.trim(), home); folder != juce::File() && folder.isAChildOf (home))
            {
                lv2Folder = folder;
                break;
            }
    return { lv2Folder.getChildFile (product + "-user-presets.lv2"),
             home.getChildFile (".vst3").getChildFile ("presets").getChildFile (vendor).getChildFile (product),
             {} };
}

Folders folders()
{
    const auto& product = productInfo();
#if JUCE_WINDOWS
    // Where the VST3 documentation puts a user's presets: %USERPROFILE%\Documents\VST3 Presets.
    const auto profile = juce::SystemStats::getEnvironmentVariable ("USERPROFILE", {});
    // If USERPROFILE is not an absolute path, JUCE's home directory is used.
    const auto home = juce::File::isAbsolutePath (profile) ? juce::File (profile)
                                                           : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return { {},
             home.getChildFile ("Documents")
                 .getChildFile ("VST3 Presets")
                 .getChildFile (product.manufacturer)
                 .getChildFile (product.name),
             {} };
#else
    return foldersFor (product.manufacturer, product.name, std::getenv ("HOME"), std::getenv ("LV2_PATH"));
#endif
}

// The state tree is copied here, on the message thread, so that `update` can read it from another
// thread.
Maker::Maker (const BaseProcessor& owner) : processor (owner), state (owner.parameterState.state.createCopy()) {}

juce::StringArray Outcome::problems (const Folders& where) const
{
    juce::StringArray told;
    // The reason no folders were found comes first, then the LV2 folder's message, then the VST3
    // one's.
    if (where.problem.isNotEmpty())
        told.add (where.problem);
    for (const auto& [folder, outcome] : { std::pair { where.lv2Bundle, &lv2 }, std::pair { where.vst3Presets, &vst3 } })
        if (const auto problem = problemIn (folder, *outcome); problem.isNotEmpty())
            told.add (problem);
    return told;
}

Outcome update (const UserPresetStore& store, const Maker& maker, const Folders& where, const std::function<bool()>& keepGoing)
{
    Outcome outcome;
    const auto listing = store.listing();
    std::vector<Preset> presets;
    for (const auto& entry : listing.entries)
    {
        // Stopping while reading the store returns before either folder is touched.
        if (! keepGoing())
            return outcome;
        // Skipped entries are not listed as unreadable.
        if (! isFaithful (entry))
            continue;
        auto read = maker.processor.userPresetValues (entry.file);
        // Read errors are collected in `unreadable`, which `problems()` does not report.
        if (read.error.isNotEmpty())
            outcome.unreadable.add (read.error);
        else
            presets.push_back ({ entry, std::move (read.values) });
    }
    const DerivedFiles::Owner owner { store.folder().getFullPathName(), markOfCopies() };
    if (where.lv2Bundle != juce::File())
        outcome.lv2 =
            DerivedFiles (where.lv2Bundle, true, owner).update (lv2Files (presets, maker.processor), listing.complete, keepGoing);
    if (where.vst3Presets != juce::File())
        outcome.vst3 =
            DerivedFiles (where.vst3Presets, false, owner).update (vst3Files (presets, maker), listing.complete, keepGoing);
    return outcome;
}

} // namespace Kestrune::HostPresetCopies
