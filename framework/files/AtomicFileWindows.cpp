/*
 * Windows counterparts of the atomic save and the non-blocking read. Handle owns a HANDLE and
 * closes it on leaving scope, so every early return releases what was opened.
 * replaceFileAtomically gets an exclusively created temporary from createTemporaryBeside, writes
 * it in chunks, flushes it, closes it, and has moveReplacing put it over the target, retrying
 * while another program briefly holds the target. Each step stores the system error code in a
 * shared variable, which describeSystemError turns into the text of the failure message.
 */
#include "framework/files/AtomicFile.h"

#include <windows.h>

namespace Kestrune
{
namespace
{
// Holds INVALID_HANDLE_VALUE when it owns nothing.
class Handle
{
public:
    explicit Handle (HANDLE h) : handle (h) {}
    ~Handle() { close(); }
    bool isOpen() const { return handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle; }
    bool close()
    {
        // Reports success when nothing is open and marks the handle closed either way. A second
        // close, from abandon after a failed close or from the destructor, therefore does nothing.
        const bool closed = ! isOpen() || CloseHandle (handle) != 0;
        handle = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle;
    JUCE_DECLARE_NON_COPYABLE (Handle)
};

// Only name collisions use up these attempts.
constexpr int temporaryNameAttempts = 100;
// The first move plus ten retries: at most eleven tries and about 200 ms of sleeping.
constexpr int moveAttempts = 10, moveRetryMilliseconds = 20;
} // namespace

juce::String describeSystemError (unsigned long code)
{
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through the pointer-to-pointer cast, hence the LocalFree below. A zero length falls back to
    // "error N".
    const auto length =
        FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                        code, MAKELANGID (LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*> (&text), 0, nullptr);
    const auto description =
        length > 0 ? juce::String (text, length).trim().trimCharactersAtEnd (".") : "error " + juce::String ((int) code);
    LocalFree (text);
    return description.toLowerCase();
}

void* createTemporaryBeside (const juce::File& target, juce::File& temporary, unsigned long& error)
{
    for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt)
    {
        temporary = target.getSiblingFile ("." + target.getFileName() + "."
                                           + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()));
        // CREATE_NEW fails when the name is taken, so an existing file is never opened. Share mode
        // 0 keeps others out of the file while it is written.
        const HANDLE created = CreateFileW (temporary.getFullPathName().toWideCharPointer(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created != INVALID_HANDLE_VALUE)
            return created;
        error = GetLastError();
        // Any error but a collision ends the search at once. After all the collisions, error holds
        // ERROR_FILE_EXISTS.
        if (error != ERROR_FILE_EXISTS)
            break;
    }
    return INVALID_HANDLE_VALUE;
}

juce::Result replaceFileAtomically (const juce::File& target, const void* data, size_t size)
{
    const auto targetPath = target.getFullPathName();
    unsigned long error = 0;
    // failure reads `error` when it is called, so each step stores GetLastError into it before
    // calling abandon.
    const auto failure = [&] (const juce::String& what) {
        return juce::Result::fail ("cannot write " + targetPath + ": " + what + " (" + describeSystemError (error) + ")");
    };

    juce::File temporary;
    Handle file (createTemporaryBeside (target, temporary, error));
    if (! file.isOpen())
        return failure ("no temporary file beside it");
    const auto abandon = [&] (const juce::String& what) {
        const auto result = failure (what);
        file.close();
        DeleteFileW (temporary.getFullPathName().toWideCharPointer());
        return result;
    };

    const auto* bytes = static_cast<const char*> (data);
    for (size_t written = 0; written < size;)
    {
        // WriteFile counts in DWORDs, so at most 1 GiB goes in each call; for example, 3 GiB takes
        // three calls. A write of zero bytes counts as failure so the loop cannot stall.
        const auto chunk = (DWORD) juce::jmin (size - written, (size_t) 1 << 30);
        DWORD n = 0;
        if (WriteFile (file.get(), bytes + written, chunk, &n, nullptr) == 0 || n == 0)
        {
            error = GetLastError();
            return abandon ("writing failed after " + juce::String ((juce::int64) written) + " of "
                            + juce::String ((juce::int64) size) + " bytes");
        }
        written += n;
    }
    if (FlushFileBuffers (file.get()) == 0)
    {
        error = GetLastError();
        return abandon ("flushing to disk failed");
    }
    // The handle is closed before the move, and a failure to close is reported rather than
    // ignored.
    if (! file.close())
    {
        error = GetLastError();
        return abandon ("closing failed");
    }
    // moveReplacing stores its own error code for the message.
    if (! moveReplacing (temporary, target, error))
        return abandon ("moving it into place failed");
    return juce::Result::ok();
}

bool moveReplacing (const juce::File& from, const juce::File& to, unsigned long& error)
{
    // Another program reading the target for a moment (a scanner, an indexer, the preset copies'
    // own thread) makes the move fail with a sharing error: it is tried again a few times.
    for (int attempt = 0;; ++attempt)
    {
        // Replaces the target in one step, and returns only when the move is on the disk too.
        if (MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
            != 0)
            return true;
        error = GetLastError();
        // Only access-denied and sharing errors are retried. Any other error, or the last attempt,
        // gives up with the code left in `error`.
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == moveAttempts)
            return false;
        Sleep (moveRetryMilliseconds);
    }
}

bool mayReplace (const juce::File& file)
{
    const auto attributes = GetFileAttributesW (file.getFullPathName().toWideCharPointer());
    if (attributes == INVALID_FILE_ATTRIBUTES)
    {
        const auto error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    // Directories and devices are refused; any other attributes may be replaced.
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

std::optional<std::vector<char>> readRegularFile (const juce::File& file, size_t maxBytes)
{
    // The share flags let other programs keep reading, writing or deleting the file while it is
    // read.
    Handle handle (CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER length {};
    // Only a file on a disk: a pipe or a device could keep a read waiting.
    if (! handle.isOpen() || GetFileType (handle.get()) != FILE_TYPE_DISK || GetFileSizeEx (handle.get(), &length) == 0
        || length.QuadPart < 0 || (juce::uint64) length.QuadPart > maxBytes)
        return std::nullopt;

    std::vector<char> bytes (maxBytes + 1); // one byte more shows a file that grew while read
    size_t filled = 0;
    while (filled < bytes.size())
    {
        DWORD got = 0;
        if (ReadFile (handle.get(), bytes.data() + filled, (DWORD) (bytes.size() - filled), &got, nullptr) == 0)
            return std::nullopt;
        if (got == 0)
            break;
        filled += got;
    }
    // The buffer is maxBytes + 1 whatever the file's length. A file that grew past maxBytes during
    // the read fills the extra byte and is refused, while one that changed but stayed within the
    // limit is returned as read.
    if (filled > maxBytes)
        return std::nullopt;
    bytes.resize (filled);
    return bytes;
}

} // namespace Kestrune
