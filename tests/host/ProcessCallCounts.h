#pragma once

// What a plug-in does to the host's process, counted: libraries it opens, threads and processes it
// starts, and sleeps its threads take. dlopen, pthread_create, fork, vfork, posix_spawn(p), execve
// and nanosleep/clock_nanosleep are interposed in the test executable and exported, so the
// plug-in binaries it loads call them too.
#include <cstddef>

namespace Kestrune::Testing
{
/** Counts, while it lives, the calls made by any thread of the process; sleeps are counted only
    for threads other than the one that made the watch (the test's own waits are not the
    plug-in's). */
class ProcessCallWatch
{
public:
    ProcessCallWatch();
    ~ProcessCallWatch();

    size_t librariesOpened() const;
    size_t threadsStarted() const;
    size_t processesStarted() const; // fork, vfork, posix_spawn, posix_spawnp and execve
    size_t sleeps() const;
};

} // namespace Kestrune::Testing
