#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace Kestrune::Bench
{
/** HOME pointed at a scratch folder while it lives (and XDG_DATA_HOME, XDG_CONFIG_HOME and
    LV2_PATH unset), so that nothing measured reads or writes the user's settings, presets or
    the copies hosts list. */
struct ScratchHome
{
    ScratchHome()
    {
        for (const char* name : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "LV2_PATH" })
            if (const char* value = std::getenv (name))
                previous.emplace_back (name, value);
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        for (const char* name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "LV2_PATH" })
            unsetenv (name);
    }
    ~ScratchHome()
    {
        folder.deleteRecursively();
        for (const auto& [name, value] : previous)
            setenv (name.c_str(), value.c_str(), 1);
    }

    juce::File folder = juce::File::createTempFile ("morvane-bench-home");
    std::vector<std::pair<std::string, std::string>> previous;
};

} // namespace Kestrune::Bench
