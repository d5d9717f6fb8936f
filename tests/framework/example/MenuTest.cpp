/*
 * Exercises the editor's settings menu and the text tools it uses, inside an EditorFixture that
 * owns the editor and records what would leave the process: opened URLs and files, shown messages,
 * and the pending popup and save-chooser callbacks. The menu tests follow one path: a preference
 * choice from the popup goes through handleMenuChoice, which applies it to the knobs or the global
 * scale and writes the settings JSON. Loading that file on opening an editor falls back to
 * defaults field by field. Closing an editor turns its late callbacks into no-ops. The last tests
 * pin the preset summary's number format and the plug-in report text.
 */
#include "framework/gui/Menu.h"
#include "framework/gui/PluginReport.h"
#include "framework/gui/PresetSummary.h"
#include "tests/framework/example/ExampleEditorFixture.h"
#include "tests/support/SmallDisk.h"

using namespace Kestrune;
using Kestrune::Testing::EditorFixture;

namespace
{
// One popup entry reduced to the fields the expected list compares, so a whole menu can be checked
// with a single EXPECT_EQ on two vectors.
struct Item
{
    int id;
    juce::String text;
    bool ticked, separator, subMenu;
    // All five fields must match; a heading and a separator both carry id 0, so text and the two
    // flags are what tell them apart.
    bool operator== (const Item& o) const
    {
        return id == o.id && text == o.text && ticked == o.ticked && separator == o.separator && subMenu == o.subMenu;
    }
};

// Lets gtest print a mismatching Item, with flags written only when set, for example {5 'Low'
// ticked}.
std::ostream& operator<< (std::ostream& os, const Item& i)
{
    return os << "{" << i.id << " '" << i.text << "'" << (i.ticked ? " ticked" : "") << (i.separator ? " separator" : "")
              << (i.subMenu ? " sub" : "") << "}";
}

/** The popup flattened: sub-menu items follow their sub-menu's own entry. */
std::vector<Item> flatten (const juce::PopupMenu& popup)
{
    // Built depth-first in menu order, so a heading such as "Knob Mode" is followed at once by its
    // choices "Linear" and "Circular".
    std::vector<Item> items;
    // The false keeps the iterator from descending by itself; the recursion below does it instead,
    // placing each sub-menu's items straight after its entry.
    for (juce::PopupMenu::MenuItemIterator it (popup, false); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.itemID, item.text, item.isTicked, item.isSeparator, item.subMenu != nullptr });
        if (item.subMenu != nullptr)
            for (auto& inner : flatten (*item.subMenu))
                items.push_back (inner);
    }
    return items;
}

// The exact bytes a single choice writes: CRLF line breaks, a two-space indent, and keys in the
// order mode, sensitivity, size.
const juce::String circularFile =
    "{\r\n  \"knob_mode\": \"circular\",\r\n  \"knob_sensitivity\": \"normal\",\r\n  \"gui_size\": \"m\"\r\n}";
} // namespace

TEST_F (EditorFixture, PopupItemsTicksAndSeparators)
{
    // Changes only the sensitivity of a copy and applies it, so "Low" rather than the default
    // "Normal" must carry the tick.
    auto chosen = editor->preferences;
    chosen.knobSensitivity = Preferences::KnobSensitivity::low;
    editor->applyPreferences (chosen);
    // Item ids run 1 to 16 across all choices and actions; headings and separators have id 0 and
    // cannot be chosen.
    const std::vector<Item> expected {
        { 0, "Knob Mode", false, false, true },
        { 1, "Linear", true, false, false },
        { 2, "Circular", false, false, false },
        { 0, "Knob Sensitivity", false, false, true },
        { 3, "Normal", false, false, false },
        { 4, "Medium", false, false, false },
        { 5, "Low", true, false, false },
        { 0, "GUI Size", false, false, true },
        { 6, "XS (80%)", false, false, false },
        { 7, "S (90%)", false, false, false },
        { 8, "M (100%)", true, false, false },
        { 9, "L (110%)", false, false, false },
        { 10, "XL (150%)", false, false, false },
        { 11, "XXL (200%)", false, false, false },
        { 0, "", false, true, false },
        { 12, "Check for Updates...", false, false, false },
        { 13, "Open Manual...", false, false, false },
        { 14, "About...", false, false, false },
        { 0, "", false, true, false },
        { 15, "Plugin/DAW Info...", false, false, false },
        { 16, "Save Preset...", false, false, false },
    };
    // Built from editor->preferences, so this also checks that applyPreferences stored the choice.
    EXPECT_EQ (flatten (Menu::buildPopup (editor->preferences)), expected);
}

