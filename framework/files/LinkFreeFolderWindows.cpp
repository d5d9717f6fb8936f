/*
 * Windows offers no calls relative to an open folder, so each object keeps only its path, and each
 * method asks `kindAt` what stands at the child path before acting. Reparse points and devices
 * count as `other` and are refused. `writeTemporary` writes and flushes each file through its
 * handle, which leaves `flush` nothing to do, and `move` replaces the target through
 * `moveReplacing`. The folder lock is a named `juce::InterProcessLock` kept in `Platform` until
 * the object goes.
 */
#include "framework/files/LinkFreeFolder.h"

#include "framework/files/AtomicFile.h"

#include <windows.h>

namespace Kestrune
{
namespace
{
constexpr int lockPollMilliseconds = 20;

/** What stands at a path, a reparse point (a link or a junction) counting as something else. */
LinkFreeFolder::Kind kindAt (const juce::File& file)
{
    // `GetFileAttributesW` reports a link's or junction's own attributes, including
    // `FILE_ATTRIBUTE_REPARSE_POINT`, not its target's.
    const auto attributes = GetFileAttributesW (file.getFullPathName().toWideCharPointer());
    if (attributes == INVALID_FILE_ATTRIBUTES)
    {
        const auto error = GetLastError();
        // Only the two not-found errors mean `nothing`; access denied and every other error give
        // `other`, which callers refuse.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? LinkFreeFolder::Kind::nothing
                                                                              : LinkFreeFolder::Kind::other;
    }
    if ((attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0)
        return LinkFreeFolder::Kind::other;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? LinkFreeFolder::Kind::folder : LinkFreeFolder::Kind::file;
}
} // namespace

// Windows has no calls relative to an open folder: each call checks what stands at the path
// (no reparse point, which is what a link or a junction is there) before it acts.
struct LinkFreeFolder::Platform
{
    // Empty until `lock` is called; resetting it or destroying the object releases the lock.
    std::unique_ptr<juce::InterProcessLock> lock;
};

LinkFreeFolder::LinkFreeFolder (juce::File folder, std::unique_ptr<Platform> p)
    : where (std::move (folder)), platform (std::move (p))
{}

LinkFreeFolder::~LinkFreeFolder() = default;

std::unique_ptr<LinkFreeFolder> LinkFreeFolder::open (const juce::File& folder, bool mayBeLink)
{
    const auto kind = kindAt (folder);
    // With `mayBeLink`, a reparse point is accepted only when following it, which `isDirectory`
    // does, reaches a folder. Example: a junction to a folder gives `other`, `isDirectory` is
    // true, and the folder opens.
    if (! (kind == Kind::folder || (mayBeLink && kind == Kind::other && folder.isDirectory())))
        return nullptr;
    return std::unique_ptr<LinkFreeFolder> (new LinkFreeFolder (folder, std::make_unique<Platform>()));
}

LinkFreeFolder::Kind LinkFreeFolder::kindOf (const juce::String& name) const
{
    return kindAt (where.getChildFile (name));
}

std::unique_ptr<LinkFreeFolder> LinkFreeFolder::folder (const juce::String& name, bool create) const
{
    const auto child = where.getChildFile (name);
    // The result of `CreateDirectoryW` is ignored; the second `kindAt` decides, so a folder
    // another program made meanwhile is accepted and a link is refused.
    if (kindAt (child) == Kind::nothing && create)
        CreateDirectoryW (child.getFullPathName().toWideCharPointer(), nullptr);
    if (kindAt (child) != Kind::folder)
        return nullptr;
    return std::unique_ptr<LinkFreeFolder> (new LinkFreeFolder (child, std::make_unique<Platform>()));
}

std::optional<std::vector<char>> LinkFreeFolder::read (const juce::String& name, size_t maxBytes) const
{
    if (kindOf (name) != Kind::file)
        return std::nullopt;
    return readRegularFile (where.getChildFile (name), maxBytes);
}

juce::Result LinkFreeFolder::writeTemporary (const void* data, size_t size, juce::String& temporary) const
{
    unsigned long error = 0;
    juce::File file;
    // Short, so that a file of any name the folder holds can be written beside it.
    const HANDLE handle = static_cast<HANDLE> (
        createTemporaryBeside (where.getChildFile (juce::String (temporaryPrefix).substring (1)), file, error));
    const auto failure = [&] (const juce::String& what) {
        return juce::Result::fail ("cannot write in " + where.getFullPathName() + ": " + what + " (" + describeSystemError (error)
                                   + ")");
    };
    if (handle == INVALID_HANDLE_VALUE)
        return failure ("no temporary file");
    // Only the name is kept, because `move` and `remove` take names within this folder.
    temporary = file.getFileName();
    const auto* bytes = static_cast<const char*> (data);
    bool written = true;
    for (size_t done = 0; done < size && written;)
    {
        DWORD n = 0;
        // Each call writes at most 1 << 30 bytes, so the count fits a DWORD; a 3 GiB buffer takes
        // three calls. A call that writes nothing ends the loop instead of repeating.
        written = WriteFile (handle, bytes + done, (DWORD) juce::jmin (size - done, (size_t) 1 << 30), &n, nullptr) != 0 && n > 0;
        done += n;
    }
    written = written && FlushFileBuffers (handle) != 0;
    if (! written)
        error = GetLastError();
    // A close failure replaces `error` only when everything before it succeeded, so the first
    // error is the one reported.
    if (CloseHandle (handle) == 0 && written)
    {
        error = GetLastError();
        written = false;
    }
    if (written)
        return juce::Result::ok();
    DeleteFileW (file.getFullPathName().toWideCharPointer());
    return failure ("writing failed");
}

juce::Result LinkFreeFolder::flush() const
{
    return juce::Result::ok(); // each file went to the disk as it was written, each move as it was made
}

juce::Result LinkFreeFolder::move (const juce::String& from, const juce::String& to) const
{
    const auto target = where.getChildFile (to);
    // Preset so that the message still names a cause when the target is refused before
    // `moveReplacing` runs.
    unsigned long error = ERROR_ACCESS_DENIED;
    if (kindAt (target) == Kind::other || ! moveReplacing (where.getChildFile (from), target, error))
        return juce::Result::fail ("cannot write " + target.getFullPathName() + ": moving it into place failed ("
                                   + describeSystemError (error) + ")");
    return juce::Result::ok();
}

bool LinkFreeFolder::remove (const juce::String& name, bool isFolder) const
{
    const auto target = where.getChildFile (name);
    // The kind must match exactly, so a reparse point, or a file when a folder was asked for, is
    // left in place.
    if (kindAt (target) != (isFolder ? Kind::folder : Kind::file))
        return false;
    const auto path = target.getFullPathName().toWideCharPointer();
    return (isFolder ? RemoveDirectoryW (path) : DeleteFileW (path)) != 0;
}

juce::StringArray LinkFreeFolder::fileNames (int maxNames) const
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (where, false, "*", juce::File::findFiles))
    {
        if (names.size() >= maxNames)
            break;
        // The iterator may list a link as a file; `kindAt` keeps only regular files.
        if (kindAt (entry.getFile()) == Kind::file)
            names.add (entry.getFile().getFileName());
    }
    return names;
}

bool LinkFreeFolder::isEmpty() const
{
    return where.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0;
}

bool LinkFreeFolder::lock (const std::function<bool()>& keepWaiting)
{
    // The name comes from a 64-bit hash of the lower-cased path, so two spellings of one folder
    // that differ only in case share a lock. Each call replaces any earlier lock object.
    platform->lock = std::make_unique<juce::InterProcessLock> (
        "Kestrune-" + juce::String::toHexString (where.getFullPathName().toLowerCase().hashCode64()));
    for (;;)
    {
        // A timeout of 0 makes `enter` try once without waiting.
        if (platform->lock->enter (0))
            return true;
        if (! keepWaiting())
            return false;
        juce::Thread::sleep (lockPollMilliseconds);
    }
}

} // namespace Kestrune
