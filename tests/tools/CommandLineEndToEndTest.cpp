// The command-line tools as the conventions want them: --help and --version print on standard
// output and succeed, a wrong command line says so on standard error and exits with 2.
#include "framework/ProductInfo.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

namespace
{
struct Run
{
    int exitCode;
    juce::String out;
};

// Captures only the streams asked for and reads until they close, with a wait of up to a minute.
// Gives -1 and no text when the process can't be started.
Run run (const juce::StringArray& command, int streams)
{
    juce::ChildProcess process;
    if (! process.start (command, streams))
        return { -1, {} };
    const auto text = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return { (int) process.getExitCode(), text };
}
} // namespace

TEST (CommandLine, HelpAndVersionGoToStandardOutputAndSucceed)
{
    const auto version = juce::String (Kestrune::productInfo().version);
    const struct
    {
        const char* program;
        const char* argument;
        int exitCode;
        const char* stdoutHolds;
    } cases[] = {
        { MORVANE_RENDER_PATH, "--help", 0, "Usage: morvane-render INPUT OUTPUT" },
        { MORVANE_RENDER_PATH, "--help", 0, "--compensate-latency" },
        { MORVANE_RENDER_PATH, "-h", 0, "Options:" },
        { MORVANE_RENDER_PATH, "--version", 0, "morvane-render " },
        { MORVANE_ANALYZE_PATH, "--help", 0, "Usage: morvane-analyze OUT_DIR" },
        { MORVANE_ANALYZE_PATH, "--help", 0, "--quick" },
        { MORVANE_ANALYZE_PATH, "--version", 0, "morvane-analyze " },
        { MORVANE_RENDER_PATH, "--frobnicate", 2, "" },
        { MORVANE_ANALYZE_PATH, "--frobnicate", 2, "" },
    };
    // Each case runs with only standard output captured. A failing case runs a second time with
    // only standard error, so the two streams are checked apart.
    for (const auto& c : cases)
    {
        const auto result = run ({ c.program, c.argument }, juce::ChildProcess::wantStdOut);
        EXPECT_EQ (result.exitCode, c.exitCode) << c.program << " " << c.argument;
        // An empty expected text matches any output, so the --frobnicate cases are checked only by
        // their exit code and their empty standard output.
        EXPECT_TRUE (result.out.contains (c.stdoutHolds)) << c.program << " " << c.argument << ":\n" << result.out;
        if (c.exitCode != 0)
        {
            EXPECT_TRUE (result.out.isEmpty()) << "errors go to standard error: " << result.out;
            const auto errors = run ({ c.program, c.argument }, juce::ChildProcess::wantStdErr);
            EXPECT_TRUE (errors.out.contains ("error")) << errors.out;
        }
        // Version output must also hold the product's own version string.
        if (juce::String (c.argument) == "--version")
        {
            EXPECT_TRUE (result.out.contains (version)) << result.out;
        }
    }
}

TEST (CommandLine, AFailedWriteOfStandardOutputIsAnError)
{
    // As `ls --version > /dev/full` does: say so on standard error, exit with 2.
    const struct
    {
        const char* program;
        const char* argument;
    } cases[] = {
        { MORVANE_RENDER_PATH, "--help" },  { MORVANE_RENDER_PATH, "--version" },  { MORVANE_RENDER_PATH, "--list" },
        { MORVANE_ANALYZE_PATH, "--help" }, { MORVANE_ANALYZE_PATH, "--version" },
    };
    for (const auto& c : cases)
    {
        // The shell sends standard output to /dev/full, where every write fails with ENOSPC.
        // Quoting keeps a program path that has spaces as one word.
        const auto command = juce::String (c.program).quoted() + " " + c.argument + " > /dev/full";
        // Only standard error can be read here. The exit code is the shell's, and it equals the
        // program's because the program is the shell's last command.
        const auto result = run ({ "/bin/sh", "-c", command }, juce::ChildProcess::wantStdErr);
        EXPECT_EQ (result.exitCode, 2) << command;
        EXPECT_TRUE (result.out.contains ("error: cannot write to standard output")) << command << ": " << result.out;
    }
}
