// The plug-in as a guest in a host's process, through each format's built binary loaded as hosts
// load it: a session of many instances pays for the process-wide setup once, and the plug-in's
// threads wait on events, never on the clock (a host thread waiting on one waits out its sleep).
#include "tests/host/ProcessCallCounts.h"
#include "tests/support/PluginLoaders.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>

#include <functional>
#include <ostream>
#include <memory>
#include <vector>

namespace
{
using namespace Kestrune::Testing;

struct Format
{
    const char* name;
    std::function<std::unique_ptr<PluginLoader>()> loader;
};

void PrintTo (const Format& format, std::ostream* out)
{
    *out << format.name;
}

const Format formats[] = {
    { "VST3", [] { return vst3Loader (MORVANE_VST3_BINARY); } },
    { "CLAP", [] { return clapLoader (MORVANE_CLAP_BINARY); } },
    { "LV2", [] { return lv2Loader (MORVANE_LV2_BUNDLE, MORVANE_LV2_URI); } },
};

/** The number of threads this process runs. */
int threadCount()
{
    int count = 0;
    if (DIR* tasks = opendir ("/proc/self/task"))
    {
        while (const dirent* entry = readdir (tasks))
            count += entry->d_name[0] != '.';
        closedir (tasks);
    }
    return count;
}

/** Lets the first instance finish what it sets up in the background for the whole process (JUCE
    starts its timer thread from a message): until the thread count holds still for a while. */
void waitForTheProcessToSettle()
{
    constexpr int stillFor = 5, pollMilliseconds = 10, atMost = 300;
    int previous = threadCount(), unchanged = 0;
    for (int i = 0; i < atMost && unchanged < stillFor; ++i)
    {
        poll (nullptr, 0, pollMilliseconds);
        const int now = threadCount();
        unchanged = now == previous ? unchanged + 1 : 0;
        previous = now;
    }
}

class GuestInHost : public testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        loader = GetParam().loader();
        first = loader->load();
        ASSERT_NE (first, nullptr) << "the first instance did not load";
        waitForTheProcessToSettle();
    }

    std::unique_ptr<PluginLoader> loader;
    LoadedInstance first;
};

TEST_P (GuestInHost, AnExtraInstanceOpensNoLibraryAndStartsNoThreadOrProcess)
{
    constexpr int extraInstances = 4;
    std::vector<LoadedInstance> more;
    ProcessCallWatch watch;
    for (int i = 0; i < extraInstances; ++i)
    {
        more.push_back (loader->load());
        ASSERT_NE (more.back(), nullptr) << "instance " << i + 2 << " did not load";
    }
    more.clear();
    EXPECT_EQ (watch.librariesOpened(), 0u);
    EXPECT_EQ (watch.threadsStarted(), 0u);
    EXPECT_EQ (watch.processesStarted(), 0u);
}

TEST_P (GuestInHost, AnIdleInstancesThreadsNeverSleepOnTheClock)
{
    constexpr int idleMilliseconds = 60; // sixty turns of a loop that sleeps a millisecond a turn
    ProcessCallWatch watch;
    poll (nullptr, 0, idleMilliseconds);
    EXPECT_EQ (watch.sleeps(), 0u) << "a thread of the plug-in slept instead of waiting for its events";
}

INSTANTIATE_TEST_SUITE_P (EveryFormat, GuestInHost, testing::ValuesIn (formats),
                          [] (const testing::TestParamInfo<Format>& info) { return std::string (info.param.name); });
} // namespace
