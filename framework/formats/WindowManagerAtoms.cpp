#include "framework/formats/WindowManagerAtoms.h"

#include <dlfcn.h>

#include <iterator>

namespace Kestrune::Formats
{
namespace
{
// The names JUCE's X11 window code asks for only if they exist.
const char* const windowManagerAtoms[] = {
    "WM_PROTOCOLS",
    "WM_TAKE_FOCUS",
    "WM_DELETE_WINDOW",
    "WM_CHANGE_STATE",
    "WM_STATE",
    "_NET_WM_PING",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_ALLOWED_ACTIONS",
    "_NET_FRAME_EXTENTS",
    "_NET_WORKAREA",
    "_MOTIF_WM_HINTS",
    "_WIN_HINTS",
    "KWM_WIN_DECORATION",
    "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
};

// Xlib is opened at run time, as JUCE opens it, so the plug-in does not link it.
using OpenDisplay = void* (*) (const char*);
using InternAtoms = int (*) (void*, char**, int, int, unsigned long*);
using Sync = int (*) (void*, int);
using CloseDisplay = int (*) (void*);
} // namespace

WindowManagerAtoms::WindowManagerAtoms()
{
    xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (xlib == nullptr)
        return;
    const auto open = reinterpret_cast<OpenDisplay> (dlsym (xlib, "XOpenDisplay"));
    const auto intern = reinterpret_cast<InternAtoms> (dlsym (xlib, "XInternAtoms"));
    const auto sync = reinterpret_cast<Sync> (dlsym (xlib, "XSync"));
    if (open == nullptr || intern == nullptr || sync == nullptr || dlsym (xlib, "XCloseDisplay") == nullptr)
        return;
    display = open (nullptr);
    if (display == nullptr)
        return;
    unsigned long atoms[std::size (windowManagerAtoms)] = {};
    constexpr int createMissing = 0; // only_if_exists = False
    intern (display, const_cast<char**> (windowManagerAtoms), (int) std::size (windowManagerAtoms), createMissing, atoms);
    constexpr int keepEvents = 0;
    sync (display, keepEvents); // the server has made them when this returns
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    release();
}

void WindowManagerAtoms::release()
{
    if (display != nullptr)
        reinterpret_cast<CloseDisplay> (dlsym (xlib, "XCloseDisplay")) (display);
    display = nullptr;
    if (xlib != nullptr)
        dlclose (xlib);
    xlib = nullptr;
}

} // namespace Kestrune::Formats