// Opening an editor with no settings file gives linear, normal and M at scale 1, and it must not
// create the file.
TEST_F (EditorFixture, NoFileGivesDefaultsAndCreatesNothing)
{
    EXPECT_EQ (Menu::itemFor (editor->preferences.knobMode), Menu::KnobLinear);
    EXPECT_EQ (Menu::itemFor (editor->preferences.knobSensitivity), Menu::SensitivityNormal);
    EXPECT_EQ (Menu::itemFor (editor->preferences.interfaceSize), Menu::SizeM);
    EXPECT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);
    EXPECT_FALSE (settings().exists());
    // Compares full paths, so the file's location is fixed rather than left to the platform's
    // defaults.
    EXPECT_EQ (settings().getFullPathName(), juce::File ("~/.config/Kestrune/settings.json").getFullPathName());
}

TEST_F (EditorFixture, PickingCircularWritesTheExactFile)
{
    // Choosing circular in a fresh fixture changes only the mode, so the file must hold exactly
    // circularFile.
    editor->handleMenuChoice (Menu::KnobCircular);
    EXPECT_EQ (settings().loadFileAsString(), circularFile);
    juce::MemoryBlock bytes;
    settings().loadFileAsData (bytes);
    // 0xef is the first byte of a UTF-8 byte-order mark; the file must start straight with the
    // brace.
    EXPECT_NE (((const uint8_t*) bytes.getData())[0], 0xef) << "no byte-order mark";
    for (auto* knob : editor->knobs)
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::Rotary);
    // Exactly one file in the settings folder means any intermediate file used while writing has
    // gone.
    EXPECT_EQ (settings().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1)
        << "no temporary file left behind";
}

