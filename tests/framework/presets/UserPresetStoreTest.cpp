/*
 * Tests `UserPresetStore`, which keeps each user preset as an .xml file in a folder, with an
 * optional group subfolder. The fixture points a store at a Presets folder under a fresh temporary
 * path, and `listed` shows entries as "group/name" in list order. Tests then call save, list,
 * listing, rename and remove on that folder and check the files on disk. They cover name rules,
 * list order, case handling, and limits on how much a listing reads.
 */
#include "framework/presets/UserPresetStore.h"

#include <gtest/gtest.h>

using namespace Kestrune;

namespace
{
struct StoreFixture : ::testing::Test
{
    // The Presets folder is not made until the first save, so a new store lists nothing.
    juce::TemporaryFile home;
    juce::File folder;
    std::unique_ptr<UserPresetStore> store;

    void SetUp() override
    {
        folder = home.getFile().getChildFile ("Presets");
        store = std::make_unique<UserPresetStore> (folder);
    }
    void TearDown() override { home.getFile().deleteRecursively(); }

    std::vector<std::string> listed() const
    {
        std::vector<std::string> names;
        for (const auto& entry : store->list())
            names.push_back ((entry.group.isEmpty() ? "" : entry.group + "/").toStdString() + entry.name.toStdString());
        return names;
    }
};
} // namespace

#if ! JUCE_WINDOWS // Windows keeps them in %APPDATA%
// `folderFor (product, home, XDG_DATA_HOME)` uses the data folder only if it is an absolute path;
// otherwise it falls back to home/.local/share.
TEST (UserPresetStore, FolderFollowsXdgDataHome)
{
    const juce::File home ("/home/someone");
    EXPECT_EQ (UserPresetStore::folderFor ("Morvane", home, nullptr).getFullPathName(),
               "/home/someone/.local/share/Kestrune/Morvane/Presets");
    EXPECT_EQ (UserPresetStore::folderFor ("Morvane", home, "/data").getFullPathName(), "/data/Kestrune/Morvane/Presets");
    EXPECT_EQ (UserPresetStore::folderFor ("Morvane", home, "relative/path").getFullPathName(),
               "/home/someone/.local/share/Kestrune/Morvane/Presets")
        << "a relative path is no data folder and is ignored";
    EXPECT_EQ (UserPresetStore::folderFor ("Morvane", home, "").getFullPathName(),
               "/home/someone/.local/share/Kestrune/Morvane/Presets");
    for (const char* unexpanded : { "~/data", "~nosuchuser/data", "~" })
        EXPECT_EQ (UserPresetStore::folderFor ("Morvane", home, unexpanded).getFullPathName(),
                   "/home/someone/.local/share/Kestrune/Morvane/Presets")
            << unexpanded << ": no shell expanded it, so it is no absolute path";
}
#endif

// Top-level presets come first, then groups in order. Names sort regardless of case: Bright before
// warm, and Airy, close, Dusty. A file in a deeper folder counts under its top-level group.
// Non-.xml files and hidden files are not listed.
TEST_F (StoreFixture, SavedPresetsAreListedTopFirstThenByGroup)
{
    EXPECT_TRUE (store->list().empty()) << "no folder yet";
    for (const auto& [group, name] : std::vector<std::pair<juce::String, juce::String>> {
             { "", "warm" }, { "Vocals", "Airy" }, { "", "Bright" }, { "Drums", "kick" }, { "Vocals", "close" } })
        ASSERT_TRUE (store->save (group, name, "<x/>").wasOk()) << name;
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("not a preset"));
    ASSERT_TRUE (folder.getChildFile (".hidden.xml").replaceWithText ("<x/>"));
    // A file deeper down belongs to the group it is in, whatever the system's separator.
    ASSERT_TRUE (folder.getChildFile ("Vocals").getChildFile ("Old").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Vocals").getChildFile ("Old").getChildFile ("Dusty.xml").replaceWithText ("<x/>"));
    EXPECT_EQ (listed(),
               (std::vector<std::string> { "Bright", "warm", "Drums/kick", "Vocals/Airy", "Vocals/close", "Vocals/Dusty" }));
    ASSERT_TRUE (folder.getChildFile ("Vocals").getChildFile ("Old").deleteRecursively());
    EXPECT_EQ (folder.getChildFile ("Vocals/Airy.xml").loadFileAsString(), "<x/>");

    // Saving under a taken name replaces that preset, and leaves no temporary file behind.
    ASSERT_TRUE (store->save ("", "warm", "<y/>").wasOk());
    EXPECT_EQ (folder.getChildFile ("warm.xml").loadFileAsString(), "<y/>");
    // ignoreHiddenFiles leaves .hidden.xml out, which leaves exactly the five named.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 5)
        << "warm, Bright, notes.txt and the two groups";
}

