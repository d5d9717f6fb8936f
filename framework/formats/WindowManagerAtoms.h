#pragma once

namespace Kestrune::Formats
{
/** Makes sure the X server knows the window-manager atoms JUCE's windows use.

    JUCE looks these atoms up without creating them, and a server with no window manager running
    has never had them created: JUCE then sends requests with atom 0, the server answers with
    BadAtom errors, and a host that keeps Xlib's default error handler exits. Creating them
    before JUCE looks them up avoids every such request. An atom lives until the server resets,
    and a server resets when its last client leaves: so the connection that created them stays
    open until release(), called once JUCE has opened its own. Does nothing without a display. */
class WindowManagerAtoms
{
public:
    WindowManagerAtoms();
    ~WindowManagerAtoms();

    /** Closes the connection the atoms were made on. */
    void release();

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

private:
    void* xlib = nullptr;
    void* display = nullptr;
};

} // namespace Kestrune::Formats
