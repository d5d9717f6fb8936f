#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Kestrune::Tools
{
/** Writes text to standard output and flushes it; on failure (a full disk, a closed pipe) the
    reason, as `ls` and the other standard tools report it, and empty on success. */
inline juce::String printToStandardOutput (const juce::String& text)
{
    errno = 0;
    std::fputs (text.toRawUTF8(), stdout);
    if (std::fflush (stdout) == 0 && std::ferror (stdout) == 0)
        return {};
    const int error = errno;
    return "cannot write to standard output"
           + (error != 0 ? " (" + juce::String (std::strerror (error)).toLowerCase() + ")" : juce::String());
}

} // namespace Kestrune::Tools
