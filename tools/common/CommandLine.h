#pragma once

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
#include <windows.h>
#include <shellapi.h>
#endif

namespace Kestrune::Tools
{
/** The program's arguments, without its name. Windows hands `main` its arguments in the ANSI code
    page, which cannot hold most names ("Café.wav" may pass, "♪.wav" never does): there they are
    taken from the wide command line instead. Elsewhere they are UTF-8. */
inline juce::StringArray commandLineArguments (int argc, char* argv[])
{
    juce::StringArray arguments;
#if JUCE_WINDOWS
    juce::ignoreUnused (argc, argv);
    int count = 0;
    if (auto** wide = CommandLineToArgvW (GetCommandLineW(), &count))
    {
        for (int i = 1; i < count; ++i)
            arguments.add (juce::String (wide[i]));
        LocalFree (wide);
    }
#else
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));
#endif
    return arguments;
}

} // namespace Kestrune::Tools
