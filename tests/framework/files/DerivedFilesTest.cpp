#include "framework/files/DerivedFiles.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Kestrune;

namespace
{
juce::MemoryBlock bytes (const char* text)
{
    return { text, std::strlen (text) };
}

struct DerivedFolder : ::testing::Test
{
    juce::TemporaryFile place;
    juce::File root, folder;

    void SetUp() override
    {
        root = place.getFile();
        ASSERT_TRUE (root.createDirectory());
        folder = root.getChildFile ("Copies");
    }
    void TearDown() override { root.deleteRecursively(); }

    DerivedFiles::Outcome update (const std::vector<DerivedFiles::File>& wanted, bool owns = false) const
    {
        return DerivedFiles (folder, owns).update (wanted);
    }
    juce::String text (const juce::String& path) const { return folder.getChildFile (path).loadFileAsString(); }
};
} // namespace

TEST_F (DerivedFolder, WritesWhatIsMissingOrStaleAndNothingElse)
{
    auto outcome = update ({ { "a.txt", bytes ("one") }, { "Group/b.txt", bytes ("two") } });
    EXPECT_EQ (outcome.written, 2);
    EXPECT_EQ (text ("a.txt"), "one");
    EXPECT_EQ (text ("Group/b.txt"), "two");

    const auto before = folder.getChildFile ("a.txt").getLastModificationTime();
    outcome = update ({ { "a.txt", bytes ("one") }, { "Group/b.txt", bytes ("two") } });
    EXPECT_EQ (outcome.written, 0) << "already in step";
    EXPECT_EQ (folder.getChildFile ("a.txt").getLastModificationTime(), before);

    ASSERT_TRUE (folder.getChildFile ("a.txt").deleteFile()); // the user deletes a copy by hand
    outcome = update ({ { "a.txt", bytes ("one") }, { "Group/b.txt", bytes ("changed") } });
    EXPECT_EQ (outcome.written, 2) << "the missing copy comes back, the stale one is written anew";
    EXPECT_EQ (text ("a.txt"), "one");
    EXPECT_EQ (text ("Group/b.txt"), "changed");
    EXPECT_TRUE (outcome.leftAlone.isEmpty());
    EXPECT_TRUE (outcome.failures.isEmpty());
}

TEST_F (DerivedFolder, DeletesOnlyItsOwnFilesThatNoOneChanged)
{
    update ({ { "a.txt", bytes ("one") }, { "Group/b.txt", bytes ("two") }, { "c.txt", bytes ("three") } });
    ASSERT_TRUE (folder.getChildFile ("c.txt").replaceWithText ("a host saved over it"));
    ASSERT_TRUE (folder.getChildFile ("mine.txt").replaceWithText ("a host's own file"));

    const auto outcome = update ({ { "a.txt", bytes ("one") } });
    EXPECT_EQ (outcome.removed, 1);
    EXPECT_FALSE (folder.getChildFile ("Group").exists()) << "the group's file and then its empty folder go";
    EXPECT_EQ (text ("c.txt"), "a host saved over it") << "changed since written: someone else's now";
    EXPECT_EQ (text ("mine.txt"), "a host's own file");

    update ({});
    EXPECT_FALSE (folder.getChildFile ("a.txt").exists());
    EXPECT_FALSE (folder.getChildFile (DerivedFiles::indexName).exists()) << "nothing of ours is left to list";
    EXPECT_TRUE (folder.getChildFile ("c.txt").exists());
}

TEST_F (DerivedFolder, NeverReplacesAnotherProgramsFile)
{
    ASSERT_TRUE (folder.getChildFile ("Group").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Group/b.txt").replaceWithText ("theirs"));
    ASSERT_TRUE (folder.getChildFile ("same.txt").replaceWithText ("same"));
    auto outcome = update ({ { "Group/b.txt", bytes ("ours") }, { "same.txt", bytes ("same") } });
    EXPECT_EQ (text ("Group/b.txt"), "theirs");
    EXPECT_EQ (outcome.leftAlone, juce::StringArray ("Group/b.txt"));

    // One that holds exactly our bytes became ours, and goes when no longer wanted.
    outcome = update ({});
    EXPECT_FALSE (folder.getChildFile ("same.txt").exists());
    EXPECT_EQ (text ("Group/b.txt"), "theirs");
}

TEST_F (DerivedFolder, AnOwnedFolderWithoutAnIndexIsSomeoneElses)
{
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("manifest.ttl").replaceWithText ("their bundle"));
    auto outcome = update ({ { "manifest.ttl", bytes ("ours") }, { "p.ttl", bytes ("ours") } }, true);
    EXPECT_EQ (outcome.written, 0);
    EXPECT_EQ (text ("manifest.ttl"), "their bundle");
    EXPECT_FALSE (folder.getChildFile ("p.ttl").exists());
    EXPECT_EQ (outcome.leftAlone.size(), 1);

    ASSERT_TRUE (folder.deleteRecursively());
    outcome = update ({ { "manifest.ttl", bytes ("ours") } }, true);
    EXPECT_EQ (outcome.written, 1);
    update ({}, true);
    EXPECT_FALSE (folder.exists()) << "our folder goes with the last of our files";
}

TEST_F (DerivedFolder, ADamagedIndexNeverReachesOutside)
{
    const auto outside = root.getChildFile ("outside.txt");
    ASSERT_TRUE (outside.replaceWithText ("precious"));
    update ({ { "a.txt", bytes ("precious") } });
    const auto index = folder.getChildFile (DerivedFiles::indexName);
    // The index's digest is that of "precious": only the path keeps the file outside safe.
    const auto digestLine = index.loadFileAsString().upToFirstOccurrenceOf ("\t", false, false);
    for (const auto& path : juce::StringArray { "../outside.txt", outside.getFullPathName(), "./../outside.txt", "" })
    {
        ASSERT_TRUE (index.replaceWithText (digestLine + "\t" + path + "\n\x01garbage\n"));
        update ({});
        EXPECT_EQ (outside.loadFileAsString(), "precious") << path;
    }
    EXPECT_EQ (update ({ { "../escape.txt", bytes ("x") } }).failures.size(), 1) << "nor do wanted paths";
    EXPECT_FALSE (root.getChildFile ("escape.txt").exists());
}

#if ! JUCE_WINDOWS
TEST_F (DerivedFolder, LeavesAnythingButARegularFileAlone)
{
    ASSERT_TRUE (folder.createDirectory());
    const auto target = root.getChildFile ("target.txt");
    ASSERT_TRUE (target.replaceWithText ("pointed at"));
    ASSERT_EQ (mkfifo (folder.getChildFile ("fifo.txt").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (symlink (target.getFullPathName().toRawUTF8(), folder.getChildFile ("link.txt").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (folder.getChildFile ("folder.txt").createDirectory());
    ASSERT_EQ (symlink ("/dev/zero", folder.getChildFile ("device.txt").getFullPathName().toRawUTF8()), 0);

    const auto outcome = update ({ { "fifo.txt", bytes ("x") },
                                   { "link.txt", bytes ("x") },
                                   { "folder.txt", bytes ("x") },
                                   { "device.txt", bytes ("x") } }); // returns: nothing waits on the FIFO
    EXPECT_EQ (outcome.leftAlone.size(), 4);
    EXPECT_EQ (target.loadFileAsString(), "pointed at");
    EXPECT_TRUE (folder.getChildFile ("link.txt").isSymbolicLink());
    EXPECT_TRUE (folder.getChildFile ("folder.txt").isDirectory());
    struct stat info
    {};
    ASSERT_EQ (stat (folder.getChildFile ("fifo.txt").getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
}
#endif
