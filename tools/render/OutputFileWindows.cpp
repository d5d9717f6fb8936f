/*
 * Carries out the Windows side of writing a render's output. planOutput inspects the input and
 * output paths through handles and refuses an output whose folder is missing, or that is the input
 * itself, a folder, a device or read-only. TemporaryOutput makes a file beside the planned target;
 * commit flushes it and moves it over the target, and the destructor deletes it when there was no
 * commit. While a temporary file exists, its path sits in process-wide state, so the console
 * interrupt handler can wait for the render to stop and then remove the file.
 */
#include "tools/render/OutputFile.h"

#include "framework/files/AtomicFile.h"

#include <windows.h>

namespace Kestrune::Render
{
namespace
{
// The one piece of process-wide state: the console's interrupt handler runs on a thread of its
// own and can reach nothing else. It holds the path of the temporary file while one exists.
wchar_t pendingPath[32768];
// Set to 0 before pendingPath is overwritten and to 1 only after it is fully written, so the
// handler never reads a half-copied path.
volatile LONG pathIsPending = 0;
// Set by the handler and read through interruptRequested, which the render loop checks before each
// block.
volatile LONG interrupted = 0;
constexpr DWORD longestWaitMs = 10000; // a block is rendered in milliseconds
constexpr DWORD pollMs = 10;

BOOL WINAPI removePendingOutput (DWORD)
{
    // The writer holds the file open, and Windows removes no open file: the render stops at its
    // next block, closes its writer and removes the file (TemporaryOutput), then this lets the
    // process end as it would have.
    InterlockedExchange (&interrupted, 1);
    // Waits in 10 ms steps for the render to clear pathIsPending itself, for at most about 10 s
    // (1000 polls).
    for (DWORD waited = 0; waited < longestWaitMs && pathIsPending != 0; waited += pollMs)
        Sleep (pollMs);
    // The compare-exchange claims the path only while it is still pending, so the file is deleted
    // here only when the render neither removed nor committed it in time.
    if (InterlockedCompareExchange (&pathIsPending, 0, 1) == 1)
        DeleteFileW (pendingPath);
    // FALSE passes the event on to the next handler, so the process still ends as the interrupt
    // asks.
    return FALSE;
}

void setPending (const juce::File& file)
{
    InterlockedExchange (&pathIsPending, 0);
    const auto path = file.getFullPathName();
    // One slot is kept back so the terminating zero fits in the buffer.
    const auto length = juce::jmin ((size_t) path.length(), std::size (pendingPath) - 1);
    path.copyToUTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (pendingPath), (length + 1) * sizeof (wchar_t));
    InterlockedExchange (&pathIsPending, 1);
}

/** What is at a path, links followed: opened without access to its contents. */
struct Found
{
    bool exists = false;
    DWORD error = 0;
    DWORD type = FILE_TYPE_UNKNOWN;
    BY_HANDLE_FILE_INFORMATION info {};
    juce::File finalPath;