TEST_F (StoreFixture, NamesThatAreNoPlainNameAreRefused)
{
    // Empty, blank, path-like, hidden, padded, and control-character names are each refused with
    // the same message prefix.
    for (const char* name : { "", "   ", "a/b", "..", ".hidden", " padded", "tab\there", "back\\slash" })
    {
        const auto saved = store->save ("", name, "<x/>");
        EXPECT_TRUE (saved.failed()) << "'" << name << "'";
        EXPECT_TRUE (saved.getErrorMessage().startsWith ("cannot save the preset: ")) << saved.getErrorMessage();
    }
    EXPECT_TRUE (store->save ("../outside", "name", "<x/>").failed());
    EXPECT_TRUE (store->save ("", juce::String::fromUTF8 ("Überdrive – 2"), "<x/>").wasOk()) << "any printable name";
    EXPECT_FALSE (home.getFile().getChildFile ("outside").exists());
}

TEST_F (StoreFixture, RenameAndDeleteWorkOnTheListedFile)
{
    ASSERT_TRUE (store->save ("Vocals", "Airy", "<a/>").wasOk());
    ASSERT_TRUE (store->save ("Vocals", "Close", "<c/>").wasOk());
    auto entries = store->list();
    ASSERT_EQ (entries.size(), 2u);

    // entries[0] is Airy, since the list sorts Airy before Close.
    const auto taken = store->rename (entries[0], "Close");
    EXPECT_TRUE (taken.failed());
    EXPECT_EQ (taken.getErrorMessage(), "cannot rename Airy: a preset named Close is already there");
    EXPECT_EQ (folder.getChildFile ("Vocals/Close.xml").loadFileAsString(), "<c/>") << "untouched";

    EXPECT_TRUE (store->rename (entries[0], "Breathy").wasOk());
    // entries[0] still names Airy.xml, which the rename moved, so a second rename through it
    // fails.
    EXPECT_TRUE (store->rename (entries[0], "Again").failed()) << "the old file is gone";
    EXPECT_EQ (listed(), (std::vector<std::string> { "Vocals/Breathy", "Vocals/Close" }));
    EXPECT_EQ (folder.getChildFile ("Vocals/Breathy.xml").loadFileAsString(), "<a/>");

    entries = store->list();
    // Relisted, entries[1] is Close. Removing it twice fails the second time because the file is
    // gone.
    EXPECT_TRUE (store->remove (entries[1]).wasOk());
    EXPECT_TRUE (store->remove (entries[1]).failed());
    EXPECT_EQ (listed(), (std::vector<std::string> { "Vocals/Breathy" }));

    // The entry's file lies beside the temporary path, outside the store; remove must refuse it.
    const UserPresetStore::Entry elsewhere { "", "x", home.getFile().getSiblingFile ("x.xml") };
    EXPECT_TRUE (store->remove (elsewhere).failed()) << "nothing outside the store is touched";
}

