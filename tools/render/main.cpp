// morvane-render: runs audio files through the Morvane plug-in processor.
#include "tools/render/OutputFile.h"
#include "tools/render/Renderer.h"

#include "framework/base_processor/PluginInstance.h"
#include "tools/common/CommandLine.h"
#include "tools/common/ProgramVersion.h"
#include "tools/common/StandardOutput.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <unistd.h>

namespace
{
// The single failing exit status, the 2 that helpText gives for every kind of error.
constexpr int exitUsage = 2;

/** Every error a user can meet: a message, and the usage when the command line was wrong. */
int fail (const juce::String& message, bool showUsage = false)
{
    // The message goes to stderr; the usage and the pointer to --help follow only when showUsage
    // is set.
    std::fprintf (stderr, "morvane-render: error: %s\n%s", message.toRawUTF8(),
                  showUsage ? (Kestrune::Render::usage() + "Try 'morvane-render --help' for more.\n").toRawUTF8() : "");
    return exitUsage;
}
} // namespace

int main (int argc, char* argv[])
{
    // Installed before anything else, so an interrupt during a render finds the handler in place.
    Kestrune::Render::installInterruptCleanup();
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    const auto parsed = Kestrune::Render::parseArguments (Kestrune::Tools::commandLineArguments (argc, argv));
    // Parse errors are the only failures shown with the usage.
    if (! parsed.ok())
        return fail (parsed.error, true);
    const auto& options = parsed.options;
    if (options.help || options.version)
    {
        const auto error = Kestrune::Tools::printToStandardOutput (
            options.help ? Kestrune::Render::helpText() : Kestrune::Tools::versionText ("morvane-render"));
        return error.isEmpty() ? 0 : fail (error);
    }

    if (options.list)
    {
        const auto processor = Kestrune::createPluginInstance();
        auto& base = *processor;
        // The settings are applied before printing, so a wrong one fails under --list as it would
        // in a render.
        if (auto error = Kestrune::Render::applySettings (base, options.settings); error.isNotEmpty())
            return fail (error);
        const auto error = Kestrune::Tools::printToStandardOutput (Kestrune::Render::describe (base));
        return error.isEmpty() ? 0 : fail (error);
    }

    // A progress line for people watching a long render; nothing when stderr is not a terminal.
    const bool showProgress = isatty (fileno (stderr)) != 0;
    int lastPercent = -1;
    const auto progress = [&] (double fraction) {
        // Truncation makes 0.996 print as 99%, so 100% appears only at a fraction of 1.
        const int percent = (int) (fraction * 100.0);
        if (showProgress && percent != lastPercent)
        {
            lastPercent = percent;
            std::fprintf (stderr, "\rrendering %3d%%", percent);
            // The finished line ends with a newline, so later output starts on a fresh line.
            if (percent >= 100)
                std::fputc ('\n', stderr);
        }
    };

    const auto warning = [&] (const juce::String& text) {
        // An open progress line is ended first, so the warning starts on a line of its own.
        if (showProgress && lastPercent >= 0)
            std::fputc ('\n', stderr);
        std::fprintf (stderr, "morvane-render: warning: %s\n", text.toRawUTF8());
    };

    if (auto error = Kestrune::Render::renderFile (options, { progress, warning }); error.isNotEmpty())
    {
        // An open progress line is ended first, so the error starts on a line of its own.
        if (showProgress && lastPercent >= 0)
            std::fputc ('\n', stderr);
        return fail (error);
    }
    return 0;
}
