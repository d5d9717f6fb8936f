/*
 * Each object keeps one descriptor of its open folder, and every call names its entry relative to
 * that descriptor with the `*at` functions, passing `O_NOFOLLOW` or `AT_SYMLINK_NOFOLLOW`, so a
 * link put at a name is never followed. `folder` hands out child objects, each with a descriptor
 * of its own. Writing goes through `writeTemporary`, which creates a fresh file under a random
 * name; `flush` brings it to the disk, and `move` then renames it over the target. `lock` uses
 * `flock` on the same descriptor, so the lock lasts exactly as long as the object.
 */
#include "framework/files/LinkFreeFolder.h"

#include "framework/files/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kestrune
{
namespace
{
// `writeTemporary` draws a new random name this many times, but only while `openat` fails because
// the name already exists (`EEXIST`); any other error ends the loop at once.
constexpr int temporaryNameAttempts = 100;
// `lock` tries `flock` without blocking at this interval, so `keepWaiting` is asked about fifty
// times a second.
constexpr int lockPollMilliseconds = 20;

// Reads `errno` when called, so each failure message must be built before any later system call
// can change it.
juce::String describeErrno()
{
    return juce::String (std::strerror (errno)).toLowerCase();
}

// The pointer belongs to the String, so every caller passes it straight into the system call
// within the same expression, while a temporary String is still alive.
const char* raw (const juce::String& name)
{
    return name.toRawUTF8();
}
} // namespace

// Owns the folder's descriptor, which every relative call uses, and closes it when the object
// goes.
struct LinkFreeFolder::Platform
{
    explicit Platform (int descriptor) : fd (descriptor) {}
    ~Platform() { ::close (fd); }
    const int fd;
};

LinkFreeFolder::LinkFreeFolder (juce::File folder, std::unique_ptr<Platform> p)
    : where (std::move (folder)), platform (std::move (p))
{}

LinkFreeFolder::~LinkFreeFolder() = default;

std::unique_ptr<LinkFreeFolder> LinkFreeFolder::open (const juce::File& folder, bool mayBeLink)
{
    // `O_NOFOLLOW` applies only to the last part of the path. For example, with `mayBeLink` false,
    // a link named `/home/u/data` that points to a folder is refused, while links earlier in the
    // path are still followed.
    const int fd = ::open (raw (folder.getFullPathName()), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (mayBeLink ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<LinkFreeFolder> (new LinkFreeFolder (folder, std::make_unique<Platform> (fd)));
}

LinkFreeFolder::Kind LinkFreeFolder::kindOf (const juce::String& name) const
{
    struct stat info
    {};
    // A link reports itself rather than its target, so it fails both `S_ISREG` and `S_ISDIR` and
    // ends as `other`. Any error besides `ENOENT`, such as a permission error, also gives `other`.
    if (::fstatat (platform->fd, raw (name), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Kind::nothing : Kind::other;
    if (S_ISREG (info.st_mode))
        return Kind::file;
    return S_ISDIR (info.st_mode) ? Kind::folder : Kind::other;
}

std::unique_ptr<LinkFreeFolder> LinkFreeFolder::folder (const juce::String& name, bool create) const
{
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    // Opens first and creates the folder only when it is missing. `EEXIST` is accepted because
    // another program may create it in between. The second `openat` keeps `O_NOFOLLOW`, so a link
    // put there meanwhile still fails, as does a regular file (`O_DIRECTORY`).
    int fd = ::openat (platform->fd, raw (name), flags);
    if (fd < 0 && errno == ENOENT && create && (::mkdirat (platform->fd, raw (name), 0777) == 0 || errno == EEXIST))
        fd = ::openat (platform->fd, raw (name), flags);
    if (fd < 0)
        return nullptr;
    // The child's `File` serves only for messages; its work goes through the new descriptor.
    return std::unique_ptr<LinkFreeFolder> (new LinkFreeFolder (where.getChildFile (name), std::make_unique<Platform> (fd)));
}

std::optional<std::vector<char>> LinkFreeFolder::read (const juce::String& name, size_t maxBytes) const
{
    // Opened without waiting (a FIFO would block until a writer came) and never through a link,
    // then checked for what it is: only then is anything read.
    return readOpenedFile (::openat (platform->fd, raw (name), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC), maxBytes);
}

juce::Result LinkFreeFolder::writeTemporary (const void* data, size_t size, juce::String& temporary) const
{
    const auto failure = [this] (const juce::String& what) {
        return juce::Result::fail ("cannot write in " + where.getFullPathName() + ": " + what + " (" + describeErrno() + ")");
    };
    int fd = -1;
    for (int attempt = 0; attempt < temporaryNameAttempts && fd < 0; ++attempt)
    {
        // Short, so that a file of any name the folder holds can be written beside it.
        temporary = temporaryPrefix + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).paddedLeft ('0', 8);
        // With `O_CREAT | O_EXCL`, any existing entry of that name, a link included, makes the
        // call fail instead of being opened.
        fd = ::openat (platform->fd, raw (temporary), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, newFileMode());
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return failure ("no temporary file");
    // Builds the message first, so it carries the `errno` of the failed step, then closes and
    // unlinks the file so that no partial temporary is left behind.
    const auto abandon = [&] (const juce::String& what) {
        const auto result = failure (what);
        ::close (fd);
        ::unlinkat (platform->fd, raw (temporary), 0);
        return result;
    };
    // A non-empty text from `writeAll` describes the failure.
    if (const auto problem = writeAll (fd, data, size); problem.isNotEmpty())
        return abandon (problem);
#if ! JUCE_LINUX
    // Where no call flushes a whole file system at once, each file goes to the disk now.
    if (::fsync (fd) != 0)
        return abandon ("flushing to disk failed");
#endif
    // The descriptor is gone after `close`, even when it fails, so `abandon`, which would close it
    // again, is not used here.
    if (::close (fd) != 0)
    {
        const auto result = failure ("closing failed");
        ::unlinkat (platform->fd, raw (temporary), 0);
        return result;
    }
    return juce::Result::ok();
}

juce::Result LinkFreeFolder::flush() const
{
#if JUCE_LINUX
    // One call brings every file written here, and the folder's entries, to the disk.
    const bool flushed = ::syncfs (platform->fd) == 0;
#else
    // `fsync` on the folder's descriptor makes its entries durable; the files' contents were
    // already synced in `writeTemporary`.
    const bool flushed = ::fsync (platform->fd) == 0;
#endif
    return flushed ? juce::Result::ok()
                   : juce::Result::fail ("cannot flush " + where.getFullPathName() + " to disk (" + describeErrno() + ")");
}

juce::Result LinkFreeFolder::move (const juce::String& from, const juce::String& to) const
{
    // Both names are entries of the same folder. A link standing at `to` is replaced itself;
    // nothing is written through it.
    if (::renameat (platform->fd, raw (from), platform->fd, raw (to)) == 0)
        return juce::Result::ok();
    return juce::Result::fail ("cannot write " + where.getChildFile (to).getFullPathName() + ": moving it into place failed ("
                               + describeErrno() + ")");
}

bool LinkFreeFolder::remove (const juce::String& name, bool isFolder) const
{
    // `unlinkat` acts on the entry itself, never on a link's target, and with `AT_REMOVEDIR` it
    // fails on a folder that is not empty.
    return ::unlinkat (platform->fd, raw (name), isFolder ? AT_REMOVEDIR : 0) == 0;
}

namespace
{
/** Calls `use` with each entry's name (not "." or "..") and whether it is a regular file, until
    it returns false. */
template <typename Use>
void forEachEntry (int folderFd, Use&& use)
{
    // A second descriptor is needed because `fdopendir` takes over the one it gets and `closedir`
    // closes it; using `platform->fd` would close the folder's own descriptor.
    const int fd = ::openat (folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* entries = ::fdopendir (fd);
    if (entries == nullptr)
    {
        ::close (fd);
        return;
    }
    while (const auto* entry = ::readdir (entries))
    {
        if (std::strcmp (entry->d_name, ".") == 0 || std::strcmp (entry->d_name, "..") == 0)
            continue;
        // Some file systems report `DT_UNKNOWN`; then `fstatat`, without following links, decides.
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN)
        {
            struct stat info
            {};
            regular = ::fstatat (folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG (info.st_mode);
        }
        if (! use (entry->d_name, regular))
            break;
    }
    ::closedir (entries);
}
} // namespace

juce::StringArray LinkFreeFolder::fileNames (int maxNames) const
{
    juce::StringArray names;
    forEachEntry (platform->fd, [&] (const char* name, bool regular) {
        if (regular)
            names.add (juce::String::fromUTF8 (name));
        // Stops the listing once the count is reached; for example, with `maxNames` 2, reading
        // ends right after the second file is added.
        return names.size() < maxNames;
    });
    return names;
}

bool LinkFreeFolder::isEmpty() const
{
    bool empty = true;
    // The assignment yields false, so the first entry found both marks the folder non-empty and
    // ends the listing.
    forEachEntry (platform->fd, [&empty] (const char*, bool) { return empty = false; });
    return empty;
}

bool LinkFreeFolder::lock (const std::function<bool()>& keepWaiting)
{
    for (;;)
    {
        // `LOCK_NB` never blocks. The lock belongs to this object's own descriptor, so another
        // object of the same folder, even in this process, is refused until this one goes.
        if (::flock (platform->fd, LOCK_EX | LOCK_NB) == 0)
            return true; // released when the descriptor closes
        // `EINTR` counts as busy and tries again; any other error gives up.
        if ((errno != EWOULDBLOCK && errno != EINTR) || ! keepWaiting())
            return false;
        juce::Thread::sleep (lockPollMilliseconds);
    }
}

} // namespace Kestrune
