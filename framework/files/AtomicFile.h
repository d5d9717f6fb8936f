#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// Saving and reading the small files the plug-in and the tools keep, safely on every system:
// these are the calls JUCE's File does not make (a flush to disk before the move, checked at
// every step; a read that never waits on a FIFO or a device). One implementation a platform:
// AtomicFilePosix.cpp, AtomicFileWindows.cpp.
namespace Kestrune
{
/** Writes beside the target, then moves over it: the target is either as it was or complete.
    Every write, the flush to disk, the close and the move are checked; on any failure the
    temporary file is removed, the target is left exactly as it was, and the result says what
    failed. A replaced file keeps its permissions; a new one gets the usual ones. */
juce::Result replaceFileAtomically (const juce::File& target, const void* data, size_t size);

inline juce::Result writeTextAtomically (const juce::File& target, const juce::String& text)
{
    return replaceFileAtomically (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

/** True when nothing is at the path or a regular file is: what a save may replace. */
bool mayReplace (const juce::File& file);

/** The bytes of a regular file of at most `maxBytes`, read without waiting on anything else at
    its path (a FIFO, a device); nothing when it is not such a file or cannot be read whole. */
std::optional<std::vector<char>> readRegularFile (const juce::File& file, size_t maxBytes);

#if JUCE_WINDOWS
/** The system's words for a Windows error code, in lower case as the other messages are. */
juce::String describeSystemError (unsigned long code);

/** Moves a file over another in one step, on the disk when it returns, again for a moment while
    another program holds the target open; the system's error code in `error` on failure. */
bool moveReplacing (const juce::File& from, const juce::File& to, unsigned long& error);

/** Creates a new, empty file of a name no other has beside `target` (".NAME.XXXXXXXX"), only if
    no file of that name exists, and returns its handle open for writing (a HANDLE); on failure
    INVALID_HANDLE_VALUE, with the system's error code in `error`. */
void* createTemporaryBeside (const juce::File& target, juce::File& temporary, unsigned long& error);
#else
/** The permissions a new file gets: read and write for all, less the process's umask. */
mode_t newFileMode();

/** The bytes of the file open at `fd` (which it closes) when it is a regular file of at most
    `maxBytes` and read whole; nothing otherwise. Open it with O_NONBLOCK. */
std::optional<std::vector<char>> readOpenedFile (int fd, size_t maxBytes);

/** Writes every byte to an open file, again after an interrupted call; what failed (with errno
    set), or empty. */
juce::String writeAll (int fd, const void* data, size_t size);
#endif

} // namespace Kestrune
