/*
 * Saves a file so that readers see either the old or the complete new bytes, and reads small
 * regular files without blocking. replaceFileAtomically makes a uniquely named temporary file in
 * the target's folder with mkstemp, fills it through writeAll, flushes it with fsync, gives it the
 * kept or default permissions, closes it and renames it over the target. After the temporary
 * exists, every failure unlinks it. readRegularFile opens with O_NONBLOCK and hands the descriptor
 * to readOpenedFile, which checks what the file is before reading anything.
 */
#include "framework/files/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Kestrune
{
// The umask can only be read by setting it, so it is set to 0 and put back at once.
mode_t newFileMode()
{
    const mode_t mask = ::umask (0);
    ::umask (mask);
    // For example, a umask of 022 gives 0666 & ~022 = 0644.
    return (S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH) & ~mask;
}

juce::String writeAll (int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    for (size_t written = 0; written < size;)
    {
        const auto n = ::write (fd, bytes + written, size - written);
        // An interrupted call wrote nothing and is simply retried. A zero return counts as
        // failure, so the loop cannot spin without progress.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return "writing failed after " + juce::String ((juce::int64) written) + " of " + juce::String ((juce::int64) size)
                   + " bytes";
        written += (size_t) n;
    }
    return {};
}

juce::Result replaceFileAtomically (const juce::File& target, const void* data, size_t size)
{
    const auto targetPath = target.getFullPathName();
    // mkstemp replaces the six trailing X's. Being in the target's own folder keeps the later
    // rename on one file system.
    auto temporaryPath = (target.getParentDirectory().getFullPathName() + "/." + target.getFileName() + ".XXXXXX").toStdString();
    const auto failure = [&] (const juce::String& what) {
        return juce::Result::fail ("cannot write " + targetPath + ": " + what + " ("
                                   + juce::String (std::strerror (errno)).toLowerCase() + ")");
    };

    struct stat existing
    {};
    const mode_t mode = ::stat (targetPath.toRawUTF8(), &existing) == 0 ? existing.st_mode & 07777 : newFileMode();

    const int fd = ::mkstemp (temporaryPath.data());
    if (fd < 0)
        return failure ("no temporary file beside it");
    // failure reads errno when it is called, so the message is built before close and unlink can
    // change errno.
    const auto abandon = [&] (const juce::String& what) {
        const auto result = failure (what);
        ::close (fd);
        ::unlink (temporaryPath.c_str());
        return result;
    };

    if (const auto problem = writeAll (fd, data, size); problem.isNotEmpty())
        return abandon (problem);
    if (::fsync (fd) != 0)
        return abandon ("flushing to disk failed");
    // mkstemp creates the file owner-only, so the wanted mode is set explicitly, and before the
    // move so the target never appears with other permissions.
    if (::fchmod (fd, mode) != 0)
        return abandon ("setting its permissions failed");
    // close may report a deferred write error. The descriptor is released either way, so abandon,
    // which would close it again, is not used here.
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

bool mayReplace (const juce::File& file)
{
    struct stat info
    {};
    // lstat does not follow a link, so a symbolic link at the path is not a regular file and is
    // refused.
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR; // ENOTDIR: a file where the folder should be
    return S_ISREG (info.st_mode);
}

std::optional<std::vector<char>> readOpenedFile (int fd, size_t maxBytes)
{
    if (fd < 0)
        return std::nullopt;
    struct stat info
    {};
    std::optional<std::vector<char>> result;
    // The size is checked before anything is allocated, so a file over maxBytes is refused without
    // reading.
    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_size >= 0 && (size_t) info.st_size <= maxBytes)
    {
        std::vector<char> bytes ((size_t) info.st_size + 1); // one byte more shows a file that grew while read
        size_t filled = 0;
        bool failed = false;
        while (filled < bytes.size())
        {
            const auto got = ::read (fd, bytes.data() + filled, bytes.size() - filled);
            if (got < 0 && errno == EINTR)
                continue;
            failed = got < 0;
            if (got <= 0)
                break;
            filled += (size_t) got;
        }
        // A read of zero ends the loop. Filling the extra byte means the file grew and is refused;
        // a file that shrank is returned at the length actually read.
        if (! failed && filled <= (size_t) info.st_size)
        {
            bytes.resize (filled);
            result = std::move (bytes);
        }
    }
    ::close (fd);
    // The descriptor is closed on every path, including files refused without reading.
    return result;
}

std::optional<std::vector<char>> readRegularFile (const juce::File& file, size_t maxBytes)
{
    // Opened without waiting (a FIFO would block until a writer came), then checked for what it
    // is: only then is anything read.
    return readOpenedFile (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), maxBytes);
}

} // namespace Kestrune
