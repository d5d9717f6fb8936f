#pragma once

#include <clap/plugin.h>

#include <cstdint>

namespace Kestrune::Formats::Clap
{
/** CLAP's render extension ("clap.render", CLAP 1.0), which the CLAP headers Debian ships with
    DPF leave out: the host tells the plug-in whether it renders offline. Declared here to the
    extension's ABI: its id, its two modes and its table of two functions. */
inline constexpr const char* renderExtensionId = "clap.render";

enum RenderMode : int32_t
{
    renderRealtime = 0,
    renderOffline = 1
};

struct RenderExtension
{
    /** Whether the plug-in must run in real time (a proxy for hardware); main thread. */
    bool (*hasHardRealtimeRequirement) (const clap_plugin_t* plugin);
    /** Sets the mode; true when it could be applied. Main thread. */
    bool (*set) (const clap_plugin_t* plugin, int32_t mode);
};

} // namespace Kestrune::Formats::Clap
