#pragma once

#include "framework/presets/UserPresetStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Kestrune
{
class BaseProcessor;

/** The drop-down of presets; to a screen reader a combo box titled "Preset" whose value is the
    preset it shows (JUCE's own would take the shown name as its title). */
class PresetBox : public juce::ComboBox
{
public:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};

/** The bottom bar's preset browser: previous and next buttons around a drop-down of the factory
    presets and then the user's, by group; the A/B switch and a copy to the other slot. The list
    follows the loaded preset (also one the host chose, or a restored state's) and marks it with
    " *" once a value has changed. Its last items save the values as a user preset, rename the
    loaded user preset or delete it. */
class PresetBrowser : public juce::Component
{
public:
    explicit PresetBrowser (BaseProcessor& owner);
    ~PresetBrowser() override;

    void resized() override;

    /** Lists the presets again (after the user's folder changed), and has the copies hosts list
        (HostPresetCopies) brought in step with them, away from the message thread. */
    void refreshList();
    /** Shows what the processor holds now, and tells a problem with the hosts' copies once
        (`showMessage`); the editor calls it from its timer. */
    void refresh();

    /** Loads a list item (a factory preset's id is its number + 1), as one gesture a parameter. */
    void loadItem (int itemId);
    /** Loads the previous (-1) or next (+1) preset in the list's order, round the ends. */
    void step (int direction);

    juce::Result saveUserPreset (const juce::String& group, const juce::String& name);
    juce::Result renameLoaded (const juce::String& newName);
    juce::Result deleteLoaded();

    /** The text the drop-down shows. */
    juce::String shownText() const { return presetBox.getText(); }

    static constexpr int userItemBase = 1000;
    enum ActionItem
    {
        saveItem = 900,
        renameItem,
        deleteItem
    };

    /** How the browser asks and tells: a form of text fields (calls back with the answers, or with
        nothing when cancelled), and a message. The editor sets them. */
    std::function<void (const juce::String& title, const juce::StringArray& labels, std::function<void (juce::StringArray)>)>
        askForText;
    std::function<void (const juce::String& title, const juce::String& text)> showMessage;
    std::function<void (const juce::String& question, std::function<void (bool)>)> confirm;

    BaseProcessor& processor;
    UserPresetStore store;
    PresetBox presetBox;
    juce::TextButton previousButton { "<" }, nextButton { ">" }, slotAButton { "A" }, slotBButton { "B" }, copyButton;

private:
    void chosen (int itemId);
    void saveAsked (const juce::String& group, const juce::String& name);
    void chooseSlot (int slot);
    void report (const juce::Result& result);
    void tellCopyProblems();
    /** The list item of the loaded preset; 0 when none is, or its file is not listed. */
    int loadedItemId() const;
    std::vector<int> itemOrder() const;

    std::vector<UserPresetStore::Entry> userPresets;
    std::unique_ptr<juce::LookAndFeel> barLook;
};

} // namespace Kestrune