// Choices are applied in order and each changes one field, so each row is the whole state after
// that choice. For example, id 4 leaves mode linear and size m, with sensitivity medium and a
// Level drag distance of 290 pixels.
TEST_F (EditorFixture, EveryChoiceDoesWhatItSays)
{
    const struct
    {
        int id;
        juce::String mode, sensitivity, size;
        int pixels;
        float scale;
    } preferences[] = {
        { 2, "circular", "normal", "m", 215, 1.0f }, { 1, "linear", "normal", "m", 215, 1.0f },
        { 4, "linear", "medium", "m", 290, 1.0f },   { 5, "linear", "low", "m", 370, 1.0f },
        { 3, "linear", "normal", "m", 215, 1.0f },   { 6, "linear", "normal", "xs", 215, 0.8f },
        { 7, "linear", "normal", "s", 215, 0.9f },   { 9, "linear", "normal", "l", 215, 1.1f },
        { 10, "linear", "normal", "xl", 215, 1.5f }, { 11, "linear", "normal", "xxl", 215, 2.0f },
        { 8, "linear", "normal", "m", 215, 1.0f },
    };
    // The last row, id 8, returns the size to M, so the global scale ends at 1.0 for the checks
    // that follow.
    for (const auto& p : preferences)
    {
        editor->handleMenuChoice (p.id);
        const auto json = juce::JSON::parse (settings());
        EXPECT_EQ (json["knob_mode"].toString(), p.mode) << p.id;
        EXPECT_EQ (json["knob_sensitivity"].toString(), p.sensitivity) << p.id;
        EXPECT_EQ (json["gui_size"].toString(), p.size) << p.id;
        // Drag distance depends only on sensitivity: 215 for normal, 290 for medium, 370 for low,
        // whatever the mode or size.
        EXPECT_EQ (knob ("Level")->getMouseDragSensitivity(), p.pixels) << p.id;
        EXPECT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), p.scale) << p.id;
    }

    // With the file removed, ids that name no menu entry (0 when the popup is dismissed, 17,
    // negatives, 99) must write nothing, open nothing, show nothing and start no save.
    settings().deleteFile();
    for (int id : { 0, 17, -1, 99 })
        editor->handleMenuChoice (id);
    EXPECT_FALSE (settings().exists()) << "dismissing changes nothing";
    EXPECT_TRUE (openedUrls.isEmpty() && messages.isEmpty() && pendingSave == nullptr);

    // Without a local copy the manual is the web copy; with one, the first that exists.
    juce::TemporaryFile installed (".pdf");
    ASSERT_TRUE (installed.getFile().replaceWithText ("%PDF"));
    // Only a missing file is listed, so opening the manual must fall back to the web copy.
    editor->manualLocations = { installed.getFile().getSiblingFile ("missing.pdf") };
    editor->handleMenuChoice (Menu::CheckForUpdates);
    editor->handleMenuChoice (Menu::OpenManual);
    // Both choices open URLs in the order they were made: first the updates page, then the manual.
    EXPECT_EQ (openedUrls, juce::StringArray ({ "https://kestrune.example/updates/example",
                                                "https://kestrune.example/manuals/Example_Manual.pdf" }));
    EXPECT_TRUE (openedFiles.isEmpty());
    // With an existing file now in the list, the manual opens as a local file and no further URL
    // is opened.
    editor->manualLocations.add (installed.getFile());
    editor->handleMenuChoice (Menu::OpenManual);
    EXPECT_EQ (openedFiles, juce::StringArray (installed.getFile().getFullPathName()));
    openedFiles.clear();

    // The credits card's picture is decoded only once the card is shown and drawn.
    editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_FALSE (editor->about.aboutImage.getImage().isValid()) << "decoded while hidden";
    editor->handleMenuChoice (Menu::ShowAbout);
    EXPECT_TRUE (editor->about.isShown());
    editor->createComponentSnapshot (editor->getLocalBounds());
    // After the card is shown and drawn, the decoded picture has its full width of 2316 pixels.
    EXPECT_EQ (editor->about.aboutImage.getImage().getWidth(), 2316);
    // Choosing About again while the card is open keeps it open rather than toggling it.
    editor->handleMenuChoice (Menu::ShowAbout);
    EXPECT_TRUE (editor->about.isShown()) << "already shown stays shown";

    editor->handleMenuChoice (Menu::PluginInfo);
    ASSERT_EQ (messages.size(), 1);
    // The fixture records each message as its title, a bar, then its text; the report names the
    // product, its version and format before the OS line.
    EXPECT_TRUE (messages[0].startsWith ("Example|Plugin: Example\nVersion: 1.0.0 BUILD 1\nFormat: Undefined\n\nOS: "))
        << messages[0];

    editor->handleMenuChoice (Menu::SavePreset);
    // Save Preset only opens a file chooser, whose callback is held in pendingSave, and it writes
    // no settings.
    EXPECT_NE (pendingSave, nullptr);
    EXPECT_FALSE (settings().exists());
}

