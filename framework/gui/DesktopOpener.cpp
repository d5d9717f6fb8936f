/*
 * Hands a link or path to the desktop's opener: on Linux and BSD through a shell started with
 * posix_spawn, elsewhere through JUCE.
 */
#include "framework/gui/DesktopOpener.h"

#if JUCE_LINUX || JUCE_BSD
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

namespace Kestrune
{
#if JUCE_LINUX || JUCE_BSD
bool openWithDesktop (const juce::String& linkOrPath)
{
    // The link is the shell's first argument, never part of its script.
    char shell[] = "/bin/sh";
    char name[] = "sh";
    char option[] = "-c";
    char script[] = "xdg-open \"$1\" > /dev/null 2>&1 &";
    juce::String argument (linkOrPath);
    // The arguments are sh, -c, the script, then $0 ("sh") and $1 (the path), so the path is never
    // parsed as shell text.
    char* arguments[] = { name, option, script, name, argument.getCharPointer().getAddress(), nullptr };
    pid_t shellProcess = 0;
    if (posix_spawn (&shellProcess, shell, nullptr, nullptr, arguments, environ) != 0)
        return false;
    int status = 0;
    // The wait is retried when a signal interrupts it. The result is the shell's own exit status;
    // xdg-open runs in the background and does not set it.
    while (waitpid (shellProcess, &status, 0) < 0 && errno == EINTR)
    {}
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
#else
bool openWithDesktop (const juce::String& linkOrPath)
{
    return juce::Process::openDocument (linkOrPath, {});
}
#endif

} // namespace Kestrune
