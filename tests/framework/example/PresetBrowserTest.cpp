// The bottom bar's preset browser and A/B switch, in a real editor over a real processor.
#include "tests/framework/example/ExampleEditorFixture.h"

#include "framework/presets/HostPresetCopies.h"
#include "framework/presets/HostPresetCopiesUpdater.h"

using namespace Kestrune;
using Kestrune::Testing::EditorFixture;
using Kestrune::Testing::pumpMessages;

namespace
{
// Renders each item as text=id, for example "Loud=3", so one vector compare checks both names and
// ids.
std::vector<std::string> itemTexts (const juce::ComboBox& box)
{
    std::vector<std::string> texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.push_back (box.getItemText (i).toStdString() + "=" + std::to_string (box.getItemId (i)));
    return texts;
}

// Adds browser helpers on top of EditorFixture, whose pendingAnswers and pendingConfirmation
// capture the dialogs the browser would open.
struct BrowserFixture : EditorFixture
{
    PresetBrowser& browser() { return editor->presetBrowser; }

    /** The host chooses a program while it plays (past the session-program guard). */
    void hostChoosesProgram (int index)
    {
        // The guard must be disarmed first, or the program change would not count as one the host
        // made while playing.
        instance.processor.disarmSessionProgramGuard();
        instance.processor.setCurrentProgram (index);
    }

    void saveAs (const juce::String& name, const juce::String& group = {})
    {
        // Choosing the save item synchronously opens the name dialog, whose callback the fixture
        // captures.
        browser().presetBox.setSelectedId (PresetBrowser::saveItem, juce::sendNotificationSync);
        // An ASSERT here ends only this helper, not the calling test.
        ASSERT_NE (pendingAnswers, nullptr);
        pendingAnswers ({ name, group });
        // Cleared so that the next save or rename must open a new dialog before it can be
        // answered.
        pendingAnswers = nullptr;
    }

    /** The copies hosts list are made away from the message thread: waits for them. */
    void waitForHostCopies()
    {
        // The updater exists only once the editor has asked for host copies; the wait allows up to
        // 60 seconds.
        auto* updater = instance.processor.presetSession.hostCopiesUpdater();
        ASSERT_NE (updater, nullptr) << "the editor asked for the copies";
        ASSERT_TRUE (updater->waitUntilIdle (60000));
        pumpMessages(); // what the update reports reaches the browser
    }
};
} // namespace

TEST_F (BrowserFixture, ListsTheFactoryPresetsThenTheUsersByGroupThenTheActions)
{
    // Nothing is loaded yet, so the box shows no text and falls back to its placeholder.
    EXPECT_EQ (browser().shownText(), "");
    EXPECT_EQ (browser().presetBox.getTextWhenNothingSelected(), "No preset Selected");
    const std::vector<std::string> factory { "Unity=1", "Quiet=2", "Loud=3", "Driven=4", "Muted=5" };
    auto expected = factory;
    // The three actions always come last, with ids 900 to 902.
    expected.insert (expected.end(), { "Save User Preset...=900", "Rename User Preset...=901", "Delete User Preset=902" });
    EXPECT_EQ (itemTexts (browser().presetBox), expected);

    const auto& store = browser().store;
    for (const auto& [group, name] :
         std::vector<std::pair<juce::String, juce::String>> { { "Vocals", "Airy" }, { "", "Mine" }, { "Drums", "Kick" } })
        ASSERT_TRUE (store.save (group, name, instance.processor.userPresetText()).wasOk());
    browser().refreshList();
    expected = factory;
    // User presets get ids from 1000 in list order: ungrouped ones first, then groups in
    // alphabetical order, so Drums comes before Vocals whatever the order they were saved in.
    expected.insert (expected.end(), { "Mine=1000", "Kick=1001", "Airy=1002", "Save User Preset...=900",
                                       "Rename User Preset...=901", "Delete User Preset=902" });
    EXPECT_EQ (itemTexts (browser().presetBox), expected);
    EXPECT_FALSE (browser().presetBox.isItemEnabled (PresetBrowser::renameItem)) << "nothing of the user's is loaded";

    // The groups are headings in the list.
    juce::StringArray headings;
    // Ungrouped presets sit under a "User presets" heading and each group under its own name.
    for (juce::PopupMenu::MenuItemIterator item (*browser().presetBox.getRootMenu()); item.next();)
        if (item.getItem().isSectionHeader)
            headings.add (item.getItem().text);
    EXPECT_EQ (headings, juce::StringArray ({ "User presets", "Drums", "Vocals" }));
}

