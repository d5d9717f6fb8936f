/*
 * Implements the preset bar: previous and next buttons around a combo box, A and B slot buttons,
 * and a copy button. All of them act on the processor's presetSession and a UserPresetStore.
 * refreshList rebuilds the box's items: factory presets, then user presets under group headings,
 * then the save, rename and delete actions. It ends by calling refresh, which sets the shown text,
 * enabled items and slot states. A chosen item goes through chosen, either to loadItem or to the
 * editor-supplied askForText and confirm callbacks. Their answers return later through a
 * SafePointer, and failures are shown through showMessage when it is set.
 */
#include "framework/gui/PresetBrowser.h"

#include "framework/gui/BarLook.h"
#include "framework/gui/KeyboardControl.h"

#include "framework/base_processor/BaseProcessor.h"
#include "framework/ProductInfo.h"
#include "resources/EmbeddedResources.h"

#include <algorithm>

namespace Kestrune
{
namespace
{
// Pixel widths of the row's parts, which resized lays out from left to right.
constexpr int buttonWidth = 20, gap = 2, boxWidth = 120, slotWidth = 20, copyWidth = 64;
} // namespace

namespace
{
/** The preset the box shows, read-only: choosing goes through the box's list. */
class ShownPreset : public juce::AccessibilityTextValueInterface
{
public:
    explicit ShownPreset (const juce::ComboBox& b) : box (b) {}
    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override
    {
        // Reads the placeholder text when the box shows nothing.
        return box.getText().isNotEmpty() ? box.getText() : box.getTextWhenNothingSelected();
    }
    void setValueAsString (const juce::String&) override {}

private:
    const juce::ComboBox& box;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> PresetBox::createAccessibilityHandler()
{
    // A screen reader's press opens the box's list, which is the only way to choose a preset.
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::comboBox,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this] { showPopup(); }),
        juce::AccessibilityHandler::Interfaces { std::make_unique<ShownPreset> (*this) });
}

PresetBrowser::PresetBrowser (BaseProcessor& owner)
    : processor (owner), store (UserPresetStore::folderFor (productInfo().name)), barLook (makeBarLook())
{
    setLookAndFeel (barLook.get());
    presetBox.setTextWhenNothingSelected ("No preset Selected");
    presetBox.onChange = [this] { chosen (presetBox.getSelectedId()); };
    previousButton.onClick = [this] { step (-1); };
    nextButton.onClick = [this] { step (1); };
    slotAButton.onClick = [this] { chooseSlot (0); };
    slotBButton.onClick = [this] { chooseSlot (1); };
    copyButton.onClick = [this] { processor.presetSession.copyToOtherSlot(); };
    // The slot buttons don't toggle on click. Their state is set only by refresh, from the
    // session's active slot.
    for (auto* button : { &slotAButton, &slotBButton })
        button->setClickingTogglesState (false);
    // What a screen reader calls them; the copy button's own text says where it copies.
    const std::pair<juce::Component*, const char*> titles[] = { { &previousButton, "Previous preset" },
                                                                { &presetBox, "Preset" },
                                                                { &nextButton, "Next preset" },
                                                                { &slotAButton, "Settings A" },
                                                                { &slotBButton, "Settings B" } };
    for (const auto& [control, title] : titles)
        control->setTitle (title);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &previousButton, &presetBox, &nextButton, &slotAButton,
                                                                        &slotBButton, &copyButton })
    {
        addAndMakeVisible (c);
        // Controls are added and made reachable by keyboard in this left-to-right order.
        KeyboardControl::takeFocus (*c);
    }
    refreshList();
}

PresetBrowser::~PresetBrowser()
{
    // Detaches the look before the barLook member is destroyed, so the component no longer refers
    // to it.
    setLookAndFeel (nullptr);
}

void PresetBrowser::resized()
{
    auto area = getLocalBounds();
    previousButton.setBounds (area.removeFromLeft (buttonWidth));
    area.removeFromLeft (gap);
    presetBox.setBounds (area.removeFromLeft (boxWidth));
    area.removeFromLeft (gap);
    nextButton.setBounds (area.removeFromLeft (buttonWidth));
    // This wider gap separates the preset controls from the slot buttons. The full row needs
    // 20+2+120+2+20+8+20+20+2+64 = 278 px.
    area.removeFromLeft (4 * gap);
    slotAButton.setBounds (area.removeFromLeft (slotWidth));
    slotBButton.setBounds (area.removeFromLeft (slotWidth));
    area.removeFromLeft (gap);
    copyButton.setBounds (area.removeFromLeft (copyWidth));
}

