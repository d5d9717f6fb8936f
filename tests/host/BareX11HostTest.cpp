// The CLAP editor in a host that is not built on JUCE: plain Xlib, Xlib's own error handling,
// and an X server with no window manager (a bare session, a kiosk, a test farm). With Xlib's
// default handler any X error ends the host, so opening, showing, resizing and closing the
// editor must cause none.
#include "tests/host/ClapHostExtensions.h"
#include "tests/host/ProcessCallCounts.h"

#include <clap/entry.h>
#include <clap/ext/gui.h>
#include <clap/ext/params.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
/** An X server of the test's own, with no window manager, on the first free display number. */
class BareServer
{
public:
    /** Resets: when its last client leaves, the server resets and forgets its atoms (Xvfb's and
        Xorg's default); otherwise it keeps them (-noreset). */
    enum class Resets
    {
        never,
        whenEmpty
    };

    explicit BareServer (Resets resets = Resets::never)
    {
        for (int number = 90; number < 200 && display.empty(); ++number)
        {
            const auto lock = "/tmp/.X" + std::to_string (number) + "-lock";
            const auto socket = "/tmp/.X11-unix/X" + std::to_string (number);
            if (access (lock.c_str(), F_OK) == 0 || access (socket.c_str(), F_OK) == 0)
                continue;
            const auto name = ":" + std::to_string (number);
            server = fork();
            if (server == 0)
            {
                if (resets == Resets::whenEmpty)
                    execlp ("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "2560x1440x24", "-nolisten", "tcp", (char*) nullptr);
                else
                    execlp ("Xvfb", "Xvfb", name.c_str(), "-noreset", "-screen", "0", "2560x1440x24", "-nolisten", "tcp",
                            (char*) nullptr);
                _exit (127);
            }
            // Up to five seconds for it to take connections. A server that resets is not probed
            // with a connection (it would reset when the probe left): its socket appears when it
            // listens.
            for (int tries = 0; tries < 100; ++tries)
            {
                if (resets == Resets::whenEmpty && access (socket.c_str(), F_OK) == 0)
                {
                    display = name;
                    break;
                }
                if (Display* probe = resets == Resets::never ? XOpenDisplay (name.c_str()) : nullptr)
                {
                    XCloseDisplay (probe);
                    display = name;
                    break;
                }
                if (waitpid (server, nullptr, WNOHANG) == server)
                {
                    server = -1; // it exited: the number was taken after all
                    break;
                }
                usleep (50000);
            }
        }
    }

    ~BareServer()
    {
        if (server > 0)
        {
            kill (server, SIGTERM);
            waitpid (server, nullptr, 0);
        }
    }

    std::string display;

private:
    pid_t server = -1;
};

/** The built plug-in, or an installed copy the environment names (as the other host tests). */
const char* clapFile()
{
    const char* named = std::getenv ("MORVANE_TEST_CLAP_PATH");
    return named != nullptr && *named != '\0' ? named : MORVANE_CLAP_PATH;
}

std::vector<std::string> errors;

int recordError (Display* display, XErrorEvent* event)
{
    char text[128] = {};
    XGetErrorText (display, event->error_code, text, sizeof (text));
    errors.push_back (std::string (text) + " (request " + std::to_string ((int) event->request_code) + ")");
    return 0;
}

/** An RGB picture: a capture of a window, or the panel as shown, read from its reference PNG. */
struct Picture
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

    const uint8_t* at (int x, int y) const { return &rgb[(size_t) (y * width + x) * 3]; }

    static Picture fromPng (const char* path)
    {
        png_image image {};
        image.version = PNG_IMAGE_VERSION;
        Picture p;
        if (! png_image_begin_read_from_file (&image, path))
            return p;
        image.format = PNG_FORMAT_RGB;
        p.rgb.resize (PNG_IMAGE_SIZE (image));
        if (! png_image_finish_read (&image, nullptr, p.rgb.data(), 0, nullptr))
            return {};
        p.width = (int) image.width;
        p.height = (int) image.height;
        return p;
    }