// Names are limited in bytes: 240 ASCII bytes save and 241 do not. Multi-byte names are held to
// the same byte count. Characters and device names that some systems refuse are refused
// everywhere, whatever their case, extension, trailing space or trailing dot. Console and COM10
// are ordinary names. Each case is tried as a name, through problemWithName, and as a group.
TEST_F (StoreFixture, NamesAreMeasuredInBytesAndCheckedForEverySystem)
{
    const auto repeated = [] (const char* utf8, int times) {
        return juce::String::repeatedString (juce::String::fromUTF8 (utf8), times);
    };
    const struct
    {
        juce::String name;
        bool saves;
    } cases[] = {
        { repeated ("x", 240), true },
        { repeated ("x", 241), false },
        { repeated ("\xf0\x9f\x8e\xb8", 60), true }, // a guitar, 4 bytes each: 240
        { repeated ("\xf0\x9f\x8e\xb8", 62), false },
        { repeated ("\xe9\x9f\xb3", 80), true }, // CJK, 3 bytes each: 240
        { repeated ("\xe9\x9f\xb3", 82), false },
        { "What?", false },
        { "a*b", false },
        { "x|y", false },
        { "<tag>", false },
        { "say \"hi\"", false },
        { "c:drive", false },
        { "CON", false },
        { "nul", false },
        { "com1", false },
        { "NUL.backup", false },
        { "Lpt9 ", false },
        { "ends.", false },
        { "Console", true },
        { "COM10", true },
        { "~", true },
    };
    for (const auto& c : cases)
    {
        const auto saved = store->save ("", c.name, "<x/>");
        EXPECT_EQ (saved.wasOk(), c.saves) << c.name << ": " << saved.getErrorMessage();
        EXPECT_EQ (UserPresetStore::problemWithName (c.name).isEmpty(), c.saves) << c.name;
        // The same rules hold for a group name.
        EXPECT_EQ (store->save (c.name, "In a group", "<x/>").wasOk(), c.saves) << "as a group: " << c.name;
    }
}

TEST_F (StoreFixture, EveryFileLandsInsideTheFolderWhateverTheName)
{
    // JUCE reads a path starting with ~ as a home folder; a preset's name is only a name.
    ASSERT_TRUE (store->save ("~", "Home", "<h/>").wasOk());
    ASSERT_TRUE (store->save ("~root", "Root", "<r/>").wasOk());
    ASSERT_TRUE (store->save ("", "Moving", "<m/>").wasOk());
    auto entries = store->list();
    const auto moving = std::find_if (entries.begin(), entries.end(), [] (const auto& e) { return e.name == "Moving"; });
    ASSERT_NE (moving, entries.end());
    ASSERT_TRUE (store->rename (*moving, "~Moved").wasOk());

    // The top-level "~Moved" comes first, then the groups "~" and "~root".
    EXPECT_EQ (listed(), (std::vector<std::string> { "~Moved", "~/Home", "~root/Root" }));
    for (const auto& entry : store->list())
        EXPECT_TRUE (entry.file.isAChildOf (folder)) << entry.file.getFullPathName();
    // The path is joined as text, so a file is found only in a literal "~" folder inside the
    // store.
    EXPECT_TRUE (juce::File (folder.getFullPathName() + "/~/Home.xml").existsAsFile());
    // renamedFile keeps the new file in the old file's folder even for a name starting with ~.
    EXPECT_EQ (UserPresetStore::renamedFile (folder.getChildFile ("x.xml"), "~y").getParentDirectory(), folder);
}

