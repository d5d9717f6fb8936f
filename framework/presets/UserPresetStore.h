#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Kestrune
{
/** The user's presets of one product: one file each, `NAME.xml`, in
    `$XDG_DATA_HOME/Kestrune/PRODUCT/Presets` (`~/.local/share/...` without the variable; on
    Windows `%APPDATA%\Kestrune\PRODUCT\Presets`), in
    sub-folders that the browser shows as groups (one level; deeper files belong to the
    sub-folder they are in). Every write is atomic; nothing here touches a file it was not asked
    to. */
class UserPresetStore
{
public:
    struct Entry
    {
        juce::String group; // the sub-folder, empty at the top
        juce::String name;  // the file's name without ".xml"
        juce::File file;
    };

    explicit UserPresetStore (juce::File folderToUse);

    /** The store of a product, where the environment puts the user's data. */
    static juce::File folderFor (const juce::String& productName, const juce::File& home, const char* xdgDataHome);
    static juce::File folderFor (const juce::String& productName);

    const juce::File& folder() const noexcept { return root; }

    struct Listing
    {
        std::vector<Entry> entries;
        bool complete = true; // false: the folder held more than was listed
    };

    /** Every preset, the top's first, then each group's (groups and names in case-insensitive
        order, one run a group). At most `maxPresets` preset files are listed, and at most
        `entriesToLookAt` entries of the folder and its sub-folders looked at (other files, a
        sample library say, are passed over at the cost of a look each): a preset folder is no
        place for a large tree, and the list is made on the host's UI thread. */
    Listing listing (int entriesToLookAt = maxEntriesLooked) const;
    std::vector<Entry> list (int entriesToLookAt = maxEntriesLooked) const { return listing (entriesToLookAt).entries; }

    /** Why a name cannot be a preset's or a group's, or empty when it can. Refused on every system,
        so that a preset folder moves between systems: empty, more than `maxNameBytes` bytes of
        UTF-8, spaces or a dot at either end, a path, control characters, the characters Windows
        refuses (< > : " / \ | ? *) and the names it keeps for devices (CON, NUL, COM1...). */
    static juce::String problemWithName (const juce::String& name);

    /** Saves the text as the named preset in a group ("" for the top), replacing a preset of the
        same name; fails with a message and leaves everything as it was. */
    juce::Result save (const juce::String& group, const juce::String& name, const juce::String& text) const;

    /** Renames a preset within its group; fails when the new name is another file's (a change of
        case only is allowed where the disk holds both names as one file). */
    juce::Result rename (const Entry& entry, const juce::String& newName) const;

    /** Deletes a preset's file. */
    juce::Result remove (const Entry& entry) const;

    /** The file a preset of that name in that group is kept in. */
    juce::File fileFor (const juce::String& group, const juce::String& name) const;

    /** The file a preset's file becomes when the preset is renamed. */
    static juce::File renamedFile (const juce::File& presetFile, const juce::String& newName);

    static constexpr int maxPresets = 2000;
    static constexpr int maxEntriesLooked = 50000;
    /** A file name holds at most 255 bytes; ".xml" and a save's temporary name (".NAME.xml.XXXXXXXX")
        need 14 of them. */
    static constexpr int maxNameBytes = 240;

private:
    bool isInside (const juce::File& file) const;
    /** The file `name` in `folder`, the name taken as it is: a leading `~` is no home folder here. */
    static juce::File childOf (const juce::File& folder, const juce::String& name);

    juce::File root;
};

} // namespace Kestrune