    static Picture capture (Display* display, Window window, int width, int height)
    {
        Picture p;
        XImage* image = XGetImage (display, window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return p;
        p.width = width;
        p.height = height;
        p.rgb.resize ((size_t) (width * height * 3));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto pixel = XGetPixel (image, x, y);
                auto* out = &p.rgb[(size_t) (y * width + x) * 3];
                out[0] = (uint8_t) ((pixel & image->red_mask) >> 16);
                out[1] = (uint8_t) ((pixel & image->green_mask) >> 8);
                out[2] = (uint8_t) (pixel & image->blue_mask);
            }
        XDestroyImage (image);
        return p;
    }

    /** Mean absolute difference per channel between this picture's area (x, y, w, h) and the
        same area of `other`. */
    double differenceFrom (const Picture& other, int x0, int y0, int w, int h) const
    {
        double sum = 0.0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
            {
                const auto* a = at (x, y);
                const auto* b = other.at (x, y);
                for (int c = 0; c < 3; ++c)
                    sum += std::abs ((int) a[c] - (int) b[c]);
            }
        return sum / (3.0 * w * h);
    }

    /** Writes the picture as a PNG (for looking at what a test saw). */
    bool save (const std::string& path) const
    {
        png_image image {};
        image.version = PNG_IMAGE_VERSION;
        image.width = (png_uint_32) width;
        image.height = (png_uint_32) height;
        image.format = PNG_FORMAT_RGB;
        return png_image_write_to_file (&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    }
};

} // namespace

/** A plain Xlib host on its own X server, with the CLAP plug-in loaded and its editor's
    extensions at hand. */
class BareX11Host : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE (server().display.empty()) << "Xvfb did not start";
        setenv ("DISPLAY", server().display.c_str(), 1);
        XSetErrorHandler (recordError); // the process-wide handler, as a host with Xlib's default has it

        display = XOpenDisplay (server().display.c_str());
        ASSERT_NE (display, nullptr);
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1000, 600, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);

        library = dlopen (clapFile(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (library, nullptr) << dlerror();
        entry = static_cast<const clap_plugin_entry_t*> (dlsym (library, "clap_entry"));
        ASSERT_NE (entry, nullptr);
        ASSERT_TRUE (entry->init (clapFile()));
        const auto* factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
        plugin = factory->create_plugin (factory, &host.host, factory->get_plugin_descriptor (factory, 0)->id);
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (plugin->init (plugin));
        gui = static_cast<const clap_plugin_gui_t*> (plugin->get_extension (plugin, CLAP_EXT_GUI));
        timer = static_cast<const clap_plugin_timer_support_t*> (plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT));
        ASSERT_NE (gui, nullptr);
        ASSERT_NE (timer, nullptr);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->destroy (plugin);
        if (display != nullptr)
        {
            XSync (display, False);
            XDestroyWindow (display, window);
            XCloseDisplay (display);
        }
        if (entry != nullptr)
            entry->deinit();
        errors.clear();
    }

    /** Puts the created editor into the host's window and shows it. */
    bool showInWindow()
    {
        clap_window_t parent { CLAP_WINDOW_API_X11, {} };
        parent.x11 = window;
        return gui->set_parent (plugin, &parent) && gui->show (plugin);
    }

    /** The host's idle time: the plug-in's timer, as a host calls it. */
    void runTimer()
    {
        for (int i = 0; i < 30; ++i)
        {
            timer->on_timer (plugin, 1);
            usleep (5000);
        }
        XSync (display, False);
    }

    std::string errorList() const
    {
        std::string all;
        for (const auto& e : errors)
            all += e + "; ";
        return all;
    }

    /** One server for the whole program: the plug-in's JUCE stays connected to the display it
        first opened for as long as the library is loaded. */
    static BareServer& server()
    {
        static BareServer shared;
        return shared;
    }

    Display* display = nullptr;
    Window window = 0;
    void* library = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    ClapTestHost::Host host;
    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_gui_t* gui = nullptr;
    const clap_plugin_timer_support_t* timer = nullptr;
};

