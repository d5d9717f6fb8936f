/*
 * Tests DerivedFiles, which keeps a folder of generated copies in step with a wanted list of
 * relative paths and their bytes. It records what it wrote in an index file of digest-tab-path
 * lines. update writes files that are missing or stale and deletes its own files that are no
 * longer wanted and are unchanged since written. It reports counts written and removed, paths left
 * alone, failures and a different recorded source. Each test gets a fresh temporary root with the
 * folder "Copies" below it, created by update when needed. Passing true for owns lets the class
 * remove the folder itself along with its last file.
 */
#include "framework/files/DerivedFiles.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <thread>
#include <tuple>

#if ! JUCE_WINDOWS
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Kestrune;

namespace
{
// The text's bytes without the terminating zero.
juce::MemoryBlock bytes (const char* text)
{
    return { text, std::strlen (text) };
}

struct DerivedFolder : ::testing::Test
{
    // TemporaryFile supplies only a unique path, used here as a directory; the tree beneath it is
    // removed in TearDown.
    juce::TemporaryFile place;
    juce::File root, folder;

    void SetUp() override
    {
        root = place.getFile();
        ASSERT_TRUE (root.createDirectory());
        // Not created here: tests rely on update creating it, or create it themselves.
        folder = root.getChildFile ("Copies");
    }
    void TearDown() override { root.deleteRecursively(); }

    // A new DerivedFiles per call, so nothing carries over between updates except what is on disk.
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
    // An unchanged wanted file is not rewritten, and its modification time shows it.
    EXPECT_EQ (folder.getChildFile ("a.txt").getLastModificationTime(), before);

