/*
 * Gives a test a CLAP host object, made only of the CLAP structs, whose callbacks count or record
 * what the plug-in tells the host. The constructor fills clap_host_t and sets its host_data to the
 * Host itself. Every callback finds its Host again through self, so a test reads the counters and
 * lists straight off the object it passed to create_plugin. get_extension answers for params,
 * latency, timer support, gui and preset load, and gives null for anything else.
 */
#pragma once

// The host side of CLAP a test host offers, with no JUCE in it: the extensions the plug-in asks
// for, recording what the plug-in tells the host.
#include "framework/formats/clap/ClapExtensions.h"
#include "framework/formats/clap/ClapPresets.h"

#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/timer-support.h>

#include <cstring>
#include <string>
#include <vector>

namespace ClapTestHost
{
/** A host with the extensions the plug-in asks for; it records what the plug-in tells it. */
struct Host
{
    // Handed to the plug-in as &host.host. Its host_data holds this Host, so a copy or move of a
    // Host would leave the copy's callbacks writing to the original.
    clap_host_t host {};
    // Raised by the callbacks: rescans on rescan, flushRequests on request_flush, timersRegistered
    // on register_timer, restartRequests on request_restart, latencyChanges on latency changed.
    int rescans = 0, flushRequests = 0, timersRegistered = 0, restartRequests = 0, latencyChanges = 0;
    std::vector<int> descriptors;
    struct Size
    {
        uint32_t width, height;
    };
    // Every request_resize in order, with the width and height asked for; each request is granted.
    std::vector<Size> resizeRequests;

    // In the params extension's order: rescan is counted, clear is ignored, request_flush is
    // counted.
    clap_host_params_t params {
        [] (const clap_host_t* h, clap_param_rescan_flags) { ++self (h).rescans; },
        [] (const clap_host_t*, clap_id, clap_param_clear_flags) {},
        [] (const clap_host_t* h) { ++self (h).flushRequests; },
    };
    clap_host_latency_t latency { [] (const clap_host_t* h) { ++self (h).latencyChanges; } };
    // register_timer hands out ids from the running count, so the first timer gets id 1 and the
    // second id 2; unregistering always succeeds and changes no count.
    clap_host_timer_support_t timers {
        [] (const clap_host_t* h, uint32_t, clap_id* id) {
            *id = (clap_id) ++self (h).timersRegistered;
            return true;
        },
        [] (const clap_host_t*, clap_id) { return true; },
    };
    /** What the plug-in told of presets: which it holds, and why a load failed. */
    struct PresetReport
    {
        uint32_t kind;
        std::string location, key, error;
    };
    std::vector<PresetReport> presetsLoaded, presetErrors;
    // A null string becomes the text (null), so a report never holds a null pointer.
    static std::string text (const char* s) { return s != nullptr ? s : "(null)"; }
    // on_error first, then loaded. Loaded reports keep an empty error, and on_error's integer
    // error code is dropped.
    clap_host_preset_load_t presetLoad {
        [] (const clap_host_t* h, uint32_t kind, const char* location, const char* key, int32_t, const char* message) {
            self (h).presetErrors.push_back ({ kind, text (location), text (key), text (message) });
        },
        [] (const clap_host_t* h, uint32_t kind, const char* location, const char* key) {
            self (h).presetsLoaded.push_back ({ kind, text (location), text (key), {} });
        },
    };
    // Only request_resize records anything; show and hide requests are granted, while resize hints
    // and closed are ignored.
    clap_host_gui_t gui {
        [] (const clap_host_t*) {},
        [] (const clap_host_t* h, uint32_t width, uint32_t height) {
            self (h).resizeRequests.push_back ({ width, height });
            return true;
        },
        [] (const clap_host_t*) { return true; },
        [] (const clap_host_t*) { return true; },
        [] (const clap_host_t*, bool) {},
    };

    Host()
    {
        host.clap_version = CLAP_VERSION_INIT;
        host.host_data = this;
        host.name = "Morvane test host";
        host.vendor = "Kestrune";
        host.url = "";
        host.version = "1";
        host.get_extension = [] (const clap_host_t* h, const char* id) -> const void* {
            auto& s = self (h);
            if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)
                return &s.params;
            if (std::strcmp (id, CLAP_EXT_LATENCY) == 0)
                return &s.latency;
            if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0)
                return &s.timers;
            if (std::strcmp (id, CLAP_EXT_GUI) == 0)
                return &s.gui;
            if (std::strcmp (id, CLAP_EXT_PRESET_LOAD) == 0)
                return &s.presetLoad;
            return nullptr;
        };
        host.request_restart = [] (const clap_host_t* h) { ++self (h).restartRequests; };
        host.request_process = [] (const clap_host_t*) {};
        host.request_callback = [] (const clap_host_t*) {};
    }

    // Valid only for the clap_host_t inside a live Host, whose host_data the constructor set.
    static Host& self (const clap_host_t* h) { return *static_cast<Host*> (h->host_data); }
};

} // namespace ClapTestHost
