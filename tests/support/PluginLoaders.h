#pragma once

// The built plug-in binaries loaded as hosts load them, with no JUCE in the loading program: the
// VST3 through its factory (component and controller, connected), the CLAP through its entry and
// the LV2 through lilv. Each instance is made, initialised and activated as a host does.
#include <functional>
#include <memory>
#include <string>

namespace Kestrune::Testing
{
/** One loaded, active instance; letting it go deactivates and frees it as a host does. */
using LoadedInstance = std::unique_ptr<void, std::function<void (void*)>>;

/** A binary opened once, handing out instances of its plug-in. */
class PluginLoader
{
public:
    virtual ~PluginLoader() = default;

    /** A new active instance at 48 kHz, or null when the plug-in refused a step. */
    virtual LoadedInstance load() = 0;
};

std::unique_ptr<PluginLoader> vst3Loader (const std::string& binary);
std::unique_ptr<PluginLoader> clapLoader (const std::string& binary);

/** The LV2 plug-in `uri`, from `bundle` or, when that is empty, from the installed ones. */
std::unique_ptr<PluginLoader> lv2Loader (const std::string& bundle, const std::string& uri);

} // namespace Kestrune::Testing
