/*
 * Runs HostPresetCopies::update on one worker thread, which the first `request` starts and which
 * then sleeps on `changed`. `request` replaces any pending Maker, so requests made during an
 * update fold into one more run with the latest state. The worker takes the Maker and marks itself
 * busy. It works without the lock and posts any problems to the message thread through a weak
 * reference to the callback. It then clears busy and notifies, which wakes `waitUntilIdle`. The
 * destructor sets `stopping`, which ends the wait loop and turns `keepGoing` false.
 */
#include "framework/presets/HostPresetCopiesUpdater.h"

#include <juce_events/juce_events.h>

namespace Kestrune
{
HostPresetCopiesUpdater::HostPresetCopiesUpdater (const BaseProcessor& owner, juce::File storeFolder,
                                                  HostPresetCopies::Folders folders, ProblemsCallback problems)
    : processor (owner), store (std::move (storeFolder)), where (std::move (folders)),
      onProblems (std::make_shared<ProblemsCallback> (std::move (problems)))
{}

HostPresetCopiesUpdater::~HostPresetCopiesUpdater()
{
    {
        const std::lock_guard<std::mutex> held (mutex);
        stopping = true;
    }
    changed.notify_all();
    if (worker.joinable())
        worker.join(); // a report already posted finds no one to tell: `onProblems` goes with this
}

void HostPresetCopiesUpdater::request()
{
    // Built outside the lock, since copying the state tree can take a while.
    auto maker = std::make_unique<HostPresetCopies::Maker> (processor);
    {
        const std::lock_guard<std::mutex> held (mutex);
        // A request not yet taken is dropped for this newer one.
        asked = std::move (maker);
        if (! worker.joinable())
            worker = std::thread ([this] { run(); });
    }
    changed.notify_all();
}

bool HostPresetCopiesUpdater::waitUntilIdle (int milliseconds)
{
    std::unique_lock<std::mutex> held (mutex);
    return changed.wait_for (held, std::chrono::milliseconds (milliseconds), [this] { return asked == nullptr && ! busy; });
}

void HostPresetCopiesUpdater::run()
{
    const auto keepGoing = [this] {
        const std::lock_guard<std::mutex> held (mutex);
        return ! stopping;
    };
    std::unique_lock<std::mutex> held (mutex);
    for (;;)
    {
        changed.wait (held, [this] { return stopping || asked != nullptr; });
        if (stopping)
            return;
        const auto maker = std::move (asked);
        busy = true;
        // Unlocked for the disk work, so `request` and `keepGoing` can take the mutex meanwhile.
        held.unlock();

        const auto outcome = HostPresetCopies::update (store, *maker, where, keepGoing);
        const auto problems = outcome.problems (where);
        if (! problems.isEmpty())
            juce::MessageManager::callAsync ([weak = std::weak_ptr<ProblemsCallback> (onProblems), problems] {
                // Both a destroyed updater and an empty callback leave the report untold.
                if (const auto callback = weak.lock(); callback != nullptr && *callback != nullptr)
                    (*callback) (problems);
            });

        held.lock();
        busy = false;
        changed.notify_all();
    }
}

} // namespace Kestrune