void PresetBrowser::refreshList()
{
    presetBox.clear (juce::dontSendNotification);
    // Factory ids are number + 1, because a ComboBox id of 0 means nothing is selected; for
    // example, preset number 0 is item 1.
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        presetBox.addItem (processor.preset (i).name, processor.preset (i).number + 1);

    userPresets = store.list();
    // Hosts list the user's presets from their own copies: bring them in step with the store
    // (nothing is written when they already are).
    processor.presetSession.updateHostCopies();
    // Starts as "\n" so that even a first preset with an empty group gets a heading. A heading is
    // added whenever the group changes from the previous entry, so a group that reappears later in
    // store.list's order gets a second heading.
    juce::String group = "\n"; // no group yet
    for (size_t i = 0; i < userPresets.size(); ++i)
    {
        if (userPresets[i].group != group)
        {
            group = userPresets[i].group;
            presetBox.addSectionHeading (group.isEmpty() ? juce::String ("User presets") : group);
        }
        // User ids are userItemBase plus the position in userPresets, so they change whenever the
        // list is rebuilt.
        presetBox.addItem (userPresets[i].name, userItemBase + (int) i);
    }
    presetBox.addSeparator();
    presetBox.addItem ("Save User Preset...", saveItem);
    presetBox.addItem ("Rename User Preset...", renameItem);
    presetBox.addItem ("Delete User Preset", deleteItem);
    refresh();
}

void PresetBrowser::refresh()
{
    auto& session = processor.presetSession;
    session.followProcessor();
    const auto& loaded = session.loaded();
    const int id = loadedItemId();

    // Rename and delete act on the loaded preset, so they are enabled only while a user preset is
    // loaded.
    presetBox.setItemEnabled (renameItem, loaded.kind == PresetSession::Loaded::Kind::user);
    presetBox.setItemEnabled (deleteItem, loaded.kind == PresetSession::Loaded::Kind::user);
    // There are three cases. If nothing in the list is loaded, the selection is cleared. A
    // modified preset shows its name with " *" as free text. Otherwise the loaded item is
    // selected, unless it already is. dontSendNotification keeps onChange, and so chosen, from
    // firing.
    if (id == 0)
        presetBox.setSelectedId (0, juce::dontSendNotification);
    else if (session.isModified())
        presetBox.setText (loaded.name + " *", juce::dontSendNotification);
    else if (presetBox.getSelectedId() != id)
        presetBox.setSelectedId (id, juce::dontSendNotification);

    const int slot = session.activeSlot();
    slotAButton.setToggleState (slot == 0, juce::dontSendNotification);
    slotBButton.setToggleState (slot == 1, juce::dontSendNotification);
    copyButton.setButtonText (slot == 0 ? "Copy to B" : "Copy to A");
    // Runs on every refresh, so copy problems are reported soon after the session records them.
    tellCopyProblems();
}

void PresetBrowser::chooseSlot (int slot)
{
    // switchSlot flips the active slot, so it is called only when the other slot's button is
    // clicked. Clicking the active slot just refreshes.
    if (processor.presetSession.activeSlot() != slot)
        processor.presetSession.switchSlot();
    refresh();
}

void PresetBrowser::chosen (int itemId)
{
    if (itemId == saveItem || itemId == renameItem || itemId == deleteItem)
    {
        // An action item must not stay selected, so the box returns to the loaded preset before
        // any dialog opens.
        refresh(); // back to what is loaded; the action may change it later
        // The dialogs answer later. If the browser is deleted first, the SafePointer turns null
        // and the answer is dropped.
        const juce::Component::SafePointer<PresetBrowser> safe (this);
        if (itemId == saveItem && askForText != nullptr)
            askForText ("Save User Preset", { "Name", "Group (optional)" }, [safe] (juce::StringArray answers) {
                if (safe != nullptr && answers.size() == 2)
                    safe->saveAsked (answers[1].trim(), answers[0].trim());
            });
        else if (itemId == renameItem && askForText != nullptr)
            askForText ("Rename User Preset", { "New name" }, [safe] (juce::StringArray answers) {
                if (safe != nullptr && answers.size() == 1)
                    safe->report (safe->renameLoaded (answers[0].trim()));
            });
        else if (itemId == deleteItem && confirm != nullptr)
            confirm ("Delete the user preset \"" + processor.presetSession.loaded().name + "\"?", [safe] (bool sure) {
                if (safe != nullptr && sure)
                    safe->report (safe->deleteLoaded());
            });
        return;
    }
    // An id of 0 loads nothing.
    if (itemId != 0)
        loadItem (itemId);
}

void PresetBrowser::saveAsked (const juce::String& group, const juce::String& name)
{
    // A preset of that name is the user's work: replacing it is asked for, never assumed.
    if (confirm != nullptr && UserPresetStore::problemWithName (name).isEmpty() && store.fileFor (group, name).existsAsFile())
    {
        const juce::Component::SafePointer<PresetBrowser> safe (this);
        confirm ("A user preset named \"" + name + "\" is already there. Replace it?", [safe, group, name] (bool replace) {
            if (safe != nullptr && replace)
                safe->report (safe->saveUserPreset (group, name));
        });
        return;
    }
    report (saveUserPreset (group, name));
}

