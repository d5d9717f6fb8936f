#pragma once

#include <memory>
#include <vector>

namespace Kestrune::Formats
{
/** JUCE's message loop inside a plug-in format JUCE does not wrap. While an instance exists,
    JUCE runs (initialised once per process) with a message thread of its own, which serves the
    timers and asynchronous updates of an instance without an editor. */
class PluginMessageThread
{
public:
    PluginMessageThread();
    ~PluginMessageThread();

private:
    struct Shared;
    std::unique_ptr<Shared> shared;
};

/** While an editor is open the host's UI thread becomes JUCE's message thread: the plug-in's
    own thread stops, and the host drives the loop through its idle, timer or file-descriptor
    callbacks. The plug-in's thread takes over again when the last of these is gone. */
class HostDrivenMessages
{
public:
    HostDrivenMessages();
    ~HostDrivenMessages();

    /** Delivers every pending message and window event; the host's UI thread. */
    void dispatch();

    /** The descriptors JUCE waits on (the display connection), for a host that polls them. */
    static std::vector<int> fileDescriptors();

    /** Runs JUCE's handler of a descriptor the host saw readable. */
    static void descriptorReady (int fd);

private:
    struct Shared;
    std::unique_ptr<Shared> shared;
};

} // namespace Kestrune::Formats
