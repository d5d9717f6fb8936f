#include "framework/presets/UserPresetStore.h"

#include "framework/files/AtomicFile.h"
#include "framework/files/UserFolders.h"

#include <algorithm>
#include <cstdio>

namespace Kestrune
{
namespace
{
const juce::String extension (".xml");
} // namespace

UserPresetStore::UserPresetStore (juce::File folderToUse) : root (std::move (folderToUse)) {}

juce::File UserPresetStore::folderFor (const juce::String& productName, const juce::File& home, const char* xdgDataHome)
{
    // Only an absolute path is a place of the user's: a relative one, or one starting with `~`
    // (which no shell expanded), is ignored, as desktop programs ignore it.
    const juce::String variable (xdgDataHome != nullptr ? juce::String::fromUTF8 (xdgDataHome) : juce::String());
    const auto data = variable.startsWithChar ('/') ? juce::File (variable) : home.getChildFile (".local/share");
    return data.getChildFile ("Kestrune").getChildFile (productName).getChildFile ("Presets");
}

juce::File UserPresetStore::folderFor (const juce::String& productName)
{
#if JUCE_WINDOWS
    // Windows keeps a user's data in the application data folder (%APPDATA%).
    return applicationDataFolder().getChildFile ("Kestrune").getChildFile (productName).getChildFile ("Presets");
#else
    return folderFor (productName, juce::File::getSpecialLocation (juce::File::userHomeDirectory), std::getenv ("XDG_DATA_HOME"));
#endif
}

namespace
{
/** Groups in case-insensitive order (the top first), each group's presets together, names in
    case-insensitive order: a strict order, so that groups differing only in case stay apart. */
bool comesBefore (const UserPresetStore::Entry& a, const UserPresetStore::Entry& b)
{
    if (a.group.isEmpty() != b.group.isEmpty())
        return a.group.isEmpty();
    if (const int order = a.group.compareIgnoreCase (b.group); order != 0)
        return order < 0;
    if (const int order = a.group.compare (b.group); order != 0)
        return order < 0;
    if (const int order = a.name.compareIgnoreCase (b.name); order != 0)
        return order < 0;
    return a.file.getFullPathName() < b.file.getFullPathName();
}
/** Moves a file to a name the caller made sure no other file has. JUCE's own move deletes
    whatever is at the new name first, which on a disk that ignores case is the file itself. */
bool moveWithoutReplacing (const juce::File& from, const juce::File& to)
{
#if JUCE_WINDOWS
    return from.moveFileTo (to); // compares names ignoring case, as the disk does, and deletes nothing
#else
    return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
#endif
}
} // namespace

UserPresetStore::Listing UserPresetStore::listing (int entriesToLookAt) const
{
    Listing result;
    auto& entries = result.entries;
    if (! root.isDirectory())
        return result;
    int looked = 0;
    for (const auto& item :
         juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
    {
        const auto file = item.getFile();
        const bool isPreset = ! item.isDirectory() && ! item.isHidden() && ! file.getFileName().startsWithChar ('.')
                              && file.hasFileExtension (extension);
        if (++looked > entriesToLookAt || (isPreset && (int) entries.size() >= maxPresets))
        {
            result.complete = false;
            break;
        }
        if (! isPreset)
            continue;
        // A file deeper down belongs to the group (the sub-folder of the top) it is in.
        const auto relative = file.getParentDirectory().getRelativePathFrom (root);
        const auto group = file.getParentDirectory() == root
                               ? juce::String()
                               : relative.upToFirstOccurrenceOf (juce::File::getSeparatorString(), false, false);
        entries.push_back ({ group, file.getFileNameWithoutExtension(), file });
    }
    std::sort (entries.begin(), entries.end(), comesBefore);
    return result;
}

juce::String UserPresetStore::problemWithName (const juce::String& name)
{
    if (name.trim().isEmpty())
        return "a name is needed";
    if ((int) name.getNumBytesAsUTF8() > maxNameBytes)
        return "the name is too long (at most " + juce::String (maxNameBytes) + " bytes: a letter outside ASCII takes 2 to 4)";
    if (name != name.trim())
        return "the name starts or ends with a space";
    if (name.startsWithChar ('.'))
        return "the name starts with a dot";
    if (name.endsWithChar ('.'))
        return "the name ends with a dot, which Windows drops";
    for (auto c : name)
    {
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return "the name holds a slash or a control character";
        if (juce::String ("<>:\"|?*").containsChar (c))
            return "the name holds a character Windows does not allow in a file name (< > : \" | ? *)";
    }
    // Windows keeps these for devices, with any extension: "NUL.txt" is the device too.
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd();
    static const juce::StringArray devices { "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                             "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                             "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };
    if (devices.contains (stem, true))
        return "the name is one Windows keeps for a device (" + stem.toUpperCase() + ")";
    return {};
}

juce::File UserPresetStore::childOf (const juce::File& folder, const juce::String& name)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + name);
}

juce::File UserPresetStore::fileFor (const juce::String& group, const juce::String& name) const
{
    return childOf (group.isEmpty() ? root : childOf (root, group), name + extension);
}

juce::File UserPresetStore::renamedFile (const juce::File& presetFile, const juce::String& newName)
{
    return childOf (presetFile.getParentDirectory(), newName + extension);
}

bool UserPresetStore::isInside (const juce::File& file) const
{
    return file.isAChildOf (root);
}

juce::Result UserPresetStore::save (const juce::String& group, const juce::String& name, const juce::String& text) const
{
    if (const auto problem = problemWithName (name); problem.isNotEmpty())
        return juce::Result::fail ("cannot save the preset: " + problem);
    if (group.isNotEmpty())
        if (const auto problem = problemWithName (group); problem.isNotEmpty())
            return juce::Result::fail ("cannot save the preset in that group: " + problem);

    const auto target = fileFor (group, name);
    if (const auto made = target.getParentDirectory().createDirectory(); made.failed())
        return juce::Result::fail ("cannot create the folder " + target.getParentDirectory().getFullPathName() + ": "
                                   + made.getErrorMessage());
    const auto bytes = text.toStdString();
    return replaceFileAtomically (target, bytes.data(), bytes.size());
}

juce::Result UserPresetStore::rename (const Entry& entry, const juce::String& newName) const
{
    if (const auto problem = problemWithName (newName); problem.isNotEmpty())
        return juce::Result::fail ("cannot rename the preset: " + problem);
    if (! isInside (entry.file) || ! entry.file.existsAsFile())
        return juce::Result::fail ("cannot rename " + entry.name + ": it is no longer there");
    const auto target = renamedFile (entry.file, newName);
    if (target.getFullPathName() == entry.file.getFullPathName()) // not File's ==, which ignores case on Windows
        return juce::Result::ok();
    // A name differing only in case is the same file on a case-insensitive disk, and may be
    // renamed to; on any other disk it is another preset, which a rename would delete.
    const bool sameFile = target.getFullPathName().equalsIgnoreCase (entry.file.getFullPathName())
                          && target.getFileIdentifier() == entry.file.getFileIdentifier();
    if (target.exists() && ! sameFile)
        return juce::Result::fail ("cannot rename " + entry.name + ": a preset named " + newName + " is already there");
    const auto failed = juce::Result::fail ("cannot rename " + entry.file.getFullPathName() + " to " + target.getFileName());
    if (! sameFile)
        return moveWithoutReplacing (entry.file, target) ? juce::Result::ok() : failed;
    // A change of case on such a disk goes by way of a third name: a move onto the same file is
    // no move there.
    const auto step = childOf (entry.file.getParentDirectory(), "." + newName + extension + ".renaming");
    if (! moveWithoutReplacing (entry.file, step))
        return failed;
    if (moveWithoutReplacing (step, target))
        return juce::Result::ok();
    moveWithoutReplacing (step, entry.file);
    return failed;
}

juce::Result UserPresetStore::remove (const Entry& entry) const
{
    if (! isInside (entry.file) || ! entry.file.existsAsFile())
        return juce::Result::fail ("cannot delete " + entry.name + ": it is no longer there");
    if (! entry.file.deleteFile())
        return juce::Result::fail ("cannot delete " + entry.file.getFullPathName());
    return juce::Result::ok();
}

} // namespace Kestrune
