#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <utility>
#include <vector>

namespace Kestrune
{
/** Files made from others (a copy of each user preset in a host's own format), kept in step with
    what they are made from, in a folder that other programs may write to as well. An index in
    the folder lists each file this program wrote with a digest of its bytes, and what they were
    made from, so that:
    - a file is written when it is missing or what it should hold has changed;
    - a file of ours that is no longer wanted is deleted, but only while it is a regular file that
      still holds what we wrote (a host that saved over it keeps its file);
    - a file we did not write is never replaced or deleted (one that already holds exactly what
      we would write becomes ours); nor is anything but a regular file;
    - no symbolic link is followed anywhere below the folder (LinkFreeFolder), and paths from a
      damaged index never reach outside it;
    - files made from another source (another user preset store) are left alone;
    - any number of programs may update the folder at once: each waits for the others.
    Every file, the index last, is written beside and moved into place, with one flush to the disk
    for all of them. Nothing here waits on a FIFO or reads more than `maxFileBytes` of a file.
    It may take long: call it away from the message thread. */
class DerivedFiles
{
public:
    /** A file's path in the folder ('/' between folders: names the caller has checked) and its
        bytes. */
    using File = std::pair<juce::String, juce::MemoryBlock>;

    struct Owner
    {
        /** What the files are made from (a folder's path), recorded in the index; empty: any. */
        juce::String source;
        /** Bytes that every file we write holds in its first kilobyte and no other program's file
            would: in a folder of our own they make a file ours even when the index lost it (a
            program killed while writing). Empty: none. */
        juce::String mark;
    };

    /** `ownsFolder`: the folder is this program's alone (an LV2 bundle), so a folder of that name
        without an index is someone else's and left alone, a link there is never followed, and
        the folder goes once it is empty. */
    DerivedFiles (juce::File folder, bool ownsFolder, Owner owner = {});

    struct Outcome
    {
        int written = 0, removed = 0;
        juce::StringArray leftAlone; // paths where another program's file stands
        juce::StringArray failures;  // what could not be written or deleted, and why
        juce::String otherSource;    // the folder was left alone: its files are made from this
    };

    /** Brings the folder to hold `wanted`, written in the order given, then deletes the files of
        ours no longer wanted. `complete` says that `wanted` is everything there is to make: when
        it is not (the list it came from was cut short), nothing is deleted. `keepGoing` is asked
        between files and while waiting for another program; when it says stop before any file
        is in place, nothing changes. */
    Outcome update (
        const std::vector<File>& wanted, bool complete = true,
        const std::function<bool()>& keepGoing = [] { return true; }) const;

    const juce::File& folder() const noexcept { return root; }

    static constexpr const char* indexName = ".kestrune-derived";
    /** Larger than anything we write: an LV2 manifest of the most presets with the longest names
        holds about 3 MB. */
    static constexpr size_t maxFileBytes = 16 << 20;
    /** How long an update waits for another program's to end before it reports it. */
    static constexpr int maxLockWaitMilliseconds = 30000;

private:
    juce::File root;
    bool ownsFolder;
    Owner owner;
};

} // namespace Kestrune
