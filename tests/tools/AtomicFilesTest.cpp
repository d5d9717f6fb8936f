// The tools' one way to write a file: the target is either as it was or complete, and a failed
// write says so.
#include "tools/common/AtomicFiles.h"
#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Kestrune;

namespace
{
// Every byte is set to fill, so a file's content shows which write produced it.
juce::MemoryBlock bytesOf (size_t size, char fill)
{
    juce::MemoryBlock block (size);
    block.fillWith ((juce::uint8) fill);
    return block;
}

// Gives an empty block when the file can't be read, and an empty block never equals the non-empty
// data written here.
juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}
} // namespace

TEST (AtomicFiles, WritesNewFilesAndReplacesKeepingPermissions)
{
    // TemporaryFile only supplies an unused name. The test makes the folder there and removes it
    // itself at the end.
    const juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("plot.png");

    const auto first = bytesOf (5000, 'a');
    EXPECT_TRUE (Tools::replaceFileAtomically (target, first.getData(), first.getSize()).wasOk());
    EXPECT_EQ (contentOf (target), first);

    // The mode is changed before the second write, so the replacement has to carry 0640 over
    // instead of taking a default.
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0640), 0);
    const auto second = bytesOf (7000, 'b');
    EXPECT_TRUE (Tools::replaceFileAtomically (target, second.getData(), second.getSize()).wasOk());
    EXPECT_EQ (contentOf (target), second);
    struct stat info
    {};
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    EXPECT_EQ (info.st_mode & 07777, 0640u);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "no temporary file is left";
    folder.deleteRecursively();
}

TEST (AtomicFiles, AFullDiskLeavesTheTargetAsItWasAndSaysSo)
{
    Testing::SmallDisk disk (256 * 1024);
    if (! disk.mounted())
        GTEST_SKIP() << "mounting a small filesystem needs root";
    const auto target = disk.folder.getChildFile ("harmonics.png");
    const auto good = bytesOf (40 * 1024, 'g');
    ASSERT_TRUE (Tools::replaceFileAtomically (target, good.getData(), good.getSize()).wasOk());

    // Every free-space level from nothing to just short of the new file.
    for (const size_t room : { (size_t) 0, (size_t) 4096, (size_t) 32 * 1024, (size_t) 96 * 1024 })
    {
        ASSERT_TRUE (disk.fillLeaving (room));
        const auto larger = bytesOf (120 * 1024, 'n');
        const auto written = Tools::replaceFileAtomically (target, larger.getData(), larger.getSize());
        EXPECT_TRUE (written.failed()) << room << " bytes free";
        // The error must name the target's full path, not only report a failure.
        EXPECT_TRUE (written.getErrorMessage().contains (target.getFullPathName())) << written.getErrorMessage();
        EXPECT_EQ (contentOf (target), good) << "the target is untouched with " << room << " bytes free";
        EXPECT_EQ (disk.files().size(), 1) << "no temporary file is left with " << room << " bytes free";
        disk.folder.getChildFile ("filler").deleteFile();
    }
}
