/*
 * Counts the library loads, thread starts, process starts and sleeps made anywhere in the process.
 * It does so by defining the C functions dlopen, pthread_create, fork, vfork, posix_spawn,
 * posix_spawnp, execve, nanosleep and clock_nanosleep itself: each wrapper finds the next
 * definition of its name once, bumps one counter in a single shared Counts, then forwards the call
 * unchanged. Calls are counted only while a ProcessCallWatch is active. Its constructor zeroes the
 * counters, records its own thread and only then switches counting on; its destructor switches it
 * off. All watches share the one Counts, so a new watch resets the counts of any other still
 * alive.
 */
#include "tests/host/ProcessCallCounts.h"

#include <dlfcn.h>
#include <pthread.h>
#include <spawn.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace
{
struct Counts
{
    std::atomic<bool> active { false };
    // The creating thread, compared only in countSleep; it is stored before active is set, so a
    // wrapper that sees active also sees it.
    std::atomic<pthread_t> watcher {};
    std::atomic<size_t> libraries { 0 }, threads { 0 }, processes { 0 }, sleeps { 0 };
};

Counts& counts()
{
    // A function-local static is built on first use, so a wrapper called during another file's
    // static initialisation still finds it constructed.
    static Counts shared;
    return shared;
}

void count (std::atomic<size_t>& counter)
{
    if (counts().active)
        ++counter;
}

void countSleep()
{
    // Sleeps taken by the watch's own thread are left out; every other thread's are counted.
    if (counts().active && ! pthread_equal (pthread_self(), counts().watcher))
        ++counts().sleeps;
}

template <typename Function>
Function next (const char* name)
{
    // RTLD_NEXT looks past this executable in the lookup order, so the wrappers reach the library
    // definitions instead of calling themselves.
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}
} // namespace

extern "C"
{
    void* dlopen (const char* file, int mode)
    {
        // Resolved once, on the first call, and reused afterwards.
        static const auto real = next<void* (*) (const char*, int)> ("dlopen");
        // Counted before forwarding, so calls that then fail are counted too.
        count (counts().libraries);
        return real (file, mode);
    }

    int pthread_create (pthread_t* thread, const pthread_attr_t* attributes, void* (*start) (void*), void* argument)
    {
        static const auto real = next<int (*) (pthread_t*, const pthread_attr_t*, void* (*) (void*), void*)> ("pthread_create");
        count (counts().threads);
        return real (thread, attributes, start, argument);
    }

    pid_t fork()
    {
        static const auto real = next<pid_t (*)()> ("fork");
        count (counts().processes);
        return real();
    }

    pid_t vfork()
    {
        // vfork's child shares the caller's stack, which a wrapper's return would wreck: fork instead.
        count (counts().processes);
        // Resolves fork, not vfork, so a vfork caller gets a full fork, counted as one process.
        static const auto real = next<pid_t (*)()> ("fork");
        return real();
    }

    int posix_spawn (pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions, const posix_spawnattr_t* attributes,
                     char* const argv[], char* const envp[])
    {
        static const auto real = next<int (*) (pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                                               char* const[], char* const[])> ("posix_spawn");
        count (counts().processes);
        return real (pid, path, actions, attributes, argv, envp);
    }

    int posix_spawnp (pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                      const posix_spawnattr_t* attributes, char* const argv[], char* const envp[])
    {
        static const auto real = next<int (*) (pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                                               char* const[], char* const[])> ("posix_spawnp");
        count (counts().processes);
        return real (pid, file, actions, attributes, argv, envp);
    }

    int execve (const char* path, char* const argv[], char* const envp[])
    {
        static const auto real = next<int (*) (const char*, char* const[], char* const[])> ("execve");
        // Counted as a process start although a successful execve replaces the calling image and
        // never returns.
        count (counts().processes);
        return real (path, argv, envp);
    }

    int nanosleep (const timespec* duration, timespec* remaining)
    {
        static const auto real = next<int (*) (const timespec*, timespec*)> ("nanosleep");
        countSleep();
        return real (duration, remaining);
    }

    int clock_nanosleep (clockid_t clock, int flags, const timespec* duration, timespec* remaining)
    {
        static const auto real = next<int (*) (clockid_t, int, const timespec*, timespec*)> ("clock_nanosleep");
        countSleep();
        return real (clock, flags, duration, remaining);
    }
}

namespace Kestrune::Testing
{
ProcessCallWatch::ProcessCallWatch()
{
    auto& c = counts();
    // Zeroed before counting is switched on, so nothing from before this watch leaks into its
    // counts.
    c.libraries = c.threads = c.processes = c.sleeps = 0;
    c.watcher = pthread_self();
    c.active = true;
}

ProcessCallWatch::~ProcessCallWatch()
{
    counts().active = false;
}

size_t ProcessCallWatch::librariesOpened() const
{
    // A live read: the value can still grow while the watch exists.
    return counts().libraries;
}
size_t ProcessCallWatch::threadsStarted() const
{
    return counts().threads;
}
size_t ProcessCallWatch::processesStarted() const
{
    return counts().processes;
}
size_t ProcessCallWatch::sleeps() const
{
    return counts().sleeps;
}

} // namespace Kestrune::Testing
