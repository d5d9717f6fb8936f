#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's Linux message loop step, used here without modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace Kestrune::Testing
{
/** Delivers the messages already posted (asynchronous updates, button clicks, timers due). */
inline void pumpMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {}
}

/** Delivers messages until `done` holds or about two seconds have passed; whether it holds. */
template <typename Condition>
bool settle (Condition done)
{
    for (int i = 0; i < 200; ++i)
    {
        pumpMessages();
        if (done())
            return true;
        juce::Thread::sleep (10);
    }
    return false;
}

} // namespace Kestrune::Testing
