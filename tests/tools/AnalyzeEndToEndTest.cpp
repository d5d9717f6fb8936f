// morvane-analyze as a user runs it twice into the same folder, the second time on a disk that
// has filled up meanwhile: the plots of the first run stay whole, nothing half-written appears,
// and the tool says what failed with a non-zero exit.
#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
int analyze (const juce::File& folder, juce::String& log)
{
    juce::ChildProcess process;
    if (! process.start (juce::StringArray { MORVANE_ANALYZE_PATH, folder.getFullPathName(), "--quick" }))
        return -1;
    log = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    return (int) process.getExitCode();
}

std::map<juce::String, juce::MemoryBlock> contents (const juce::Array<juce::File>& files)
{
    std::map<juce::String, juce::MemoryBlock> found;
    for (const auto& f : files)
        f.loadFileAsData (found[f.getFileName()]);
    return found;
}
} // namespace

TEST (AnalyzeRun, AFullDiskKeepsTheEarlierPlotsWholeAndFails)
{
    Kestrune::Testing::SmallDisk disk (2 * 1024 * 1024);
    if (! disk.mounted())
        GTEST_SKIP() << "mounting a small filesystem needs root";
    juce::String log;
    ASSERT_EQ (analyze (disk.folder, log), 0) << log;
    const auto first = contents (disk.files());
    ASSERT_GT (first.size(), 10u);

    for (const size_t room : { (size_t) 0, (size_t) 64 * 1024, (size_t) 128 * 1024 })
    {
        ASSERT_TRUE (disk.fillLeaving (room));
        EXPECT_NE (analyze (disk.folder, log), 0) << room << " bytes free";
        EXPECT_TRUE (log.contains ("cannot write")) << log;
        EXPECT_EQ (contents (disk.files()), first)
            << "every file as the first run left it, none added, with " << room << " bytes free";
        disk.folder.getChildFile ("filler").deleteFile();
    }
}
