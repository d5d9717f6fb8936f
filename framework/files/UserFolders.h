#pragma once

#include <juce_core/juce_core.h>

namespace Kestrune
{
#if JUCE_WINDOWS
/** The user's roaming application data folder: %APPDATA%, which Windows sets for every process
    (and a test run points at a folder of its own), or where the shell says it is. */
inline juce::File applicationDataFolder()
{
    const auto variable = juce::SystemStats::getEnvironmentVariable ("APPDATA", {});
    return juce::File::isAbsolutePath (variable) ? juce::File (variable)
                                                 : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}
#endif
} // namespace Kestrune
