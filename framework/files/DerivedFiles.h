#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace Kestrune
{
/** Files made from others (a copy of each user preset in a host's own format), kept in step with
    what they are made from, in a folder that other programs may write to as well. An index in
    the folder lists each file this program wrote with a digest of its bytes, so that:
    - a file is written when it is missing or what it should hold has changed;
    - a file of ours that is no longer wanted is deleted, but only while it still holds what we
      wrote (a host that saved over it keeps its file);
    - a file we did not write is never replaced or deleted (one that already holds exactly what
      we would write becomes ours); nor is anything but a regular file, nor a symbolic link;
    - paths from a damaged index never reach outside the folder.
    Every file, the index last, is written atomically. Message thread; nothing here waits on a
    FIFO or reads more than `maxFileBytes` of a file. */
class DerivedFiles
{
public:
    /** A file's path in the folder ('/' between folders: names the caller has checked) and its
        bytes. */
    using File = std::pair<juce::String, juce::MemoryBlock>;

    /** `ownsFolder`: the folder is this program's alone (an LV2 bundle), so a folder of that name
        without an index is someone else's and left alone, and the folder goes once it is empty. */
    DerivedFiles (juce::File folder, bool ownsFolder);

    struct Outcome
    {
        int written = 0, removed = 0;
        juce::StringArray leftAlone; // paths where another program's file stands
        juce::StringArray failures;  // what could not be written or deleted
    };

    /** Brings the folder to hold `wanted`, written in the order given, then deletes the files of
        ours no longer wanted. */
    Outcome update (const std::vector<File>& wanted) const;

    const juce::File& folder() const noexcept { return root; }

    static constexpr const char* indexName = ".kestrune-derived";
    static constexpr size_t maxFileBytes = 1 << 20;

private:
    juce::File root;
    bool ownsFolder;
};

} // namespace Kestrune
