#include "framework/formats/MessageThread.h"
#include "framework/formats/WindowManagerAtoms.h"

// JUCE's plug-in message thread opens the display through its X11 window system.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace Kestrune::Formats
{
#if JUCE_LINUX || JUCE_BSD
// What every instance of the process shares: set up when the first one appears, as a session
// loading many instances pays for it once.
struct SharedMessageThread
{
    juce::ScopedJuceInitialiser_GUI juce;
    WindowManagerAtoms atoms; // before the thread, which opens JUCE's display and looks them up
    juce::SharedResourcePointer<juce::MessageThread> thread;

    // The thread has opened JUCE's display when it is constructed: the atoms' own connection
    // can go.
    SharedMessageThread() { atoms.release(); }
};

struct PluginMessageThread::Shared
{
    juce::SharedResourcePointer<SharedMessageThread> runtime;
};

struct HostDrivenMessages::Shared
{
    juce::SharedResourcePointer<juce::HostDrivenEventLoop> loop;
};

void HostDrivenMessages::dispatch()
{
    shared->loop->processPendingEvents();
}
std::vector<int> HostDrivenMessages::fileDescriptors()
{
    return juce::LinuxEventLoopInternal::getRegisteredFds();
}
void HostDrivenMessages::descriptorReady (int fd)
{
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}
#else
// Elsewhere the host's UI thread is the message thread already.
struct PluginMessageThread::Shared
{
    juce::ScopedJuceInitialiser_GUI juce;
};
struct HostDrivenMessages::Shared
{};
void HostDrivenMessages::dispatch() {}
std::vector<int> HostDrivenMessages::fileDescriptors()
{
    return {};
}
void HostDrivenMessages::descriptorReady (int) {}
#endif

PluginMessageThread::PluginMessageThread() : shared (std::make_unique<Shared>()) {}
PluginMessageThread::~PluginMessageThread() = default;
HostDrivenMessages::HostDrivenMessages() : shared (std::make_unique<Shared>()) {}
HostDrivenMessages::~HostDrivenMessages() = default;

} // namespace Kestrune::Formats
