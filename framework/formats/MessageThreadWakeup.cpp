// JUCE's plug-in message thread, finding nothing to dispatch, sleeps a millisecond before it
// looks again. A host thread waiting on it waits out that sleep: JUCE's VST3 wrapper takes the
// message-manager lock as it creates and releases every instance, which made each extra instance
// of a session cost a millisecond. The plug-in binaries link this in place of JUCE's dispatcher
// (-Wl,--wrap): that thread waits for the same millisecond on its event sources instead (the
// message queue and the display connection), so whatever is posted is served at once. Every other
// caller, such as a host driving the loop from its UI thread, gets JUCE's own behaviour.
// JUCE's plug-in message thread is declared over its X11 window system.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <poll.h>

#include <vector>

// The linker's names for juce::dispatchNextMessageOnSystemQueue (bool): JUCE's own, and ours.
extern "C" bool __real__ZN4juce32dispatchNextMessageOnSystemQueueEb (bool returnIfNoPendingMessages);
extern "C" bool __wrap__ZN4juce32dispatchNextMessageOnSystemQueueEb (bool returnIfNoPendingMessages);

namespace
{
constexpr int idleWaitMilliseconds = 1; // as long as JUCE's thread sleeps

bool isJucePluginMessageThread()
{
    return dynamic_cast<juce::MessageThread*> (juce::Thread::getCurrentThread()) != nullptr;
}

/** Waits until one of the message loop's event sources is readable, or the time is up. */
void waitForAnEvent()
{
    std::vector<pollfd> sources;
    for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        sources.push_back ({ fd, POLLIN, 0 });
    poll (sources.data(), (nfds_t) sources.size(), idleWaitMilliseconds); // with none, a plain sleep
}
} // namespace

bool __wrap__ZN4juce32dispatchNextMessageOnSystemQueueEb (bool returnIfNoPendingMessages)
{
    const auto dispatch = __real__ZN4juce32dispatchNextMessageOnSystemQueueEb;
    if (dispatch (returnIfNoPendingMessages))
        return true;
    if (! returnIfNoPendingMessages || ! isJucePluginMessageThread())
        return false;
    // The wait stands in for the thread's sleep: reporting a dispatch keeps it from sleeping
    // after it, and it looks for its stop request as often as it did.
    waitForAnEvent();
    dispatch (true);
    return true;
}