TEST_F (BrowserFixture, FollowsTheLoadedPresetWhoeverLoadedItAndMarksAChange)
{
    // Program index 2 is the third factory preset, "Loud", whose list id is 3.
    hostChoosesProgram (2);
    editor->timerCallback();
    EXPECT_EQ (browser().shownText(), "Loud");

    instance.set ("Level", 0.9f);
    editor->timerCallback();
    // The asterisk marks values that differ from the loaded preset's.
    EXPECT_EQ (browser().shownText(), "Loud *");
    // Setting Level back to the preset's own value removes the asterisk, so the mark comes from
    // comparing values rather than from a flag set by any change.
    instance.set (
        "Level",
        instance.processor.preset (2).values[instance.processor.parameterState.getParameter ("Level")->getParameterIndex()]);
    editor->timerCallback();
    EXPECT_EQ (browser().shownText(), "Loud") << "back at the preset's values";

    // A restored state holding a factory preset's values shows that preset; any other, none.
    auto other = createPluginInstance();
    // Gives a second instance the values of preset index 4, "Muted", without selecting it; the
    // browser must still recognise the preset from the restored values.
    for (int i = 0; i < other->preset (4).numValues; ++i)
        other->getParameters()[i]->setValueNotifyingHost (other->preset (4).values[i]);
    juce::MemoryBlock state;
    other->getStateInformation (state);
    ASSERT_TRUE (instance.processor.restoreState (state.getData(), (int) state.getSize()));
    editor->timerCallback();
    EXPECT_EQ (browser().shownText(), "Muted");
    // One changed value means the state no longer matches any factory preset, so nothing is shown.
    other->getParameters()[1]->setValueNotifyingHost (0.123f);
    other->getStateInformation (state);
    ASSERT_TRUE (instance.processor.restoreState (state.getData(), (int) state.getSize()));
    editor->timerCallback();
    EXPECT_EQ (browser().shownText(), "");

    // A new editor shows what the processor holds.
    browser().loadItem (4);
    openEditor();
    EXPECT_EQ (editor->presetBrowser.shownText(), "Driven");
    EXPECT_EQ (instance.processor.getCurrentProgram(), 3) << "the user's choice is the host's current program";
}

TEST_F (BrowserFixture, PreviousAndNextGoRoundTheWholeList)
{
    ASSERT_TRUE (browser().store.save ("", "Mine", instance.processor.userPresetText()).wasOk());
    browser().refreshList();

    // Clicks are delivered through the message loop, so each is followed by a pump.
    browser().nextButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (browser().shownText(), "Unity") << "from nothing, the first";
    browser().previousButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (browser().shownText(), "Mine") << "round the start to the last";
    browser().nextButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (browser().shownText(), "Unity") << "round the end to the first";
    // step(1) four times from Unity reaches Muted, the fifth factory preset.
    for (int i = 0; i < 4; ++i)
        browser().step (1);
    EXPECT_EQ (browser().shownText(), "Muted");
    // Compares the shown text of Mute with the text for preset 4's value at index 3, so loading
    // set the parameter itself.
    EXPECT_EQ (instance.text ("Mute"), instance.parameter ("Mute")->getText (instance.processor.preset (4).values[3], 0));
}