// Each row gives the file text and the menu ids expected after loading it. Keys are read one by
// one, and a missing key, a value in the wrong case such as "XL" or "Circular", or a value of the
// wrong type falls back to its default: 1 linear, 3 normal, 8 M. Text that is not a JSON object
// gives all the defaults.
TEST_F (EditorFixture, LoadingRules)
{
    const struct
    {
        const char* text;
        int mode, sensitivity, size;
    } cases[] = {
        { "{\"knob_mode\": \"circular\", \"knob_sensitivity\": \"low\", \"gui_size\": \"xxl\"}", 2, 5, 11 },
        { "{\"knob_sensitivity\": \"medium\", \"gui_size\": \"xs\"}", 1, 4, 6 },
        { "{\"gui_size\": \"XL\"}", 1, 3, 8 },
        { "{\"gui_size\": 2}", 1, 3, 8 },
        { "{\"knob_mode\": \"Circular\", \"knob_sensitivity\": [\"low\"]}", 1, 3, 8 },
        { "not json at all", 1, 3, 8 },
        { "", 1, 3, 8 },
        { "[\"circular\"]", 1, 3, 8 },
        { "{\"knob_mode\": \"circular\", \"n\": 12345678901234567890123}", 2, 3, 8 },
    };
    for (const auto& c : cases)
    {
        // The editor is closed before the file is rewritten, so each openEditor reads the new
        // text.
        owner.reset();
        ASSERT_TRUE (settings().getParentDirectory().createDirectory());
        ASSERT_TRUE (settings().replaceWithText (c.text));
        openEditor();
        EXPECT_EQ (Menu::itemFor (editor->preferences.knobMode), c.mode) << c.text;
        EXPECT_EQ (Menu::itemFor (editor->preferences.knobSensitivity), c.sensitivity) << c.text;
        EXPECT_EQ (Menu::itemFor (editor->preferences.interfaceSize), c.size) << c.text;
        // Loading never rewrites the file, even when it rejected everything in it.
        EXPECT_EQ (settings().loadFileAsString(), c.text) << "loading never writes";
    }

    owner.reset();
    settings().deleteFile();
    // A directory where the settings file should be is read as no file at all.
    ASSERT_TRUE (settings().createDirectory()); // a folder where the file should be
    openEditor();
    EXPECT_EQ (Menu::itemFor (editor->preferences.interfaceSize), Menu::SizeM);
}

// A plain file where the settings folder should be is replaced by a folder when a choice is saved,
// and the write then succeeds.
TEST_F (EditorFixture, APlainFileWhereTheFolderShouldBeIsReplaced)
{
    const auto folder = settings().getParentDirectory();
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));
    editor->handleMenuChoice (Menu::KnobCircular);
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (settings().loadFileAsString(), circularFile);
}

// A choice made in either editor keeps the keys the other editor wrote, since the file ends up
// with both. Neither editor's in-memory preferences follow the other's choice.
TEST_F (EditorFixture, TwoEditorsShareTheFileAndTheScale)
{
    std::unique_ptr<juce::AudioProcessorEditor> second (instance.processor.createEditor());
    auto& b = dynamic_cast<BaseEditor&> (*second);
    record (b);

    editor->handleMenuChoice (Menu::KnobCircular);
    b.handleMenuChoice (Menu::SensitivityLow);
    const auto json = juce::JSON::parse (settings());
    EXPECT_EQ (json["knob_mode"].toString(), "circular") << "the other editor's choice stays";
    EXPECT_EQ (json["knob_sensitivity"].toString(), "low");
    EXPECT_EQ (Menu::itemFor (b.preferences.knobMode), Menu::KnobLinear) << "and is not pushed into this editor";

    // The size becomes the desktop's global scale, which both editors share, but only the editor
    // that chose it updates its tick.
    editor->handleMenuChoice (Menu::SizeXL);
    EXPECT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.5f);
    EXPECT_EQ (Menu::itemFor (editor->preferences.interfaceSize), Menu::SizeXL);
    EXPECT_EQ (Menu::itemFor (b.preferences.interfaceSize), Menu::SizeM) << "only the first one ticks the new size";
    // The second editor's own width stays at its logical size of 1158; scaling happens globally
    // rather than through a resize.
    EXPECT_EQ (b.getWidth(), 1158) << "logical size unchanged";
}

