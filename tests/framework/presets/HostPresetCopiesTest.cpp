/*
 * Checks where copies of the user presets are put for hosts to find, and how
 * `HostPresetCopies::update` fills those folders. `foldersFor` takes a vendor, a product, a home
 * path and an LV2_PATH value, and gives an LV2 bundle folder, a VST3 preset folder and a problem
 * text. The fixture builds a scratch folder holding a store and both copy folders. `save` sets
 * Level and stores the processor's preset text, `update` copies the store through a `Maker`
 * wrapping the processor, and `turtleFiles` counts the LV2 files made. `Outcome` counts per format
 * what was written, left alone or failed, and `problems (folders)` turns that into messages.
 */
#include "framework/presets/HostPresetCopies.h"

#include "framework/base_processor/BaseProcessor.h"
#include "framework/base_processor/PluginInstance.h"

#include <gtest/gtest.h>

using namespace Kestrune;

#if ! JUCE_WINDOWS
// The LV2 bundle goes where LV2 hosts search first among the user's own folders.
TEST (HostPresetCopies, FoldersFollowLv2PathInsideTheHomeFolder)
{
    // An unset or empty LV2_PATH gives ~/.lv2. Otherwise the first entry inside the home folder
    // wins: in the third case /home/someone/plugins/lv2 comes before /home/someone/.lv2. "~/" is
    // read against the given home. A relative entry, and /home/someonelse (which only shares
    // leading text with the home path), are not inside it.
    const struct
    {
        const char* lv2Path;
        const char* bundleFolder;
    } cases[] = {
        { nullptr, "/home/someone/.lv2" },
        { "", "/home/someone/.lv2" },
        { "/usr/lib/lv2:/home/someone/plugins/lv2:/home/someone/.lv2", "/home/someone/plugins/lv2" },
        { "~/my-lv2:/usr/lib/lv2", "/home/someone/my-lv2" },
        { "/usr/lib/lv2:/usr/local/lib/lv2", "/home/someone/.lv2" }, // none of the user's: the usual one
        { "relative/lv2:/home/someonelse/lv2", "/home/someone/.lv2" },
    };
    for (const auto& c : cases)
    {
        // The last argument stands for the LV2_PATH value; null means unset.
        const auto folders = HostPresetCopies::foldersFor ("Kestrune", "Morvane", "/home/someone", c.lv2Path);
        EXPECT_EQ (folders.lv2Bundle.getFullPathName(), juce::String (c.bundleFolder) + "/Morvane-user-presets.lv2")
            << (c.lv2Path != nullptr ? c.lv2Path : "(unset)");
        // The VST3 folder depends only on home, vendor and product, never on LV2_PATH.
        EXPECT_EQ (folders.vst3Presets.getFullPathName(), "/home/someone/.vst3/presets/Kestrune/Morvane");
        EXPECT_EQ (folders.problem, "");
    }
}

// Without a home folder there is no place for copies: none is made in the root folder or the
// current one, and the user is told why.
TEST (HostPresetCopies, NoValidHomeNoCopies)
{
    // Each of these is refused as a home: unset, empty, relative, and a "~" no shell has expanded.
    for (const char* home : { (const char*) nullptr, "", "relative/home", "~" })
    {
        const auto folders = HostPresetCopies::foldersFor ("Kestrune", "Morvane", home, "/home/someone/.lv2");
        EXPECT_EQ (folders.lv2Bundle, juce::File()) << (home != nullptr ? home : "(unset)");
        EXPECT_EQ (folders.vst3Presets, juce::File());
        EXPECT_TRUE (folders.problem.contains ("HOME")) << folders.problem;
        // A default Outcome records no work, so its problems are exactly the folders' own problem.
        HostPresetCopies::Outcome nothingDone;
        EXPECT_EQ (nothingDone.problems (folders), juce::StringArray (folders.problem));
    }
}
#endif

namespace
{
/** A store of user presets and the two folders of copies, in a scratch folder. */
struct CopiesOfAStore : ::testing::Test
{
    // The temporary path is not created by TemporaryFile; SetUp makes it a folder and TearDown
    // removes it with everything in it.
    juce::TemporaryFile place;
    juce::File root, storeFolder;
    HostPresetCopies::Folders folders;
    std::unique_ptr<BaseProcessor> processor = createPluginInstance();

    void SetUp() override
    {
        root = place.getFile();
        ASSERT_TRUE (root.createDirectory());
        storeFolder = root.getChildFile ("Presets");
        // The empty third member is the problem text, so these folders count as usable.
        folders = { root.getChildFile ("lv2/Example-user-presets.lv2"), root.getChildFile ("vst3/Kestrune/Example"), {} };
    }
    void TearDown() override { root.deleteRecursively(); }

    void save (const juce::String& name, float level)
    {
        // Level differs from save to save, so presets saved with different levels hold different
        // text.
        processor->parameterState.getParameter ("Level")->setValueNotifyingHost (level);
        ASSERT_TRUE (UserPresetStore (storeFolder).save ({}, name, processor->userPresetText()).wasOk()) << name;
    }
    HostPresetCopies::Outcome update() const
    {
        return HostPresetCopies::update (UserPresetStore (storeFolder), HostPresetCopies::Maker (*processor), folders);
    }
    juce::Array<juce::File> turtleFiles() const
    {
        // Not recursive, and only turtle files whose name holds a hyphen are counted.
        return folders.lv2Bundle.findChildFiles (juce::File::findFiles, false, "*-*.ttl");
    }
};
} // namespace