TEST_F (BrowserFixture, SavesRenamesAndDeletesTheUsersPresets)
{
    instance.set ("Drive", 0.625f);
    saveAs ("Warm", "Vocals");
    const auto folder = UserPresetStore::folderFor (productInfo().name);
    // A preset is stored as its name plus .xml inside a folder named after its group.
    const auto file = folder.getChildFile ("Vocals/Warm.xml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (browser().shownText(), "Warm");
    // Rename becomes available once a user preset is loaded.
    EXPECT_TRUE (browser().presetBox.isItemEnabled (PresetBrowser::renameItem));

    // Loading it back from the list after a change.
    instance.set ("Drive", 0.1f);
    editor->timerCallback();
    EXPECT_EQ (browser().shownText(), "Warm *");
    // userItemBase is the first user preset's id; Warm is the only one, so this loads it back.
    browser().presetBox.setSelectedId (PresetBrowser::userItemBase, juce::sendNotificationSync);
    EXPECT_EQ (instance.parameter ("Drive")->getValue(), 0.625f);
    EXPECT_EQ (browser().shownText(), "Warm");

    browser().presetBox.setSelectedId (PresetBrowser::renameItem, juce::sendNotificationSync);
    ASSERT_NE (pendingAnswers, nullptr);
    pendingAnswers ({ "Warmer" });
    // Renaming moves the file rather than copying it.
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (folder.getChildFile ("Vocals/Warmer.xml").existsAsFile());
    EXPECT_EQ (browser().shownText(), "Warmer");

    // Saving over a preset of the same name asks first; a no keeps the file as it was.
    const auto warmer = folder.getChildFile ("Vocals/Warmer.xml");
    const auto before = warmer.loadFileAsString();
    instance.set ("Drive", 0.25f);
    saveAs ("Warmer", "Vocals");
    ASSERT_NE (pendingConfirmation, nullptr);
    // Answering no to the overwrite question leaves the existing file byte for byte.
    pendingConfirmation (false);
    EXPECT_EQ (warmer.loadFileAsString(), before);
    saveAs ("Warmer", "Vocals");
    pendingConfirmation (true);
    EXPECT_NE (warmer.loadFileAsString(), before);
    // The overwritten file holds the new Drive value.
    EXPECT_TRUE (warmer.loadFileAsString().contains ("value=\"0.25\""));
    pendingConfirmation = nullptr;

    // A name that cannot be a file's is refused with a message; nothing is written.
    saveAs ("../escape");
    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].startsWith ("Presets|cannot save the preset: ")) << messages[0];
    // Searching recursively, Warmer.xml is the only file, so the refused name wrote nothing
    // anywhere.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, true, "*").size(), 1);

    // Deleting asks first; a no keeps the file.
    browser().presetBox.setSelectedId (PresetBrowser::deleteItem, juce::sendNotificationSync);
    ASSERT_NE (pendingConfirmation, nullptr);
    pendingConfirmation (false);
    EXPECT_TRUE (folder.getChildFile ("Vocals/Warmer.xml").existsAsFile());
    browser().presetBox.setSelectedId (PresetBrowser::deleteItem, juce::sendNotificationSync);
    pendingConfirmation (true);
    EXPECT_FALSE (folder.getChildFile ("Vocals/Warmer.xml").exists());
    // Deleting the loaded preset leaves nothing shown.
    EXPECT_EQ (browser().shownText(), "");
    // With no user presets left, the list is back to its five factory presets and three actions.
    EXPECT_EQ (browser().presetBox.getNumItems(), 8) << "five factory presets and the three actions";
}

// Hosts list the user's presets from copies in their own formats (HostPresetCopies): each save,
// rename and delete in the browser brings them in step, and a copy deleted by hand comes back.
TEST_F (BrowserFixture, TheHostsCopiesFollowEverySaveRenameAndDelete)
{
    // The LV2 bundle folder is an empty File on Windows, which is why the checks below test it
    // before use.
    const auto folders = HostPresetCopies::folders();
    const auto& bundle = folders.lv2Bundle; // none on Windows
    const auto& vst3 = folders.vst3Presets;
#if ! JUCE_WINDOWS
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_EQ (bundle, home.getChildFile (".lv2/Example-user-presets.lv2"));
    EXPECT_EQ (vst3, home.getChildFile (".vst3/presets/Kestrune/Example"));
#endif
    ASSERT_TRUE (vst3.createDirectory());
    // A preset the host saved in the same folder must survive every sync; it is checked at the
    // end.
    ASSERT_TRUE (vst3.getChildFile ("From a host.vstpreset").replaceWithText ("a host's own preset"));
    const auto manifest = [&bundle] { return bundle.getChildFile ("manifest.ttl").loadFileAsString(); };

    instance.set ("Drive", 0.625f);
    saveAs ("Warm", "Vocals");
    waitForHostCopies();
    EXPECT_TRUE (vst3.getChildFile ("Vocals/Warm.vstpreset").existsAsFile());
    juce::Array<juce::File> turtle;
    if (bundle != juce::File())
    {
        EXPECT_TRUE (manifest().contains ("rdfs:label \"Vocals / Warm\"")) << manifest();
        // The LV2 preset file is named after group and name followed by a suffix; exactly one must
        // match.
        turtle = bundle.findChildFiles (juce::File::findFiles, false, "Vocals_Warm-*.ttl");
        ASSERT_EQ (turtle.size(), 1);
        EXPECT_TRUE (turtle[0].loadFileAsString().contains ("[ lv2:symbol \"drive\" ; pset:value 0.625 ]"))
            << turtle[0].loadFileAsString();
    }

    browser().presetBox.setSelectedId (PresetBrowser::renameItem, juce::sendNotificationSync);
    ASSERT_NE (pendingAnswers, nullptr);
    pendingAnswers ({ "Warmer" });
    waitForHostCopies();
    if (bundle != juce::File())
    {
        EXPECT_TRUE (manifest().contains ("\"Vocals / Warmer\"") && ! manifest().contains ("\"Vocals / Warm\""));
        // turtle[0] is the file made for the old name, so renaming removes it rather than keeping
        // both.
        EXPECT_FALSE (turtle[0].exists());
    }
    EXPECT_FALSE (vst3.getChildFile ("Vocals/Warm.vstpreset").exists());
    EXPECT_TRUE (vst3.getChildFile ("Vocals/Warmer.vstpreset").existsAsFile());

    // A copy deleted by hand comes back after refreshList, which asks for the copies to be updated
    // again.
    ASSERT_TRUE (vst3.getChildFile ("Vocals/Warmer.vstpreset").deleteFile()); // by hand
    browser().refreshList();
    waitForHostCopies();
    EXPECT_TRUE (vst3.getChildFile ("Vocals/Warmer.vstpreset").existsAsFile()) << "rebuilt from the store";

    browser().presetBox.setSelectedId (PresetBrowser::deleteItem, juce::sendNotificationSync);
    ASSERT_NE (pendingConfirmation, nullptr);
    pendingConfirmation (true);
    waitForHostCopies();
    // With the last user preset gone, the whole bundle and the emptied group folder go too, while
    // the host's own file stays as it was.
    EXPECT_FALSE (bundle.exists()) << "no user preset, no bundle";
    EXPECT_FALSE (vst3.getChildFile ("Vocals").exists());
    EXPECT_EQ (vst3.getChildFile ("From a host.vstpreset").loadFileAsString(), "a host's own preset");
}