TEST_F (BareX11Host, TheEditorCausesNoXErrorsWithoutAWindowManager)
{
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));
        ASSERT_TRUE (showInWindow());
        runTimer();
        uint32_t width = 0, height = 0;
        ASSERT_TRUE (gui->get_size (plugin, &width, &height));
        gui->set_size (plugin, width, height);
        runTimer();
        EXPECT_TRUE (gui->hide (plugin));
        runTimer();
        gui->destroy (plugin);
        XSync (display, False);
    }
    EXPECT_TRUE (errors.empty()) << errors.size() << " X errors: " << errorList();
}

/** A host that opens its display only once it has loaded the plug-in (lv2lint does), on a server
    that resets when its last client leaves: the plug-in is the server's first client. Runs the
    editor through a show and close. Returns the number of X errors seen, or from 100 up the step
    that failed. */
int editorErrorsWithThePlugInAsFirstClient()
{
    BareServer server (BareServer::Resets::whenEmpty);
    if (server.display.empty())
        return 100;
    setenv ("DISPLAY", server.display.c_str(), 1);

    void* library = dlopen (clapFile(), RTLD_NOW | RTLD_LOCAL);
    const auto* entry = library != nullptr ? static_cast<const clap_plugin_entry_t*> (dlsym (library, "clap_entry")) : nullptr;
    if (entry == nullptr || ! entry->init (clapFile()))
        return 101;
    const auto* factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    ClapTestHost::Host host;
    const auto* plugin = factory->create_plugin (factory, &host.host, factory->get_plugin_descriptor (factory, 0)->id);
    if (plugin == nullptr || ! plugin->init (plugin))
        return 102;

    Display* display = XOpenDisplay (server.display.c_str());
    if (display == nullptr)
        return 103;
    XSetErrorHandler (recordError);
    const Window window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1000, 600, 0, 0, 0);
    XMapWindow (display, window);
    XSync (display, False);

    const auto* gui = static_cast<const clap_plugin_gui_t*> (plugin->get_extension (plugin, CLAP_EXT_GUI));
    const auto* timer = static_cast<const clap_plugin_timer_support_t*> (plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT));
    clap_window_t parent { CLAP_WINDOW_API_X11, {} };
    parent.x11 = window;
    if (! gui->create (plugin, CLAP_WINDOW_API_X11, false) || ! gui->set_parent (plugin, &parent) || ! gui->show (plugin))
        return 104;
    for (int i = 0; i < 30; ++i)
    {
        timer->on_timer (plugin, 1);
        usleep (5000);
    }
    gui->hide (plugin);
    gui->destroy (plugin);
    plugin->destroy (plugin);
    XSync (display, False);
    for (const auto& e : errors)
        std::fprintf (stderr, "X error: %s\n", e.c_str());
    return std::min ((int) errors.size(), 99);
}

TEST (BareX11FirstClient, TheEditorCausesNoXErrorsWhenThePlugInIsTheServersFirstClient)
{
    // In a process of its own: the plug-in's JUCE keeps the first display it opened.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (std::exit (editorErrorsWithThePlugInAsFirstClient()), testing::ExitedWithCode (0), "");
}

// With no XSETTINGS manager to answer (as on this server) JUCE asks /usr/bin/gsettings and dconf
// whether the desktop is dark and how it is scaled, each a process started inside the host's and
// waited on. The plug-in starts none, from loading to a shown and closed editor.
TEST_F (BareX11Host, TheEditorStartsNoProcessInTheHosts)
{
    Kestrune::Testing::ProcessCallWatch watch;
    ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (showInWindow());
    runTimer();
    EXPECT_TRUE (gui->hide (plugin));
    gui->destroy (plugin);
    EXPECT_EQ (watch.processesStarted(), 0u);
}

