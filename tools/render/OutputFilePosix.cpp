#include "tools/render/OutputFile.h"

#include "framework/files/AtomicFile.h"

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kestrune::Render
{
namespace
{
// The one piece of process-wide state: a signal handler can reach nothing else. It holds the
// path of the temporary file while one exists.
char pendingPath[PATH_MAX + 1];
volatile std::sig_atomic_t pathIsPending = 0;

/** The signals that end a process by default and can come from outside (a terminal, `kill`, a
    shell's pipe or limits); they are held off while the temporary file is made. */
constexpr int endingSignals[] = {
    SIGINT,    SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

/** Calls `use` with every signal that ends the process by default and can come from outside:
    the named ones and the real-time signals, whose numbers the C library decides at run time. */
template <typename Use>
void forEachEndingSignal (Use&& use)
{
    for (int signal : endingSignals)
        use (signal);
#ifdef SIGRTMIN
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        use (signal);
#endif
}
/** The faults, which end it too: the temporary file goes before the core dump. */
constexpr int faultSignals[] = { SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGSYS, SIGTRAP };

extern "C" void removePendingOutput (int signal)
{
    if (pathIsPending != 0)
        ::unlink (pendingPath); // async-signal-safe, as is everything here
    ::signal (signal, SIG_DFL);
    ::raise (signal);
}

void setPending (const juce::File& file)
{
    pathIsPending = 0;
    const auto path = file.getFullPathName();
    const auto bytes = juce::jmin ((size_t) PATH_MAX, path.getNumBytesAsUTF8());
    std::memcpy (pendingPath, path.toRawUTF8(), bytes);
    pendingPath[bytes] = '\0';
    pathIsPending = 1;
}

/** Holds off the interrupt signals for its lifetime, so that the temporary file and the record
    of it come and go together; a signal that arrives meanwhile is handled right after. */
class InterruptsHeld
{
public:
    InterruptsHeld()
    {
        sigset_t interrupts;
        sigemptyset (&interrupts);
        forEachEndingSignal ([&interrupts] (int signal) { sigaddset (&interrupts, signal); });
        ::sigprocmask (SIG_BLOCK, &interrupts, &previous);
    }

    ~InterruptsHeld() { ::sigprocmask (SIG_SETMASK, &previous, nullptr); }

private:
    sigset_t previous;
};

juce::String describeErrno()
{
    return juce::String (std::strerror (errno)).toLowerCase();
}

/** The canonical path of an existing file, links resolved. */
juce::File resolved (const juce::File& file)
{
    char* path = ::realpath (file.getFullPathName().toRawUTF8(), nullptr);
    if (path == nullptr)
        return {};
    const juce::File result (juce::String::fromUTF8 (path));
    std::free (path);
    return result;
}

} // namespace

juce::String planOutput (const juce::File& input, const juce::File& output, OutputPlan& plan)
{
    struct stat in
    {
    }, out {};
    if (::stat (input.getFullPathName().toRawUTF8(), &in) != 0)
        return "cannot read input '" + input.getFullPathName() + "': " + describeErrno();
    if (! S_ISREG (in.st_mode))
        return "input '" + input.getFullPathName() + "' is not a regular file";

    const auto name = output.getFullPathName();
    if (::lstat (name.toRawUTF8(), &out) != 0)
    {
        if (errno != ENOENT)
            return "cannot write output '" + name + "': " + describeErrno();
        const auto folder = resolved (output.getParentDirectory());
        if (folder == juce::File() || ! folder.isDirectory())
            return "cannot write output '" + name + "': its folder does not exist";
        plan = { folder.getChildFile (output.getFileName()), false, newFileMode() };
        return {};
    }

    if (S_ISLNK (out.st_mode) && ::stat (name.toRawUTF8(), &out) != 0)
        return "output '" + name + "' is a symbolic link to nothing";
    if (out.st_dev == in.st_dev && out.st_ino == in.st_ino)
        return "output '" + name + "' is the input file itself; it would be destroyed";
    if (S_ISDIR (out.st_mode))
        return "output '" + name + "' is a folder";
    if (! S_ISREG (out.st_mode))
        return "output '" + name + "' is a device, FIFO or socket, not a regular file; the renderer writes only files";
    // Root may write anything, so the permission bits are asked as well.
    if ((out.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access (name.toRawUTF8(), W_OK) != 0)
        return "output '" + name + "' is read-only; it is left as it is";

    plan = { resolved (output), true, out.st_mode & 07777 };
    return {};
}

TemporaryOutput::TemporaryOutput (const OutputPlan& p) : plan (p)
{
    auto pattern =
        (plan.target.getParentDirectory().getFullPathName() + "/." + plan.target.getFileName() + ".XXXXXX").toStdString();
    const InterruptsHeld held;
    const int fd = ::mkstemp (pattern.data());
    if (fd < 0)
    {
        failure = "cannot write output '" + plan.target.getFullPathName() + "': " + describeErrno();
        return;
    }
    ::close (fd);
    temporary = juce::File (juce::String::fromUTF8 (pattern.c_str()));
    setPending (temporary);
}

TemporaryOutput::~TemporaryOutput()
{
    if (temporary != juce::File() && ! committed)
    {
        const InterruptsHeld held;
        temporary.deleteFile();
        pathIsPending = 0;
    }
}

bool TemporaryOutput::commit()
{
    const auto path = temporary.getFullPathName().toRawUTF8();
    const int fd = ::open (path, O_RDONLY | O_CLOEXEC);
    const bool flushed = fd >= 0 && ::fsync (fd) == 0;
    if (fd >= 0)
        ::close (fd);
    if (! flushed || ::chmod (path, plan.mode) != 0 || ::rename (path, plan.target.getFullPathName().toRawUTF8()) != 0)
        return false;
    committed = true;
    pathIsPending = 0;
    return true;
}

void installInterruptCleanup()
{
    struct sigaction action
    {};
    action.sa_handler = removePendingOutput;
    sigemptyset (&action.sa_mask);
    // A signal the caller ignores (nohup ignores SIGHUP) stays ignored.
    const auto handle = [&action] (int signal) {
        struct sigaction current
        {};
        if (::sigaction (signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            ::sigaction (signal, &action, nullptr);
    };
    forEachEndingSignal (handle);
    for (int signal : faultSignals)
        handle (signal);
}

bool interruptRequested()
{
    return false;
}

} // namespace Kestrune::Render