TEST_F (BrowserFixture, ADamagedUserPresetChangesNothingAndSaysWhy)
{
    const auto folder = UserPresetStore::folderFor (productInfo().name);
    ASSERT_TRUE (folder.createDirectory().wasOk());
    // The preset's XML is cut off mid-tag, so it cannot be read.
    ASSERT_TRUE (folder.getChildFile ("Broken.xml").replaceWithText ("<KestrunePreset product=\"Example\" format=\"1\"><PARAM"));
    browser().refreshList();
    instance.set ("Level", 0.3f);
    browser().presetBox.setSelectedId (PresetBrowser::userItemBase, juce::sendNotificationSync);
    // The failed load leaves Level where it was set, and it shows one message naming the file.
    EXPECT_EQ (instance.parameter ("Level")->getValue(), 0.3f);
    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].contains ("Broken.xml: damaged or not a preset file")) << messages[0];
    EXPECT_EQ (browser().shownText(), "");
}

TEST_F (BrowserFixture, ABSlotsKeepTheirValuesAndOutliveTheEditor)
{
    auto& level = *instance.parameter ("Level");
    instance.set ("Level", 0.2f);
    // The first switch to B copies A's values into it, so Level stays at 0.2.
    browser().slotBButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (level.getValue(), 0.2f) << "B starts as a copy of A";
    EXPECT_TRUE (browser().slotBButton.getToggleState());
    instance.set ("Level", 0.8f);

    browser().slotAButton.triggerClick();
    pumpMessages();
    // Going back to A restores A's 0.2, undoing the 0.8 set while B was active.
    EXPECT_EQ (level.getValue(), 0.2f);
    // The copy button names the slot that is not active.
    EXPECT_EQ (browser().copyButton.getButtonText(), "Copy to B");

    // The slots are kept by the processor, so a new editor still finds B holding 0.8.
    openEditor(); // the slots live in the processor
    editor->presetBrowser.slotBButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (level.getValue(), 0.8f);
    EXPECT_EQ (editor->presetBrowser.copyButton.getButtonText(), "Copy to A");

    // Copy B's values to A, then A holds them.
    editor->presetBrowser.copyButton.triggerClick();
    pumpMessages();
    editor->presetBrowser.slotAButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (level.getValue(), 0.8f);

    // The slots are not part of the host's state.
    juce::MemoryBlock state;
    instance.processor.getStateInformation (state);
    // The saved host state contains no slot data.
    EXPECT_FALSE (state.toString().contains ("slot"));
}

#if ! JUCE_WINDOWS
// A folder of copies that cannot be written (read-only, a full disk, a file in its place): the
// preset is saved, and the user is told once which folder and why.
TEST_F (BrowserFixture, ACopyThatCannotBeMadeIsToldOnceAndThePresetIsSaved)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // A plain file at .vst3 means the copies folder cannot be created at all.
    ASSERT_TRUE (home.getChildFile (".vst3").deleteRecursively());
    ASSERT_TRUE (home.getChildFile (".vst3").replaceWithText ("a file where the folder should be"));
    for (const auto* name : { "First", "Second" })
    {
        saveAs (name);
        waitForHostCopies();
        browser().refresh(); // as the editor's timer does
        EXPECT_TRUE (UserPresetStore::folderFor (productInfo().name).getChildFile (juce::String (name) + ".xml").existsAsFile());
    }
    // Two saves fail the same way, yet only one message is shown, naming the folder and the
    // reason.
    ASSERT_EQ (messages.size(), 1) << messages.joinIntoString ("\n");
    EXPECT_TRUE (messages[0].contains (home.getChildFile (".vst3/presets/Kestrune/Example").getFullPathName())) << messages[0];
    EXPECT_TRUE (messages[0].contains ("cannot create")) << messages[0];
}
#endif
