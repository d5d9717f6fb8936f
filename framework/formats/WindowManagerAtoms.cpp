#include "framework/formats/WindowManagerAtoms.h"

#include <dlfcn.h>

#include <iterator>

namespace Kestrune::Formats
{
namespace
{
// The names JUCE's X11 window code asks for only if they exist.
const char* const windowManagerAtoms[] = {
    "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
    "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_ALLOWED_ACTIONS",
    "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_WIN_HINTS", "KWM_WIN_DECORATION",
    "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
};

// Xlib is opened at run time, as JUCE opens it, so the plug-in does not link it.
using OpenDisplay = void* (*) (const char*);
using InternAtoms = int (*) (void*, char**, int, int, unsigned long*);
using CloseDisplay = int (*) (void*);
} // namespace

void ensureWindowManagerAtoms()
{
    void* xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (xlib == nullptr)
        return;
    const auto open = reinterpret_cast<OpenDisplay> (dlsym (xlib, "XOpenDisplay"));
    const auto intern = reinterpret_cast<InternAtoms> (dlsym (xlib, "XInternAtoms"));
    const auto close = reinterpret_cast<CloseDisplay> (dlsym (xlib, "XCloseDisplay"));
    if (open != nullptr && intern != nullptr && close != nullptr)
        if (void* display = open (nullptr))
        {
            unsigned long atoms[std::size (windowManagerAtoms)] = {};
            constexpr int createMissing = 0; // only_if_exists = False
            intern (display, const_cast<char**> (windowManagerAtoms), (int) std::size (windowManagerAtoms), createMissing, atoms);
            close (display); // waits for the server to have done it
        }
    dlclose (xlib);
}

} // namespace Kestrune::Formats