// The popup and save callbacks are captured while the editor is open and called only after it is
// destroyed; they must write neither settings nor the file.
TEST_F (EditorFixture, LateResultsForAClosedEditorAreDropped)
{
    editor->showMenu();
    ASSERT_NE (pendingPopup, nullptr);
    editor->handleMenuChoice (Menu::SavePreset);
    ASSERT_NE (pendingSave, nullptr);
    const auto target = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("late.h");

    owner.reset();
    pendingPopup (Menu::KnobCircular);
    pendingSave (target);
    EXPECT_FALSE (settings().exists());
    EXPECT_FALSE (target.exists());
}

TEST_F (EditorFixture, PopupResultReachesTheMenu)
{
    // The popup opens asynchronously, so messages are pumped before its callback can be captured.
    editor->settingsButton.triggerClick();
    Kestrune::Testing::pumpMessages();
    ASSERT_NE (pendingPopup, nullptr);
    pendingPopup (Menu::SensitivityMedium);
    EXPECT_EQ (Menu::itemFor (editor->preferences.knobSensitivity), Menu::SensitivityMedium);
    EXPECT_TRUE (settings().existsAsFile());
}

// The two set calls change values shown in the summary, and the pump lets those changes settle
// before it is exported.
TEST_F (EditorFixture, PresetSummaryReplacesTheFile)
{
    instance.set ("Drive", 0.75f);
    instance.set ("Mute", 1.0f);
    Kestrune::Testing::pumpMessages();
    const auto target = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("mine.h");
    // A long existing file checks that saving replaces the whole content rather than writing over
    // its start.
    ASSERT_TRUE (target.replaceWithText (juce::String::repeatedString ("old content\n", 50)));

    editor->exportPresetSummary();
    ASSERT_NE (pendingSave, nullptr);
    pendingSave (target);
    // CRLF lines with the product name, a blank line, then each parameter; switches show their
    // value followed by their text, for example "1 On".
    EXPECT_EQ (target.loadFileAsString(), "Preset for Example\r\n\r\n"
                                          "Level: 0.5\r\nDrive: 0.75\r\n"
                                          "Active: 1 On\r\nMute: 1 On\r\n");

    // An empty File stands for a cancelled chooser: the earlier file stays and no message is
    // shown.
    pendingSave (juce::File()); // cancelled: nothing written
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_TRUE (messages.isEmpty());
}

TEST_F (EditorFixture, APresetThatCannotBeSavedIsReportedAndLeavesTheOldFile)
{
    // Taken first, so the end of the test can check that a failed save leaves the summary text
    // unchanged.
    const auto before = editor->presetSummaryText();
    // Somewhere it cannot go: a folder that does not exist.
    const auto nowhere = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("gone/preset.h");
    editor->exportPresetSummary();
    ASSERT_NE (pendingSave, nullptr);
    pendingSave (nowhere);
    // The failure message names the target's full path.
    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].startsWith ("Save Preset|The preset could not be saved.")) << messages[0];
    EXPECT_TRUE (messages[0].contains (nowhere.getFullPathName())) << messages[0];
    EXPECT_FALSE (nowhere.existsAsFile());

    // A full disk: the old file stays as it was.
    Kestrune::Testing::SmallDisk disk (64 * 1024);
    // The full-disk half needs a small mounted filesystem; when mounting is not possible the rest
    // of the test is skipped and the first half still counts.
    if (! disk.mounted())
        GTEST_SKIP() << "mounting a small filesystem needs root";
    const auto target = disk.folder.getChildFile ("mine.h");
    ASSERT_TRUE (target.replaceWithText ("old content\n"));
    const auto oldContent = target.loadFileAsString();
    // With no free space left, writing the new summary must fail without touching the old content.
    ASSERT_TRUE (disk.fillLeaving (0));
    messages.clear();
    editor->exportPresetSummary();
    pendingSave (target);
    EXPECT_EQ (messages.size(), 1);
    EXPECT_EQ (target.loadFileAsString(), oldContent);
    // Only the original file remains on the small disk after the failed save.
    EXPECT_EQ (disk.files().size(), 1) << "no temporary file is left";
    EXPECT_EQ (editor->presetSummaryText(), before);
}