    ASSERT_TRUE (folder.getChildFile ("a.txt").deleteFile()); // the user deletes a copy by hand
    outcome = update ({ { "a.txt", bytes ("one") }, { "Group/b.txt", bytes ("changed") } });
    // Both count as written: a.txt, which was missing, and b.txt, whose bytes changed.
    EXPECT_EQ (outcome.written, 2) << "the missing copy comes back, the stale one is written anew";
    EXPECT_EQ (text ("a.txt"), "one");
    EXPECT_EQ (text ("Group/b.txt"), "changed");
    EXPECT_TRUE (outcome.leftAlone.isEmpty());
    EXPECT_TRUE (outcome.failures.isEmpty());
}

TEST_F (DerivedFolder, DeletesOnlyItsOwnFilesThatNoOneChanged)
{
    update ({ { "a.txt", bytes ("one") }, { "Group/b.txt", bytes ("two") }, { "c.txt", bytes ("three") } });
    // Its bytes no longer match the digest recorded when it was written, so the class no longer
    // treats it as its own.
    ASSERT_TRUE (folder.getChildFile ("c.txt").replaceWithText ("a host saved over it"));
    ASSERT_TRUE (folder.getChildFile ("mine.txt").replaceWithText ("a host's own file"));

    const auto outcome = update ({ { "a.txt", bytes ("one") } });
    // Only Group/b.txt goes; c.txt was changed and mine.txt was never listed.
    EXPECT_EQ (outcome.removed, 1);
    EXPECT_FALSE (folder.getChildFile ("Group").exists()) << "the group's file and then its empty folder go";
    EXPECT_EQ (text ("c.txt"), "a host saved over it") << "changed since written: someone else's now";
    EXPECT_EQ (text ("mine.txt"), "a host's own file");

    update ({});
    EXPECT_FALSE (folder.getChildFile ("a.txt").exists());
    // The empty list removes a.txt, and with no entry left the index file is deleted too.
    EXPECT_FALSE (folder.getChildFile (DerivedFiles::indexName).exists()) << "nothing of ours is left to list";
    EXPECT_TRUE (folder.getChildFile ("c.txt").exists());
}

TEST_F (DerivedFolder, NeverReplacesAnotherProgramsFile)
{
    ASSERT_TRUE (folder.getChildFile ("Group").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Group/b.txt").replaceWithText ("theirs"));
    ASSERT_TRUE (folder.getChildFile ("same.txt").replaceWithText ("same"));
    // Group/b.txt exists with other bytes and is reported, not replaced. same.txt already holds
    // the wanted bytes and is taken over without a conflict.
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
    // owns is true but there is no index, so nothing is written, neither the clashing manifest nor
    // the new p.ttl. A single entry is reported rather than one per file.
    auto outcome = update ({ { "manifest.ttl", bytes ("ours") }, { "p.ttl", bytes ("ours") } }, true);
    EXPECT_EQ (outcome.written, 0);
    EXPECT_EQ (text ("manifest.ttl"), "their bundle");
    EXPECT_FALSE (folder.getChildFile ("p.ttl").exists());
    EXPECT_EQ (outcome.leftAlone.size(), 1);

    ASSERT_TRUE (folder.deleteRecursively());
    // Once the folder is gone, the class creates it and writes into it.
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
        // Each hostile path is followed by a malformed line, so the parser also meets input it
        // cannot split.
        ASSERT_TRUE (index.replaceWithText (digestLine + "\t" + path + "\n\x01garbage\n"));
        update ({});
        EXPECT_EQ (outside.loadFileAsString(), "precious") << path;
    }
    // A wanted path climbing out of the folder is counted as a failure and never written.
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
    // A link to a device stands in as the fourth kind of file that is not regular.
    ASSERT_EQ (symlink ("/dev/zero", folder.getChildFile ("device.txt").getFullPathName().toRawUTF8()), 0);

    const auto outcome = update ({ { "fifo.txt", bytes ("x") },
                                   { "link.txt", bytes ("x") },
                                   { "folder.txt", bytes ("x") },
                                   { "device.txt", bytes ("x") } }); // returns: nothing waits on the FIFO
    // All four are reported and none is replaced; the checks below show the link's target, the
    // directory and the FIFO kept intact.
    EXPECT_EQ (outcome.leftAlone.size(), 4);
    EXPECT_EQ (target.loadFileAsString(), "pointed at");
    EXPECT_TRUE (folder.getChildFile ("link.txt").isSymbolicLink());
    EXPECT_TRUE (folder.getChildFile ("folder.txt").isDirectory());
    struct stat info
    {};
    // stat follows links, but fifo.txt is no link, so S_ISFIFO checks the entry itself.
    ASSERT_EQ (stat (folder.getChildFile ("fifo.txt").getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
}
#endif

TEST_F (DerivedFolder, CopiesMadeFromAnotherSourceAreLeftAlone)
{
    // The first field of an Owner is the source path recorded for the folder; the two owners
    // differ only in it.
    const DerivedFiles::Owner first { "/home/someone/.local/share/Presets", {} }, second { "/sandbox/data/Presets", {} };
    DerivedFiles (folder, false, first).update ({ { "a.txt", bytes ("first's") } });
    const auto outcome = DerivedFiles (folder, false, second).update ({ { "b.txt", bytes ("second's") } });
    // The second owner finds the folder recorded for the first, reports that source and neither
    // writes nor deletes.
    EXPECT_EQ (outcome.otherSource, first.source);
    EXPECT_EQ (text ("a.txt"), "first's") << "neither deleted";
    EXPECT_FALSE (folder.getChildFile ("b.txt").exists()) << "nor joined by the other's";
    EXPECT_EQ (DerivedFiles (folder, false, first).update ({}).removed, 1) << "the first still keeps its own";
}

TEST_F (DerivedFolder, AListCutShortDeletesNothing)
{
    update ({ { "a.txt", bytes ("one") }, { "b.txt", bytes ("two") } });
    // Passing false as the second argument marks the list as possibly incomplete, so files missing
    // from it are kept.
    auto outcome = DerivedFiles (folder, false).update ({ { "a.txt", bytes ("one") } }, false);
    EXPECT_EQ (outcome.removed, 0);
    EXPECT_EQ (text ("b.txt"), "two");
    outcome = update ({ { "a.txt", bytes ("one") } });
    EXPECT_EQ (outcome.removed, 1) << "still ours: a complete list deletes it";
}

TEST_F (DerivedFolder, ReadsAndRewritesItsOwnFilesOfAnySizeItMakes)
{
    // 3 MiB and 4 MiB (3,145,728 and 4,194,304 bytes). These files must still be read back for
    // digest checks and then rewritten and removed.
    juce::MemoryBlock large (3 << 20), larger (4 << 20);
    large.fillWith ('a');
    larger.fillWith ('b');
    update ({ { "manifest.ttl", large } }, true);
    auto outcome = update ({ { "manifest.ttl", larger } }, true);
    EXPECT_EQ (outcome.written, 1);
    EXPECT_TRUE (outcome.leftAlone.isEmpty());
    EXPECT_EQ (folder.getChildFile ("manifest.ttl").getSize(), (juce::int64) larger.getSize());
    update ({}, true);
    EXPECT_FALSE (folder.exists());
}

TEST_F (DerivedFolder, AnOwnedFolderRecognisesItsFilesTheIndexLost)
{
    // A program killed between writing a file and its index, or the index of an older version
    // that two instances wrote at once: the manifest is ours by its mark.
    const DerivedFiles::Owner owner { {}, "Made by Example" };
    DerivedFiles (folder, true, owner)
        .update ({ { "p1.ttl", bytes ("# Made by Example\np1") }, { "manifest.ttl", bytes ("# Made by Example\n1") } });
    const auto index = folder.getChildFile (DerivedFiles::indexName);
    juce::StringArray lines;
    lines.addLines (index.loadFileAsString());
    // Drops every index line except the one for p1.ttl, so the index forgets manifest.ttl as if
    // its line was never written.
    for (int i = lines.size(); --i >= 0;)
        if (! lines[i].endsWith ("\tp1.ttl"))
            lines.remove (i);
    ASSERT_TRUE (index.replaceWithText (lines.joinIntoString ("\n") + "\n"));
    ASSERT_TRUE (folder.getChildFile ("stray.ttl").replaceWithText ("# Made by Example\nstray"));
    // A leftover with the .kd- prefix, which the update below is expected to clear away.
    ASSERT_TRUE (folder.getChildFile (".kd-0badf00d").replaceWithText ("half written"));

    const auto outcome =
        DerivedFiles (folder, true, owner)
            .update ({ { "p2.ttl", bytes ("# Made by Example\np2") }, { "manifest.ttl", bytes ("# Made by Example\n2") } });
    // The manifest and stray.ttl were not in the index, yet both carry the owner's mark, so one is
    // replaced and the other deleted. p1.ttl goes as no longer wanted.
    EXPECT_EQ (text ("manifest.ttl"), "# Made by Example\n2");
    EXPECT_FALSE (folder.getChildFile ("p1.ttl").exists());
    EXPECT_FALSE (folder.getChildFile ("stray.ttl").exists());
    EXPECT_FALSE (folder.getChildFile (".kd-0badf00d").exists());
    EXPECT_TRUE (outcome.leftAlone.isEmpty());
    EXPECT_TRUE (index.loadFileAsString().contains ("\tmanifest.ttl"));
}

TEST_F (DerivedFolder, UpdatesAtOnceFromManyProgramsLeaveTheFolderInAgreement)
{
    // Four instances keep writing their view of the store at the same moment; whichever comes
    // last, the folder then holds exactly what it wrote, and the index names exactly that.
    const DerivedFiles::Owner owner { "/store", "Made by Example" };
    // Of p0 to p19, keeps those where (i + round) % 3 is not 0, plus a manifest naming the round.
    // Round 1 drops i = 2, 5, 8, 11, 14 and 17, leaving 14 presets and the manifest.
    const auto wantedFor = [] (int round) {
        std::vector<DerivedFiles::File> files;
        for (int i = 0; i < 20; ++i)
            if ((i + round) % 3 != 0)
                files.emplace_back ("p" + juce::String (i) + ".ttl", bytes ("# Made by Example\nvalue"));
        const auto manifest = "# Made by Example\nround " + juce::String (round);
        files.emplace_back ("manifest.ttl", juce::MemoryBlock (manifest.toRawUTF8(), manifest.getNumBytesAsUTF8()));
        return files;
    };
    std::vector<std::thread> instances;
    // Threads t = 0..3 run rounds t * 25 to t * 25 + 24, so all 100 rounds differ and the threads'
    // lists keep conflicting.
    for (int t = 0; t < 4; ++t)
        instances.emplace_back ([&, t] {
            for (int round = 0; round < 25; ++round)
                DerivedFiles (folder, true, owner).update (wantedFor (t * 25 + round));
        });
    for (auto& instance : instances)
        instance.join();

    // One last update on its own, with round 1's list. The folder must then hold exactly those 15
    // files plus the index: no leftovers from other rounds, and no temporary files.
    const auto last = wantedFor (1);
    const auto outcome = DerivedFiles (folder, true, owner).update (last);
    EXPECT_TRUE (outcome.leftAlone.isEmpty()) << outcome.leftAlone.joinIntoString (", ");
    juce::StringArray expected { DerivedFiles::indexName };
    for (const auto& [path, content] : last)
    {
        expected.add (path);
        EXPECT_EQ (text (path), content.toString()) << path;
    }
    juce::StringArray found;
    // Lists files only, not recursively, which is where these copies and the index live.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        found.add (file.getFileName());
    expected.sort (false);
    found.sort (false);
    EXPECT_EQ (found, expected);
    const auto index = folder.getChildFile (DerivedFiles::indexName).loadFileAsString();
    for (const auto& [path, content] : last)
        EXPECT_TRUE (index.contains ("\t" + path + "\n")) << path;
}

#if ! JUCE_WINDOWS
namespace
{
/** The digests an index may record of a file's bytes: SHA-256, and the FNV-1a of older indexes. */
juce::StringArray digestsOf (const juce::String& content)
{
    // FNV-1a in 64 bits over the text's UTF-8 bytes, starting from its standard offset basis and
    // multiplying by its standard prime.
    uint64_t hash = 14695981039346656037ull;
    for (auto byte : content.toStdString())
        hash = (hash ^ (uint8_t) byte) * 1099511628211ull;
    // Both digests are listed, so the planted index matches the home files whichever kind the
    // class accepts.
    return { juce::SHA256 (content.toUTF8()).toHexString(), juce::String::toHexString ((juce::int64) hash).paddedLeft ('0', 16) };
}
} // namespace

// A hostile preset pack or a careless user: links inside the copies' folders leading back into
// the home folder, and an index naming the user's files through them with their very digests.
TEST_F (DerivedFolder, NoLinkBelowTheFolderIsFollowedToWriteOrDelete)
{
    const auto home = root; // a scratch home, never the real one
    const std::pair<const char*, const char*> precious[] = { { ".profile", "export PATH\n" },
                                                             { ".bashrc", "alias ll='ls -l'\n" } };
    for (const auto& [name, content] : precious)
        ASSERT_TRUE (home.getChildFile (name).replaceWithData (content, std::strlen (content)));

    // Two copies folders below the scratch home. Each gets a link whose relative target climbs
    // back to the home, as the check after it confirms.
    const auto vst3 = home.getChildFile (".vst3/presets/Kestrune/Morvane");
    const auto lv2 = home.getChildFile (".lv2/Morvane-user-presets.lv2");
    for (const auto& [copies, link, target] :
         { std::tuple { vst3, "Factory", "../../../.." }, std::tuple { lv2, "up", "../.." } })
    {
        ASSERT_TRUE (copies.createDirectory());
        ASSERT_EQ (symlink (target, copies.getChildFile (link).getFullPathName().toRawUTF8()), 0);
        ASSERT_TRUE (copies.getChildFile (link).getChildFile (".profile").existsAsFile()) << "the link reaches the home";
        juce::String index;
        for (const auto& [name, content] : precious)
            for (const auto& digest : digestsOf (content))
                index << digest << "\t" << link << "/" << name << "\n";
        ASSERT_TRUE (
            copies.getChildFile (DerivedFiles::indexName).replaceWithData (index.toRawUTF8(), index.getNumBytesAsUTF8()));
    }

    // First with copies wanted through the links, then with none (every index entry then to go).
    auto outcomeVst3 = DerivedFiles (vst3, false).update ({ { "Factory/New.vstpreset", bytes ("x") } });
    // The lv2 folder is owned and also wants a manifest outside the link, which must be written
    // even though the other wanted file is refused.
    auto outcomeLv2 = DerivedFiles (lv2, true).update ({ { "up/new.ttl", bytes ("x") }, { "manifest.ttl", bytes ("m") } });
    EXPECT_EQ (outcomeVst3.leftAlone, juce::StringArray ("Factory/New.vstpreset"));
    EXPECT_EQ (outcomeLv2.leftAlone, juce::StringArray ("up/new.ttl")) << outcomeLv2.leftAlone.joinIntoString (", ");
    EXPECT_EQ (lv2.getChildFile ("manifest.ttl").loadFileAsString(), "m") << "what is not behind a link is written";
    // No entry of either index is removed while those files are still wanted.
    EXPECT_EQ (outcomeVst3.removed + outcomeLv2.removed, 0);
    outcomeVst3 = DerivedFiles (vst3, false).update ({});
    outcomeLv2 = DerivedFiles (lv2, true).update ({});
    EXPECT_EQ (outcomeVst3.removed, 0);
    // With empty lists every index entry is due to go, yet only the manifest written directly in
    // the folder is removed.
    EXPECT_EQ (outcomeLv2.removed, 1) << "the manifest, its own";
    for (const auto& [name, content] : precious)
        EXPECT_EQ (home.getChildFile (name).loadFileAsString(), juce::String (content)) << name << " survives byte for byte";
    EXPECT_FALSE (home.getChildFile ("New.vstpreset").exists()) << "nothing written through a link";
    EXPECT_FALSE (home.getChildFile ("new.ttl").exists());
    EXPECT_TRUE (vst3.getChildFile ("Factory").isSymbolicLink());
}

TEST_F (DerivedFolder, AnIndexThatIsNoRegularFileStopsEverything)
{
    ASSERT_TRUE (folder.createDirectory());
    const auto elsewhere = root.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.replaceWithText ("someone's"));
    const auto index = folder.getChildFile (DerivedFiles::indexName);
    for (const bool fifo : { true, false })
    {
        // Clears whatever the previous round left at the index path before planting the next kind.
        index.deleteFile();
        if (fifo)
            ASSERT_EQ (mkfifo (index.getFullPathName().toRawUTF8(), 0600), 0);
        else
            ASSERT_EQ (symlink (elsewhere.getFullPathName().toRawUTF8(), index.getFullPathName().toRawUTF8()), 0);
        const auto outcome = update ({ { "a.txt", bytes ("one") } }); // returns: nothing waits on the FIFO
        EXPECT_EQ (outcome.written, 0);
        // An index that is a FIFO or a link stops the whole update: it is reported, nothing is
        // written, and a.txt never appears.
        EXPECT_EQ (outcome.leftAlone, juce::StringArray (DerivedFiles::indexName));
        EXPECT_FALSE (folder.getChildFile ("a.txt").exists());
        struct stat info
        {};
        // lstat does not follow links, so the check sees that the index itself kept its kind and
        // was not replaced by a regular file.
        ASSERT_EQ (lstat (index.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_TRUE (fifo ? S_ISFIFO (info.st_mode) : S_ISLNK (info.st_mode));
    }
    // The link's target was neither read as an index nor overwritten.
    EXPECT_EQ (elsewhere.loadFileAsString(), "someone's");
}
#endif