    explicit Found (const juce::File& file)
    {
        // FILE_READ_ATTRIBUTES reads no contents, FILE_FLAG_BACKUP_SEMANTICS lets a folder be
        // opened as well, and the full share mode lets the open succeed while another process
        // holds the file.
        const HANDLE h = CreateFileW (file.getFullPathName().toWideCharPointer(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE)
        {
            error = GetLastError();
            return;
        }
        exists = true;
        // Only disk files get their information read; for pipes and devices info stays zeroed, so
        // isFolder is false for them.
        type = GetFileType (h);
        if (type == FILE_TYPE_DISK)
        {
            GetFileInformationByHandle (h, &info);
            wchar_t name[32768];
            const auto length =
                GetFinalPathNameByHandleW (h, name, (DWORD) std::size (name), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
            // A zero length means failure and a length at or above the buffer size means the
            // buffer was too small; either case leaves finalPath empty.
            if (length > 0 && length < std::size (name))
                finalPath = juce::File (juce::String (name, length).fromFirstOccurrenceOf ("\\\\?\\", false, false));
        }
        CloseHandle (h);
    }

    bool isFolder() const { return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    bool isRegular() const { return exists && type == FILE_TYPE_DISK && ! isFolder(); }
    // Two paths name the same file when the volume serial and the 64-bit file index both match,
    // which catches the input reached through a link or through another spelling of its path.
    bool sameFileAs (const Found& other) const
    {
        return isRegular() && other.isRegular() && info.dwVolumeSerialNumber == other.info.dwVolumeSerialNumber
               && info.nFileIndexHigh == other.info.nFileIndexHigh && info.nFileIndexLow == other.info.nFileIndexLow;
    }
};

bool missing (DWORD error)
{
    // Only these two errors let a missing output be planned; any other failure to open it, such as
    // denied access, is reported.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}
} // namespace

juce::String planOutput (const juce::File& input, const juce::File& output, OutputPlan& plan)
{
    const Found in (input);
    if (! in.exists)
        return "cannot read input '" + input.getFullPathName() + "': " + describeSystemError (in.error);
    if (! in.isRegular())
        return "input '" + input.getFullPathName() + "' is not a regular file";

    const auto name = output.getFullPathName();
    const Found out (output);
    if (! out.exists)
    {
        if (! missing (out.error))
            return "cannot write output '" + name + "': " + describeSystemError (out.error);
        if (! output.getParentDirectory().isDirectory())
            return "cannot write output '" + name + "': its folder does not exist";
        if (output.isSymbolicLink())
            return "output '" + name + "' is a symbolic link to nothing";
        plan = { output, false, 0 };
        return {};
    }
    // Tested before the type checks, because moving the finished render over the input would
    // destroy the file being read.
    if (out.sameFileAs (in))
        return "output '" + name + "' is the input file itself; it would be destroyed";
    if (out.type == FILE_TYPE_DISK && out.isFolder())
        return "output '" + name + "' is a folder";
    if (! out.isRegular())
        return "output '" + name + "' is a device or pipe, not a regular file; the renderer writes only files";
    if ((out.info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
        return "output '" + name + "' is read-only; it is left as it is";

    // Targeting the resolved path means the move replaces the file a link points to and leaves the
    // link in place; the name as given is the fallback when resolution failed.
    plan = { out.finalPath != juce::File() ? out.finalPath : output, true, 0 };
    return {};
}

TemporaryOutput::TemporaryOutput (const OutputPlan& p) : plan (p)
{
    unsigned long error = 0;
    juce::File candidate;
    const HANDLE h = createTemporaryBeside (plan.target, candidate, error);
    if (h == INVALID_HANDLE_VALUE)
    {
        failure = "cannot write output '" + plan.target.getFullPathName() + "': " + describeSystemError (error);
        return;
    }
    // Only the name is kept; the file is reopened by name for writing and again in commit.
    CloseHandle (h);
    temporary = candidate;
    setPending (temporary);
}

TemporaryOutput::~TemporaryOutput()
{
    if (temporary != juce::File() && ! committed)
    {
        temporary.deleteFile(); // first: the interrupt handler ends the process once it is clear
        InterlockedExchange (&pathIsPending, 0);
    }
}

bool TemporaryOutput::commit()
{
    const auto path = temporary.getFullPathName().toWideCharPointer();
    // Reopens the finished file to flush it to disk before the move, so what replaces the target
    // is complete on disk.
    const HANDLE h = CreateFileW (path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool flushed = h != INVALID_HANDLE_VALUE && FlushFileBuffers (h) != 0;
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle (h);
    // On any failure committed stays false and the destructor deletes the temporary file.
    if (! flushed
        || MoveFileExW (path, plan.target.getFullPathName().toWideCharPointer(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               == 0)
        return false;
    committed = true;
    // The file now lives at the target, so the interrupt handler must no longer delete the old
    // temporary path.
    InterlockedExchange (&pathIsPending, 0);
    return true;
}

void installInterruptCleanup()
{
    SetConsoleCtrlHandler (removePendingOutput, TRUE);
}

bool interruptRequested()
{
    return interrupted != 0;
}

} // namespace Kestrune::Render
