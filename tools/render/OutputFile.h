#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace Kestrune::Render
{
/** Where a render may go, decided before anything is read. */
struct OutputPlan
{
    juce::File target; // the file that will be replaced or created (a link's final target)
    bool replacing = false;
    mode_t mode = 0; // the permissions the finished file gets
};

/** Checks OUTPUT against INPUT. Refused, with a reason: the input itself (the same device and
    inode, whatever path, link or hard link names it), anything but a regular file or a missing
    path (a folder, a device such as /dev/null, a FIFO, a socket), a read-only file, a link to
    nothing and a missing folder. A link to a regular file is followed: its target is replaced
    and the link stays. Returns an error text, empty when the plan is set. */
juce::String planOutput (const juce::File& input, const juce::File& output, OutputPlan& plan);

/** The file being written: a hidden temporary file beside the target, moved over it only when
    complete. It is removed when this object goes without having been committed, and when the
    process is interrupted (see installInterruptCleanup). */
class TemporaryOutput
{
public:
    explicit TemporaryOutput (const OutputPlan& plan);
    ~TemporaryOutput();

    /** Empty when the temporary file exists; otherwise why it could not be made. */
    const juce::String& error() const { return failure; }
    const juce::File& file() const { return temporary; }

    /** Flushes the finished file to disk, gives it its permissions and moves it into place. */
    bool commit();

private:
    OutputPlan plan;
    juce::File temporary;
    juce::String failure;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (TemporaryOutput)
};

/** On any signal that ends the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1 and the
    rest, SIGSTKFLT, SIGPWR and the real-time signals, faults included; on Windows Ctrl+C and the console closing), removes the temporary output
    being written and then dies of the signal as the process would have. Signals the caller
    ignores stay ignored. Call once at start-up. */
void installInterruptCleanup();

/** True once an interrupt has come that the render must end by itself: Windows will not remove a
    file its writer holds open, so there the console handler asks the render to stop, waits for
    the writer to close and the file to go, and only then lets the process end. Always false
    where the signal handler removes the file itself. */
bool interruptRequested();

} // namespace Kestrune::Render