// A host that knows the display's scale says so (gui.set_scale); the editor is then drawn at it,
// from the full-resolution artwork, and asks for exactly the size it draws. At 2x the panel's
// nameplate must match the 2x artwork pixel for pixel, far more closely than the 1x drawing
// blown up to 2x does.
TEST_F (BareX11Host, TheEditorIsDrawnAtTheHostsScaleAndAsksForTheSizeItDraws)
{
    const auto artwork = Picture::fromPng (MORVANE_PANEL_ARTWORK);
    ASSERT_EQ (artwork.width, 2316) << MORVANE_PANEL_ARTWORK;
    const char* keep = std::getenv ("MORVANE_KEEP_SNAPSHOTS"); // a folder to leave the captures in

    uint32_t baseWidth = 0, baseHeight = 0;
    Picture drawn[3];
    const double scales[] = { 1.0, 1.5, 2.0 };
    for (int s = 0; s < 3; ++s)
    {
        const double scale = scales[s];
        ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));
        EXPECT_TRUE (gui->set_scale (plugin, scale));
        uint32_t width = 0, height = 0;
        ASSERT_TRUE (gui->get_size (plugin, &width, &height));
        if (s == 0)
        {
            baseWidth = width;
            baseHeight = height;
        }
        EXPECT_NEAR (width, baseWidth * scale, 1.0) << scale;
        EXPECT_NEAR (height, baseHeight * scale, 1.0) << scale;

        XResizeWindow (display, window, width, height);
        XSync (display, False);
        ASSERT_TRUE (showInWindow());
        runTimer();
        runTimer();
        drawn[s] = Picture::capture (display, window, (int) width, (int) height);
        ASSERT_EQ (drawn[s].width, (int) width) << "no capture at " << scale << ": " << errorList();
        if (keep != nullptr)
            drawn[s].save (std::string (keep) + "/editor-host-scale-" + std::to_string ((int) (scale * 100)) + ".png");

        // Out-of-range scales are refused and change nothing.
        for (double wrong : { 0.0, -1.0, 0.25, 8.0, std::nan ("") })
            EXPECT_FALSE (gui->set_scale (plugin, wrong)) << wrong;
        uint32_t after = 0, afterHeight = 0;
        ASSERT_TRUE (gui->get_size (plugin, &after, &afterHeight));
        EXPECT_EQ (after, width);
        gui->destroy (plugin);
    }

    // The nameplate, in the 1x editor's pixels; the artwork is drawn at 2x.
    const int x = 1030, y = 52, w = 40, h = 144;
    const double crisp = drawn[2].differenceFrom (artwork, 2 * x, 2 * y, 2 * w, 2 * h);
    const double blownUp = [&] {
        Picture enlarged { 2 * drawn[0].width, 2 * drawn[0].height, {} };
        enlarged.rgb.resize ((size_t) (enlarged.width * enlarged.height * 3));
        for (int py = 0; py < enlarged.height; ++py)
            for (int px = 0; px < enlarged.width; ++px)
                std::memcpy (&enlarged.rgb[(size_t) (py * enlarged.width + px) * 3], drawn[0].at (px / 2, py / 2), 3);
        return enlarged.differenceFrom (artwork, 2 * x, 2 * y, 2 * w, 2 * h);
    }();
    std::printf ("nameplate against the 2x artwork: drawn at 2x %.2f, 1x drawing enlarged %.2f (mean per channel)\n", crisp,
                 blownUp);
    EXPECT_LT (crisp, 4.0);
    EXPECT_LT (crisp * 2.0, blownUp);

    // A scale that changes while the editor is shown: the host is asked for the new size.
    ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (showInWindow());
    runTimer();
    host.resizeRequests.clear();
    EXPECT_TRUE (gui->set_scale (plugin, 2.0));
    runTimer();
    ASSERT_FALSE (host.resizeRequests.empty());
    EXPECT_NEAR (host.resizeRequests.back().width, 2.0 * baseWidth, 1.0);
    EXPECT_NEAR (host.resizeRequests.back().height, 2.0 * baseHeight, 1.0);
    gui->destroy (plugin);

    EXPECT_TRUE (errors.empty()) << errors.size() << " X errors: " << errorList();
}