void PresetBrowser::loadItem (int itemId)
{
    // Ids at or above userItemBase index userPresets, with a bounds check. An id past the list's
    // end falls through to the factory search.
    if (itemId >= userItemBase && itemId - userItemBase < (int) userPresets.size())
    {
        // If loading fails, refreshList drops the missing file; if it succeeds, refresh shows the
        // new selection.
        const auto loaded = processor.loadUserPreset (userPresets[(size_t) (itemId - userItemBase)].file);
        report (loaded);
        if (loaded.failed())
            refreshList(); // a file that went missing goes from the list too
        else
            refresh();
        return;
    }
    // Factory ids are matched by preset number, not used as an index.
    for (int i = 0; i < processor.presetCount(); ++i)
        if (processor.preset (i).number + 1 == itemId)
            processor.loadFactoryPreset (i);
    refresh();
}

int PresetBrowser::loadedItemId() const
{
    const auto& loaded = processor.presetSession.loaded();
    // The reverse of the item numbering. It gives 0 when nothing is loaded or the loaded user file
    // is no longer in the list.
    if (loaded.kind == PresetSession::Loaded::Kind::factory)
        return processor.preset (loaded.factoryIndex).number + 1;
    if (loaded.kind == PresetSession::Loaded::Kind::user)
        for (size_t i = 0; i < userPresets.size(); ++i)
            if (userPresets[i].file == loaded.file)
                return userItemBase + (int) i;
    return 0;
}

std::vector<int> PresetBrowser::itemOrder() const
{
    std::vector<int> ids;
    for (int i = 0; i < processor.presetCount(); ++i)
        ids.push_back (processor.preset (i).number + 1);
    for (size_t i = 0; i < userPresets.size(); ++i)
        ids.push_back (userItemBase + (int) i);
    return ids;
}

void PresetBrowser::step (int direction)
{
    const auto ids = itemOrder();
    if (ids.empty())
        return;
    const auto loaded = std::find (ids.begin(), ids.end(), loadedItemId());
    const int position = loaded != ids.end() ? (int) (loaded - ids.begin()) : -1;
    const int count = (int) ids.size();
    // Wraps around both ends, and the double modulo keeps the result non-negative. For example,
    // position 0, direction -1 and count 5 give ((-1 % 5) + 5) % 5 = 4. With nothing loaded, next
    // goes to the first item and previous to the last.
    const int next = position < 0 ? (direction > 0 ? 0 : count - 1) : ((position + direction) % count + count) % count;
    loadItem (ids[(size_t) next]);
}

juce::Result PresetBrowser::saveUserPreset (const juce::String& group, const juce::String& name)
{
    const auto saved = store.save (group, name, processor.userPresetText());
    if (saved.failed())
        return saved;
    // The session is told the saved file is loaded before the list is rebuilt, so the refresh
    // inside refreshList selects the new item.
    processor.presetSession.loadedUser (store.fileFor (group, name));
    refreshList();
    return saved;
}

juce::Result PresetBrowser::renameLoaded (const juce::String& newName)
{
    const auto& loaded = processor.presetSession.loaded();
    if (loaded.kind != PresetSession::Loaded::Kind::user)
        return juce::Result::fail ("no user preset is loaded");
    const UserPresetStore::Entry entry { {}, loaded.name, loaded.file };
    const auto renamed = store.rename (entry, newName);
    if (renamed.wasOk())
        processor.presetSession.renamedTo (UserPresetStore::renamedFile (loaded.file, newName));
    refreshList();
    return renamed;
}

juce::Result PresetBrowser::deleteLoaded()
{
    const auto& loaded = processor.presetSession.loaded();
    if (loaded.kind != PresetSession::Loaded::Kind::user)
        return juce::Result::fail ("no user preset is loaded");
    const auto removed = store.remove ({ {}, loaded.name, loaded.file });
    // After a deletion nothing counts as loaded, so the refresh clears the box's selection.
    if (removed.wasOk())
        processor.presetSession.loadedNothing();
    refreshList();
    return removed;
}

void PresetBrowser::report (const juce::Result& result)
{
    // Only failures are shown; successful results say nothing.
    if (result.failed() && showMessage != nullptr)
        showMessage ("Presets", result.getErrorMessage());
}

void PresetBrowser::tellCopyProblems()
{
    if (showMessage == nullptr)
        return;
    // The showMessage check comes first, so problems are not taken from the session while there is
    // no way to show them.
    if (const auto untold = processor.presetSession.takeUntoldCopyProblems(); ! untold.isEmpty())
        showMessage ("Presets in hosts' lists",
                     "Your presets are saved, but hosts cannot list all of them:\n" + untold.joinIntoString ("\n"));
}

} // namespace Kestrune
