// A plug-in is a guest in the host's process and starts no processes of its own there. JUCE's X11
// code asks /usr/bin/gsettings and /usr/bin/dconf whether the desktop is dark and how it is scaled
// when no XSETTINGS manager answers, waiting up to 200 ms for each, as the first window opens. The
// plug-in binaries link this in place of JUCE's ChildProcess::start (-Wl,--wrap): every start is
// refused, and JUCE takes the answers it gives when those programs are not installed (light, and
// the scale the screen's resolution implies). Opening the manual or a link on the user's click
// goes through JUCE's Process::openDocument, which this leaves alone.
#include <juce_core/juce_core.h>

// The linker's names for juce::ChildProcess::start (const String&, int) and
// juce::ChildProcess::start (const StringArray&, int).
extern "C" bool __wrap__ZN4juce12ChildProcess5startERKNS_6StringEi (juce::ChildProcess*, const juce::String&, int);
extern "C" bool __wrap__ZN4juce12ChildProcess5startERKNS_11StringArrayEi (juce::ChildProcess*, const juce::StringArray&, int);

bool __wrap__ZN4juce12ChildProcess5startERKNS_6StringEi (juce::ChildProcess*, const juce::String&, int) { return false; }
bool __wrap__ZN4juce12ChildProcess5startERKNS_11StringArrayEi (juce::ChildProcess*, const juce::StringArray&, int) { return false; }
