// The one symbol a CLAP host looks up in the binary: the entry, with a factory of one plug-in
// and the factory of its presets' provider.
#include "framework/formats/clap/ClapPlugin.h"
#include "framework/formats/clap/ClapPresetDiscovery.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <cstring>

namespace Kestrune::Formats::Clap
{
// Defined with the plug-in's other CLAP code; the factory below calls it once an id and host
// version have passed its checks.
const clap_plugin_t* createPlugin (const clap_host_t* host);
}

namespace
{
using namespace Kestrune::Formats::Clap;

// The factory has a single plug-in: a count of 1, the shared descriptor at index 0 and nullptr at
// every other index.
const clap_plugin_factory_t factory {
    [] (const clap_plugin_factory_t*) -> uint32_t { return 1; },
    [] (const clap_plugin_factory_t*, uint32_t index) { return index == 0 ? &descriptor() : nullptr; },
    [] (const clap_plugin_factory_t*, const clap_host_t* host, const char* id) {
        // A missing host or id, an id other than the descriptor's, or a host CLAP version the
        // headers call incompatible gets nullptr and no instance.
        if (host == nullptr || id == nullptr || std::strcmp (id, descriptor().id) != 0
            || ! clap_version_is_compatible (host->clap_version))
            return (const clap_plugin_t*) nullptr;
        return createPlugin (host);
    },
};
} // namespace

extern "C"
{
    // Init always succeeds and deinit does nothing: the entry itself holds no state.
    const clap_plugin_entry_t clap_entry {
        CLAP_VERSION_INIT,
        [] (const char*) { return true; },
        []() {},
        [] (const char* id) -> const void* {
            // Two factories are offered: the plug-in factory, and the preset-discovery factory
            // under both its current id and its compatibility id.
            if (id == nullptr)
                return nullptr;
            if (std::strcmp (id, CLAP_PLUGIN_FACTORY_ID) == 0)
                return &factory;
            if (std::strcmp (id, CLAP_PRESET_DISCOVERY_FACTORY_ID) == 0
                || std::strcmp (id, CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT) == 0)
                return &presetDiscoveryFactory();
            return nullptr;
        },
    };
}
