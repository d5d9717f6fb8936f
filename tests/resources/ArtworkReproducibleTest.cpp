// The committed pictures and icons are exactly what the artwork tool draws.
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

// Runs the artwork tool into a fresh folder and compares every file it draws, byte for byte, with
// the committed file at the same relative path.
TEST (Artwork, CommittedFilesAreWhatTheGeneratorDraws)
{
    // The temporary file is used only for a unique unused name; a directory is created at that
    // path.
    juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    ASSERT_TRUE (folder.createDirectory());

    juce::ChildProcess generator;
    ASSERT_TRUE (generator.start (juce::StringArray { MORVANE_ARTWORK_PATH, folder.getFullPathName(), MORVANE_FONT_DIR }));
    const auto log = generator.readAllProcessOutput();
    // Waits at most 120000 ms for the tool.
    generator.waitForProcessToFinish (120000);
    ASSERT_EQ (generator.getExitCode(), 0u) << log;

    const juce::File committed (MORVANE_RESOURCES_DIR);
    int compared = 0;
    for (const auto& drawn : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
    {
        const auto relative = drawn.getFile().getRelativePathFrom (folder);
        EXPECT_TRUE (drawn.getFile().hasIdenticalContentTo (committed.getChildFile (relative)))
            << relative << " differs: run scripts/make-artwork.sh";
        ++compared;
    }
    // The count of 20 also fails when the tool draws fewer files than expected.
    EXPECT_EQ (compared, 20);
    folder.deleteRecursively();
}
