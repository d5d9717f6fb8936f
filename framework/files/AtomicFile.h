#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Kestrune
{
/** The permissions a new file gets: read and write for all, less the process's umask. */
inline mode_t newFileMode()
{
    const mode_t mask = ::umask (0);
    ::umask (mask);
    return (S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH) & ~mask;
}

/** Writes beside the target, then moves over it: the target is either as it was or complete.
    Every write, the flush to disk, the close and the move are checked; on any failure the
    temporary file is removed, the target is left exactly as it was, and the result says what
    failed. A replaced file keeps its permissions; a new one gets the usual ones. */
inline juce::Result replaceFileAtomically (const juce::File& target, const void* data, size_t size)
{
    const auto targetPath = target.getFullPathName();
    auto temporaryPath = (target.getParentDirectory().getFullPathName() + "/." + target.getFileName() + ".XXXXXX").toStdString();
    const auto failure = [&] (const juce::String& what) {
        return juce::Result::fail ("cannot write " + targetPath + ": " + what + " (" + juce::String (std::strerror (errno)).toLowerCase() + ")");
    };

    struct stat existing {};
    const mode_t mode = ::stat (targetPath.toRawUTF8(), &existing) == 0 ? existing.st_mode & 07777 : newFileMode();

    const int fd = ::mkstemp (temporaryPath.data());
    if (fd < 0)
        return failure ("no temporary file beside it");
    const auto abandon = [&] (const juce::String& what) {
        const auto result = failure (what);
        ::close (fd);
        ::unlink (temporaryPath.c_str());
        return result;
    };

    const auto* bytes = static_cast<const char*> (data);
    for (size_t written = 0; written < size;)
    {
        const auto n = ::write (fd, bytes + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return abandon ("writing failed after " + juce::String ((juce::int64) written) + " of " + juce::String ((juce::int64) size) + " bytes");
        written += (size_t) n;
    }
    if (::fsync (fd) != 0)
        return abandon ("flushing to disk failed");
    if (::fchmod (fd, mode) != 0)
        return abandon ("setting its permissions failed");
    if (::close (fd) != 0)
    {
        const auto result = failure ("closing failed");
        ::unlink (temporaryPath.c_str());
        return result;
    }
    if (::rename (temporaryPath.c_str(), targetPath.toRawUTF8()) != 0)
    {
        const auto result = failure ("moving it into place failed");
        ::unlink (temporaryPath.c_str());
        return result;
    }
    return juce::Result::ok();
}

inline juce::Result writeTextAtomically (const juce::File& target, const juce::String& text)
{
    return replaceFileAtomically (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

} // namespace Kestrune
