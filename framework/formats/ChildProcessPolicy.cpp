// A plug-in is a guest in the host's process: it starts no process there on its own, and none
// with fork, which copies the host's whole address space. The plug-in binaries link these in place
// of JUCE's functions (-Wl,--wrap):
// - ChildProcess::start is refused. JUCE's X11 code asks /usr/bin/gsettings and /usr/bin/dconf
//   whether the desktop is dark and how it is scaled when no XSETTINGS manager answers, waiting
//   up to 200 ms for each, as the first window opens; refused, JUCE takes the answers it gives
//   when those programs are not installed (light, and the scale the screen's resolution implies).
// - URL::launchInDefaultBrowser, which JUCE's own links call on the user's click, goes through
//   openWithDesktop, as the editor's links and manual do.
#include "framework/gui/DesktopOpener.h"

// The linker's names for juce::ChildProcess::start (const String&, int),
// juce::ChildProcess::start (const StringArray&, int) and juce::URL::launchInDefaultBrowser() const.
extern "C" bool __wrap__ZN4juce12ChildProcess5startERKNS_6StringEi (juce::ChildProcess*, const juce::String&, int);
extern "C" bool __wrap__ZN4juce12ChildProcess5startERKNS_11StringArrayEi (juce::ChildProcess*, const juce::StringArray&, int);
extern "C" bool __wrap__ZNK4juce3URL22launchInDefaultBrowserEv (const juce::URL*);

bool __wrap__ZN4juce12ChildProcess5startERKNS_6StringEi (juce::ChildProcess*, const juce::String&, int)
{
    return false;
}
bool __wrap__ZN4juce12ChildProcess5startERKNS_11StringArrayEi (juce::ChildProcess*, const juce::StringArray&, int)
{
    return false;
}
bool __wrap__ZNK4juce3URL22launchInDefaultBrowserEv (const juce::URL* url)
{
    return Kestrune::openWithDesktop (url->toString (true));
}
