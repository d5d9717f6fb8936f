// The CLAP editor in a host that is not built on JUCE: plain Xlib, Xlib's own error handling,
// and an X server with no window manager (a bare session, a kiosk, a test farm). With Xlib's
// default handler any X error ends the host, so opening, showing, resizing and closing the
// editor must cause none.
#include "tests/host/ClapHostExtensions.h"

#include <clap/entry.h>
#include <clap/ext/gui.h>
#include <clap/ext/params.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
/** An X server of the test's own, with no window manager, on the first free display number. */
class BareServer
{
public:
    BareServer()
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
                // -noreset: the server would otherwise reset when the probe below disconnects, and refuse
                // the next connection meanwhile.
                execlp ("Xvfb", "Xvfb", name.c_str(), "-noreset", "-screen", "0", "1280x800x24", "-nolisten", "tcp", (char*) nullptr);
                _exit (127);
            }
            // Up to five seconds for it to take connections.
            for (int tries = 0; tries < 100; ++tries)
            {
                if (Display* probe = XOpenDisplay (name.c_str()))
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

} // namespace

TEST (BareX11Host, TheEditorCausesNoXErrorsWithoutAWindowManager)
{
    BareServer server;
    ASSERT_FALSE (server.display.empty()) << "Xvfb did not start";
    setenv ("DISPLAY", server.display.c_str(), 1);
    XSetErrorHandler (recordError); // the process-wide handler, as a host with Xlib's default has it

    Display* display = XOpenDisplay (server.display.c_str());
    ASSERT_NE (display, nullptr);
    const Window window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1000, 600, 0, 0, 0);
    XMapWindow (display, window);
    XSync (display, False);

    void* library = dlopen (clapFile(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr) << dlerror();
    const auto* entry = static_cast<const clap_plugin_entry_t*> (dlsym (library, "clap_entry"));
    ASSERT_NE (entry, nullptr);
    ASSERT_TRUE (entry->init (clapFile()));
    const auto* factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    ClapTestHost::Host host;
    const auto* plugin = factory->create_plugin (factory, &host.host, factory->get_plugin_descriptor (factory, 0)->id);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->init (plugin));
    const auto* gui = static_cast<const clap_plugin_gui_t*> (plugin->get_extension (plugin, CLAP_EXT_GUI));
    const auto* timer = static_cast<const clap_plugin_timer_support_t*> (plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT));
    ASSERT_NE (gui, nullptr);
    ASSERT_NE (timer, nullptr);

    const auto runTimer = [&] {
        for (int i = 0; i < 30; ++i)
        {
            timer->on_timer (plugin, 1);
            usleep (5000);
        }
        XSync (display, False);
    };
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));
        clap_window_t parent { CLAP_WINDOW_API_X11, {} };
        parent.x11 = window;
        ASSERT_TRUE (gui->set_parent (plugin, &parent));
        EXPECT_TRUE (gui->show (plugin));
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
    plugin->destroy (plugin);
    XSync (display, False);

    std::string all;
    for (const auto& e : errors)
        all += e + "; ";
    EXPECT_TRUE (errors.empty()) << errors.size() << " X errors: " << all;

    XDestroyWindow (display, window);
    XCloseDisplay (display);
    entry->deinit();
}
