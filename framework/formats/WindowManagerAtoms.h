#pragma once

namespace Kestrune::Formats
{
/** Makes sure the X server knows the window-manager atoms JUCE's windows use.

    JUCE looks these atoms up without creating them, and a server with no window manager running
    has never had them created: JUCE then sends requests with atom 0, the server answers with
    BadAtom errors, and a host that keeps Xlib's default error handler exits. Creating them (an
    atom lives as long as the server) before JUCE looks them up avoids every such request. Does
    nothing without a display. Call before JUCE opens its display connection. */
void ensureWindowManagerAtoms();

} // namespace Kestrune::Formats
