#pragma once

#include "framework/presets/HostPresetCopies.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace Kestrune
{
/** Brings the hosts' copies of the user's presets in step with the store (HostPresetCopies) on
    a thread of its own, so that the host's UI thread never waits on the disk, however many
    presets there are. Requests made while an update runs are folded into one more. What the user
    should know of an update (a folder that could not be written, and why) is handed to
    `onProblems` on the message thread. The thread sleeps until asked. */
class HostPresetCopiesUpdater
{
public:
    using ProblemsCallback = std::function<void (const juce::StringArray& problems)>;

    HostPresetCopiesUpdater (const BaseProcessor& processor, juce::File store, HostPresetCopies::Folders folders,
                             ProblemsCallback onProblems);
    /** Stops an update under way before its next file (leaving the folders as they were, or
        complete) and waits for it. */
    ~HostPresetCopiesUpdater();

    /** Asks for an update with the instance's state as it is now. Message thread. */
    void request();

    /** Waits until no update is asked for or under way; false when `milliseconds` passed first.
        For tests and measurements. */
    bool waitUntilIdle (int milliseconds);

private:
    void run();

    const BaseProcessor& processor;
    const UserPresetStore store;
    const HostPresetCopies::Folders where;
    std::shared_ptr<ProblemsCallback> onProblems; // reached from the message thread only

    std::mutex mutex;
    std::condition_variable changed;
    std::unique_ptr<HostPresetCopies::Maker> asked; // the next update's, while one is asked for
    bool busy = false, stopping = false;
    std::thread worker;
};

} // namespace Kestrune
