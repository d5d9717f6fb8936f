#include "framework/presets/UserPresetStore.h"

#include "framework/files/AtomicFile.h"
#include "framework/files/UserFolders.h"

#include <algorithm>

namespace Kestrune
{
namespace
{
const juce::String extension (".xml");
} // namespace

UserPresetStore::UserPresetStore (juce::File folderToUse) : root (std::move (folderToUse)) {}

juce::File UserPresetStore::folderFor (const juce::String& productName, const juce::File& home, const char* xdgDataHome)
{
    // A relative path in the variable is no place of the user's: it is ignored, as desktop
    // programs ignore it.
    const juce::String variable (xdgDataHome != nullptr ? juce::String::fromUTF8 (xdgDataHome) : juce::String());
    const auto data = juce::File::isAbsolutePath (variable) ? juce::File (variable) : home.getChildFile (".local/share");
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

std::vector<UserPresetStore::Entry> UserPresetStore::list() const
{
    std::vector<Entry> entries;
    if (! root.isDirectory())
        return entries;
    for (const auto& item : juce::RangedDirectoryIterator (root, true, "*" + extension, juce::File::findFiles, juce::File::FollowSymlinks::no))
    {
        const auto file = item.getFile();
        if (file.isHidden() || file.getFileName().startsWithChar ('.'))
            continue;
        const auto relative = file.getParentDirectory().getRelativePathFrom (root);
        const auto group = file.getParentDirectory() == root ? juce::String() : relative.upToFirstOccurrenceOf ("/", false, false);
        entries.push_back ({ group, file.getFileNameWithoutExtension(), file });
        if ((int) entries.size() >= maxPresets)
            break;
    }
    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) {
        if (a.group != b.group)
            return a.group.isEmpty() || (! b.group.isEmpty() && a.group.compareIgnoreCase (b.group) < 0);
        const int byName = a.name.compareIgnoreCase (b.name);
        return byName != 0 ? byName < 0 : a.file.getFullPathName() < b.file.getFullPathName();
    });
    return entries;
}

juce::String UserPresetStore::problemWithName (const juce::String& name)
{
    if (name.trim().isEmpty())
        return "a name is needed";
    if (name.length() > maxNameLength)
        return "the name is longer than " + juce::String (maxNameLength) + " characters";
    if (name != name.trim())
        return "the name starts or ends with a space";
    if (name.startsWithChar ('.'))
        return "the name starts with a dot";
    for (auto c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return "the name holds a slash or a control character";
    return {};
}

juce::File UserPresetStore::fileFor (const juce::String& group, const juce::String& name) const
{
    const auto folder = group.isEmpty() ? root : root.getChildFile (group);
    return folder.getChildFile (name + extension);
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
        return juce::Result::fail ("cannot create the folder " + target.getParentDirectory().getFullPathName() + ": " + made.getErrorMessage());
    const auto bytes = text.toStdString();
    return replaceFileAtomically (target, bytes.data(), bytes.size());
}

juce::Result UserPresetStore::rename (const Entry& entry, const juce::String& newName) const
{
    if (const auto problem = problemWithName (newName); problem.isNotEmpty())
        return juce::Result::fail ("cannot rename the preset: " + problem);
    if (! isInside (entry.file) || ! entry.file.existsAsFile())
        return juce::Result::fail ("cannot rename " + entry.name + ": it is no longer there");
    const auto target = entry.file.getSiblingFile (newName + extension);
    if (target == entry.file)
        return juce::Result::ok();
    // A name differing only in case is the same file on a case-insensitive disk.
    if (target.exists() && ! target.getFullPathName().equalsIgnoreCase (entry.file.getFullPathName()))
        return juce::Result::fail ("cannot rename " + entry.name + ": a preset named " + newName + " is already there");
    if (! entry.file.moveFileTo (target))
        return juce::Result::fail ("cannot rename " + entry.file.getFullPathName() + " to " + target.getFileName());
    return juce::Result::ok();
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
