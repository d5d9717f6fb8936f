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

    /** Every preset, the top's first, then each group's; names in case-insensitive order. At
        most `maxPresets` files are listed. */
    std::vector<Entry> list() const;

    /** Why a name cannot be a preset's or a group's (empty, too long, a path, hidden, control
        characters), or empty when it can. */
    static juce::String problemWithName (const juce::String& name);

    /** Saves the text as the named preset in a group ("" for the top), replacing a preset of the
        same name; fails with a message and leaves everything as it was. */
    juce::Result save (const juce::String& group, const juce::String& name, const juce::String& text) const;

    /** Renames a preset within its group; fails when the new name is taken. */
    juce::Result rename (const Entry& entry, const juce::String& newName) const;

    /** Deletes a preset's file. */
    juce::Result remove (const Entry& entry) const;

    /** The file a preset of that name in that group is kept in. */
    juce::File fileFor (const juce::String& group, const juce::String& name) const;

    static constexpr int maxPresets = 2000;
    static constexpr int maxNameLength = 100;

private:
    bool isInside (const juce::File& file) const;

    juce::File root;
};

} // namespace Kestrune
