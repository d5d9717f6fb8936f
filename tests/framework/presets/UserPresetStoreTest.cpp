#include "framework/presets/UserPresetStore.h"

#include <gtest/gtest.h>

using namespace Kestrune;

namespace
{
struct StoreFixture : ::testing::Test
{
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
TEST (UserPresetStore, FolderFollowsXdgDataHome)
{
    const juce::File home ("/home/someone");
    EXPECT_EQ (UserPresetStore::folderFor ("Morvane", home, nullptr).getFullPathName(), "/home/someone/.local/share/Kestrune/Morvane/Presets");
    EXPECT_EQ (UserPresetStore::folderFor ("Morvane", home, "/data").getFullPathName(), "/data/Kestrune/Morvane/Presets");
    EXPECT_EQ (UserPresetStore::folderFor ("Morvane", home, "relative/path").getFullPathName(), "/home/someone/.local/share/Kestrune/Morvane/Presets")
        << "a relative path is no data folder and is ignored";
    EXPECT_EQ (UserPresetStore::folderFor ("Morvane", home, "").getFullPathName(), "/home/someone/.local/share/Kestrune/Morvane/Presets");
}
#endif

TEST_F (StoreFixture, SavedPresetsAreListedTopFirstThenByGroup)
{
    EXPECT_TRUE (store->list().empty()) << "no folder yet";
    for (const auto& [group, name] : std::vector<std::pair<juce::String, juce::String>> {
             { "", "warm" }, { "Vocals", "Airy" }, { "", "Bright" }, { "Drums", "kick" }, { "Vocals", "close" } })
        ASSERT_TRUE (store->save (group, name, "<x/>").wasOk()) << name;
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("not a preset"));
    ASSERT_TRUE (folder.getChildFile (".hidden.xml").replaceWithText ("<x/>"));
    EXPECT_EQ (listed(), (std::vector<std::string> { "Bright", "warm", "Drums/kick", "Vocals/Airy", "Vocals/close" }));
    EXPECT_EQ (folder.getChildFile ("Vocals/Airy.xml").loadFileAsString(), "<x/>");

    // Saving under a taken name replaces that preset, and leaves no temporary file behind.
    ASSERT_TRUE (store->save ("", "warm", "<y/>").wasOk());
    EXPECT_EQ (folder.getChildFile ("warm.xml").loadFileAsString(), "<y/>");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 5) << "warm, Bright, notes.txt and the two groups";
}

TEST_F (StoreFixture, NamesThatAreNoPlainNameAreRefused)
{
    for (const char* name : { "", "   ", "a/b", "..", ".hidden", " padded", "tab\there", "back\\slash" })
    {
        const auto saved = store->save ("", name, "<x/>");
        EXPECT_TRUE (saved.failed()) << "'" << name << "'";
        EXPECT_TRUE (saved.getErrorMessage().startsWith ("cannot save the preset: ")) << saved.getErrorMessage();
    }
    EXPECT_TRUE (store->save ("../outside", "name", "<x/>").failed());
    EXPECT_TRUE (store->save ("", juce::String::repeatedString ("x", 101), "<x/>").failed());
    EXPECT_TRUE (store->save ("", juce::String::fromUTF8 ("Überdrive – 2"), "<x/>").wasOk()) << "any printable name";
    EXPECT_FALSE (home.getFile().getChildFile ("outside").exists());
}

TEST_F (StoreFixture, RenameAndDeleteWorkOnTheListedFile)
{
    ASSERT_TRUE (store->save ("Vocals", "Airy", "<a/>").wasOk());
    ASSERT_TRUE (store->save ("Vocals", "Close", "<c/>").wasOk());
    auto entries = store->list();
    ASSERT_EQ (entries.size(), 2u);

    const auto taken = store->rename (entries[0], "Close");
    EXPECT_TRUE (taken.failed());
    EXPECT_EQ (taken.getErrorMessage(), "cannot rename Airy: a preset named Close is already there");
    EXPECT_EQ (folder.getChildFile ("Vocals/Close.xml").loadFileAsString(), "<c/>") << "untouched";

    EXPECT_TRUE (store->rename (entries[0], "Breathy").wasOk());
    EXPECT_TRUE (store->rename (entries[0], "Again").failed()) << "the old file is gone";
    EXPECT_EQ (listed(), (std::vector<std::string> { "Vocals/Breathy", "Vocals/Close" }));
    EXPECT_EQ (folder.getChildFile ("Vocals/Breathy.xml").loadFileAsString(), "<a/>");

    entries = store->list();
    EXPECT_TRUE (store->remove (entries[1]).wasOk());
    EXPECT_TRUE (store->remove (entries[1]).failed());
    EXPECT_EQ (listed(), (std::vector<std::string> { "Vocals/Breathy" }));

    const UserPresetStore::Entry elsewhere { "", "x", home.getFile().getSiblingFile ("x.xml") };
    EXPECT_TRUE (store->remove (elsewhere).failed()) << "nothing outside the store is touched";
}