TEST_F (CopiesOfAStore, NamesWhoseStringHashesAgreeKeepCopiesOfTheirOwn)
{
    // The two names are picked so their 64-bit string hashes are equal, as the next line asserts;
    // a copy named by that hash alone would let one preset overwrite the other.
    const auto first = juce::String::fromUTF8 ("Rock(\xe2\x80\x99"), second = juce::String::fromUTF8 ("Rock)\xe1\xbe\xb4");
    ASSERT_EQ (first.hashCode64(), second.hashCode64()) << "the pair collides in the 64-bit string hash";
    save (first, 0.25f);
    save (second, 0.75f);
    const auto outcome = update();
    EXPECT_TRUE (outcome.lv2.leftAlone.isEmpty() && outcome.lv2.failures.isEmpty());
    const auto files = turtleFiles();
    ASSERT_EQ (files.size(), 2);
    // Both sides are booleans: they differ only if exactly one of the two files holds "Rock(".
    EXPECT_NE (files[0].loadFileAsString().contains ("Rock("), files[1].loadFileAsString().contains ("Rock("))
        << "each file holds one of the two";
    // A second update finds both copies current and rewrites neither.
    EXPECT_EQ (update().lv2.written, 0) << "and they stay as they are";
}

TEST_F (CopiesOfAStore, EveryNameTheStoreAcceptsGetsItsCopies)
{
    juce::StringArray names;
    // Four names, from maxNameBytes - 3 up to the limit itself, each made of ASCII letters.
    for (int bytes = UserPresetStore::maxNameBytes - 3; bytes <= UserPresetStore::maxNameBytes; ++bytes)
        names.add (juce::String::repeatedString ("a", bytes));
    // A non-ASCII name, built from maxNameBytes / 2 repeats of one character, to test the limit in
    // bytes.
    names.add (juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), UserPresetStore::maxNameBytes / 2));
    for (const auto& name : names)
        save (name, 0.5f);
    const auto outcome = update();
    EXPECT_TRUE (outcome.vst3.failures.isEmpty()) << outcome.vst3.failures.joinIntoString ("\n");
    for (const auto& name : names)
        EXPECT_TRUE (folders.vst3Presets.getChildFile (name + ".vstpreset").existsAsFile()) << name.getNumBytesAsUTF8();
    // One LV2 turtle file per saved name, long names included.
    EXPECT_EQ (turtleFiles().size(), names.size());
}

#if ! JUCE_WINDOWS
TEST_F (CopiesOfAStore, ACopyThatCannotBeWrittenIsToldWithItsFolderAndTheReason)
{
    save ("Mine", 0.5f);
    // A plain file takes the place of the vst3 folder, so the VST3 preset folder beneath it cannot
    // be made.
    ASSERT_TRUE (root.getChildFile ("vst3").replaceWithText ("a file where a folder should be"));
    const auto outcome = update();
    const auto problems = outcome.problems (folders);
    ASSERT_EQ (problems.size(), 1) << problems.joinIntoString ("\n");
    EXPECT_TRUE (problems[0].startsWith (folders.vst3Presets.getFullPathName())) << problems[0];
    EXPECT_TRUE (problems[0].containsIgnoreCase ("cannot create")) << problems[0];
    // A failure in one format does not stop the other, and the store itself is left intact.
    EXPECT_EQ (turtleFiles().size(), 1) << "the LV2 copy is made all the same";
    EXPECT_TRUE (storeFolder.getChildFile ("Mine.xml").existsAsFile());
}
#endif

// A sandboxed host with its own XDG_DATA_HOME has a store of its own: the copies made from the
// user's store stay as they are, and the user is told where they come from.
TEST_F (CopiesOfAStore, CopiesOfAnotherStoreStayAndTheUserIsToldWhy)
{
    save ("Mine", 0.5f);
    // The first update, from the user's own store, establishes the copies.
    ASSERT_TRUE (update().problems (folders).isEmpty());
    const auto sandboxStore = root.getChildFile ("sandbox/Presets");
    ASSERT_TRUE (UserPresetStore (sandboxStore).save ({}, "Theirs", processor->userPresetText()).wasOk());
    // Same copy folders, different store: the existing copies were made from another one.
    const auto outcome = HostPresetCopies::update (UserPresetStore (sandboxStore), HostPresetCopies::Maker (*processor), folders);
    const auto problems = outcome.problems (folders);
    // Two messages, each naming the store the existing copies came from and telling the user to
    // delete that folder.
    ASSERT_EQ (problems.size(), 2) << problems.joinIntoString ("\n");
    for (const auto& problem : problems)
        EXPECT_TRUE (problem.contains ("made from the presets in " + storeFolder.getFullPathName())
                     && problem.contains ("delete that folder"))
            << problem;
    EXPECT_TRUE (folders.vst3Presets.getChildFile ("Mine.vstpreset").existsAsFile());
    // Nothing from the sandbox store is written over the user's copies.
    EXPECT_FALSE (folders.vst3Presets.getChildFile ("Theirs.vstpreset").exists());
    EXPECT_EQ (turtleFiles().size(), 1);
}