// Cases match printf's %g: six significant digits, no trailing zeros, and exponent form when the
// exponent is below -4 or at least 6. So 123456 stays as written, while 1234567 becomes
// 1.23457e+06.
TEST (PresetSummary, SixSignificantDigits)
{
    const struct
    {
        double value;
        const char* text;
    } cases[] = { { 48, "48" },
                  { 0.5, "0.5" },
                  { -3.25, "-3.25" },
                  { 1234567, "1.23457e+06" },
                  { 12, "12" },
                  { 0.0001, "0.0001" },
                  { 0.00001234567, "1.23457e-05" },
                  { 0.317827, "0.317827" },
                  { 0.976705011, "0.976705" },
                  { 123456, "123456" },
                  { 0, "0" } };
    for (const auto& c : cases)
        EXPECT_EQ (sixSignificantDigits (c.value), c.text) << c.value;
}

TEST (PluginReport, PreparedValuesAndFormat)
{
    Kestrune::Testing::ExampleInstance instance;
    // Fixed host facts keep the report identical on every machine; the OS line joins the first
    // three facts.
    const HostFacts facts { "Linux", "Test CPU", "GenuineTest", "Unknown" };
    // Before prepareToPlay, the channel configuration, block size and sample rate all report 0.
    EXPECT_EQ (pluginReport (instance.processor, facts),
               "Plugin: Example\nVersion: 1.0.0 BUILD 1\nFormat: Undefined\n\nOS: Linux (Test CPU GenuineTest)\n\nHost: Unknown"
               "\n\nChannel Config: 0-0\nBlocksize: 0 Samples\nSamplerate: 0 Hz");

    // 88200.7 reports as 88200, so the rate is truncated rather than rounded; after preparation
    // the channel configuration reads 1-1.
    instance.processor.prepareToPlay (88200.7, 256);
    const auto report = pluginReport (instance.processor, facts);
    EXPECT_TRUE (report.endsWith ("\n\nChannel Config: 1-1\nBlocksize: 256 Samples\nSamplerate: 88200 Hz")) << report;

    EXPECT_EQ (formatName (juce::AudioProcessor::wrapperType_VST3), "VST3");
    EXPECT_EQ (formatName (juce::AudioProcessor::wrapperType_LV2), "LV2");
    EXPECT_EQ (formatName (juce::AudioProcessor::wrapperType_Standalone), "Standalone");
    // Only checks that the live facts give some OS name, since the text differs from machine to
    // machine.
    EXPECT_FALSE (currentHostFacts().operatingSystem.isEmpty());
}

// linuxSystemName takes the os-release text and a kernel release. It prefers PRETTY_NAME,
// otherwise NAME followed by VERSION, strips single or double quotes, and appends ", Linux" and
// the kernel. Text without these keys gives only the kernel part, and with no kernel either it
// gives plain "Linux".
TEST (PluginReport, LinuxSystemNameAndVersion)
{
    const struct
    {
        const char* osRelease;
        const char* expected;
    } cases[] = {
        { "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n",
          "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64" },
        { "NAME=Fedora\nVERSION=\"39 (Workstation Edition)\"\n", "Fedora 39 (Workstation Edition), Linux 6.1.0-18-amd64" },
        { "PRETTY_NAME='Arch Linux'\n", "Arch Linux, Linux 6.1.0-18-amd64" },
        { "", "Linux 6.1.0-18-amd64" },
        { "garbage without keys", "Linux 6.1.0-18-amd64" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (linuxSystemName (c.osRelease, "6.1.0-18-amd64"), c.expected) << c.osRelease;
    EXPECT_EQ (linuxSystemName ({}, {}), "Linux");
#if JUCE_LINUX
    // On Linux the live OS name must follow that same pattern.
    EXPECT_TRUE (currentHostFacts().operatingSystem.contains (", Linux ")) << currentHostFacts().operatingSystem;
#endif
}