TEST_F (StoreFixture, ARenameNeverReplacesAnotherPreset)
{
#if ! JUCE_WINDOWS // a disk that tells case apart
    // Two files: renaming one to the other's name would delete it.
    ASSERT_TRUE (store->save ("", "Warm", "<upper/>").wasOk());
    ASSERT_TRUE (store->save ("", "warm", "<lower/>").wasOk());
    const auto entries = store->list();
    ASSERT_EQ (entries.size(), 2u);
    const auto upper = entries[0].name == "Warm" ? entries[0] : entries[1];
    // On a case-sensitive disk both files exist, so renaming Warm to warm would overwrite the
    // other preset; it must fail and leave both contents.
    EXPECT_TRUE (store->rename (upper, "warm").failed());
    EXPECT_EQ (folder.getChildFile ("Warm.xml").loadFileAsString(), "<upper/>");
    EXPECT_EQ (folder.getChildFile ("warm.xml").loadFileAsString(), "<lower/>");
#endif
    // A change of case of a preset alone is a rename like any other, on every disk.
    ASSERT_TRUE (store->save ("", "Cold", "<cold/>").wasOk());
    const auto listedNow = store->list();
    const auto cold = std::find_if (listedNow.begin(), listedNow.end(), [] (const auto& e) { return e.name == "Cold"; });
    ASSERT_NE (cold, listedNow.end());
    // Only the case changes. The rename succeeds, and afterwards no entry keeps the old spelling.
    EXPECT_TRUE (store->rename (*cold, "cold").wasOk());
    EXPECT_EQ (folder.getChildFile ("cold.xml").loadFileAsString(), "<cold/>");
    for (const auto& entry : store->list())
        EXPECT_NE (entry.name, "Cold");
}

#if ! JUCE_WINDOWS // a disk that tells case apart
TEST_F (StoreFixture, GroupsDifferingOnlyInCaseKeepTheirPresetsTogether)
{
    // Three groups differing only in case, 20 presets each: 60 entries.
    for (const char* group : { "Bass", "bass", "BASS" })
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE (store->save (group, "Preset " + juce::String (i), "<x/>").wasOk());
    const auto entries = store->list();
    ASSERT_EQ (entries.size(), 60u);
    int runs = 0;
    for (size_t i = 0; i < entries.size(); ++i)
        runs += (i == 0 || entries[i].group != entries[i - 1].group) ? 1 : 0;
    EXPECT_EQ (runs, 3) << "one heading a group";
}
#endif

TEST_F (StoreFixture, ListingLooksAtABoundedNumberOfEntries)
{
    // A preset folder holding another program's many files is listed in bounded time: only so
    // many entries, of any kind, are looked at.
    ASSERT_TRUE (store->save ("Group", "Preset", "<x/>").wasOk());
    // Even i gives 20 .xml files and odd i gives 20 .txt files. Together with Group/Preset, 21
    // presets are listed.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE (folder.getChildFile (i % 2 == 0 ? "p" + juce::String (i) + ".xml" : "other" + juce::String (i) + ".txt")
                         .create()
                         .wasOk());
    EXPECT_EQ (store->list().size(), 21u);
    EXPECT_TRUE (store->listing().complete);
    // A limit of 10 looks at too few entries, and the listing marks itself incomplete.
    EXPECT_LE (store->list (10).size(), 10u);
    EXPECT_FALSE (store->listing (10).complete) << "a list cut short says so: nothing is deleted on its word";
    EXPECT_GT (UserPresetStore::maxEntriesLooked, UserPresetStore::maxPresets);
}

TEST_F (StoreFixture, OnlyPresetFilesCountTowardTheCap)
{
    // A sample library kept in the preset folder: its files are passed over, every preset listed.
    for (int i = 0; i < 6000; ++i)
        ASSERT_TRUE (folder.getChildFile ("Samples/kick" + juce::String (i) + ".wav").create().wasOk());
    ASSERT_TRUE (store->save ("Zeta", "Last", "<x/>").wasOk());
    ASSERT_TRUE (store->save ("", "First", "<x/>").wasOk());
    const auto listing = store->listing();
    EXPECT_TRUE (listing.complete);
    ASSERT_EQ (listing.entries.size(), 2u);
    // Last, in group Zeta, comes after the top-level First.
    EXPECT_EQ (listing.entries[1].name, "Last");
}
