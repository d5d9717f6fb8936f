// morvane-analyze OUT_DIR [--quick]: measures the real processor and writes each figure as a
// PNG plot and a CSV table into OUT_DIR.
#include "tools/analyze/Measurements.h"
#include "tools/analyze/PlotPainter.h"
#include "tools/analyze/PresetTable.h"
#include "tools/analyze/QualityMeasurements.h"
#include "tools/common/AtomicFiles.h"
#include "tools/common/CommandLine.h"
#include "tools/common/ProgramVersion.h"
#include "tools/common/StandardOutput.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
// Shown alone before the help text and again after every command-line error.
const char* const usage = "Usage: morvane-analyze OUT_DIR [--quick] [--only FIGURE]\n";

const char* const help = "\n"
                         "Measures the Morvane processor (frequency responses, harmonics, transfer curves,\n"
                         "aliasing, at each Quality too, loudness with Auto Level, the Mix blend) and writes\n"
                         "each figure as OUT_DIR/<figure>.png and OUT_DIR/<figure>.csv, the factory presets as\n"
                         "OUT_DIR/presets.html, Auto Level's loudness grid as OUT_DIR/auto-level-grid.csv and\n"
                         "each Quality's latency and CPU cost as OUT_DIR/quality.html.\n"
                         "Each file is replaced only once it has been written whole.\n"
                         "\n"
                         "Options:\n"
                         "  --quick          measure more coarsely (for a quick look)\n"
                         "  --only FIGURE    measure this figure only (its file name without .png)\n"
                         "  --help           print this help\n"
                         "  --version        print the version\n"
                         "\n"
                         "Exit status:\n"
                         "  0 on success, 1 when a file cannot be written, 2 when the command line is\n"
                         "  wrong or OUT_DIR cannot be made.\n";
} // namespace

int main (int argc, char** argv)
{
    // Keeps JUCE's GUI support initialised for all of main, because each figure is painted into an
    // image.
    juce::ScopedJuceInitialiser_GUI juce;
    auto args = Kestrune::Tools::commandLineArguments (argc, argv);
    // Help and version are answered before any other check, so they work whatever else is given.
    // When both are asked for, help wins.
    const bool wantsHelp = args.contains ("--help") || args.contains ("-h");
    if (wantsHelp || args.contains ("--version"))
    {
        const auto error = Kestrune::Tools::printToStandardOutput (wantsHelp ? juce::String (usage) + help
                                                                             : Kestrune::Tools::versionText ("morvane-analyze"));
        if (error.isNotEmpty())
            std::cerr << "morvane-analyze: error: " << error << "\n";
        // A failure to print counts as exit status 2, the same as a command-line mistake.
        return error.isEmpty() ? 0 : 2;
    }
    const bool quick = args.contains ("--quick");
    // Each option is removed once read, so only OUT_DIR should be left in args.
    args.removeString ("--quick");
    juce::String only;
    // The figure name is the word after "--only". When "--only" is last, args[at + 1] is an empty
    // string, which matches no figure and leads to the error below. For example, "out --only x"
    // leaves just "out".
    if (const int at = args.indexOf ("--only"); at >= 0)
    {
        only = args[at + 1];
        args.removeRange (at, 2);
        const auto& makers = Kestrune::Analyze::allFigures();
        if (std::none_of (makers.begin(), makers.end(), [&] (const auto& m) { return only == m.name; }))
        {
            std::cerr << "morvane-analyze: error: --only needs the name of a figure, one of:";
            for (const auto& m : makers)
                std::cerr << " " << m.name;
            std::cerr << "\n";
            return 2;
        }
    }
    // Exactly one word must remain, and it must not start with '-'. For example, "--frob out"
    // leaves two words and is reported as "one OUT_DIR only".
    if (args.size() != 1 || args[0].startsWith ("-"))
    {
        std::cerr << "morvane-analyze: error: "
                  << (args.isEmpty()    ? juce::String ("an OUT_DIR is needed")
                      : args.size() > 1 ? juce::String ("one OUT_DIR only")
                                        : "unknown option " + args[0])
                  << "\n"
                  << usage << "Try 'morvane-analyze --help' for more.\n";
        return 2;
    }
    // A relative OUT_DIR is resolved against the working directory.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    // An existing folder is accepted. Checking isDirectory as well stops the run when the path
    // names something that is not a folder.
    if (! folder.createDirectory() || ! folder.isDirectory())
    {
        std::cerr << "morvane-analyze: cannot create the folder " << folder.getFullPathName() << "\n";
        return 2;
    }

    // --quick lowers the frequency and level density, so each figure needs fewer measurements.
    Kestrune::Analyze::Resolution resolution;
    if (quick)
    {
        resolution.pointsPerOctave = 3;
        resolution.levelStepDb = 6.0;
    }
    using namespace Kestrune::Tools;
    // Figures are made in allFigures order, each measured, painted and turned into CSV before its
    // files are written.
    for (const auto& maker : Kestrune::Analyze::allFigures())
    {
        if (only.isNotEmpty() && only != maker.name)
            continue;
        const auto figure = maker.measure (resolution);
        const auto image = Kestrune::Analyze::paint (figure);
        const auto csv = Kestrune::Analyze::toCsv (figure);
        const auto pngFile = folder.getChildFile (figure.name + ".png");
        const auto csvFile = folder.getChildFile (figure.name + ".csv");
        // After the first failure nothing more is written.
        auto written = writePngAtomically (pngFile, image);
        if (written.wasOk())
            written = writeTextAtomically (csvFile, csv);
        if (written.failed())
        {
            std::cerr << "morvane-analyze: " << written.getErrorMessage() << "\n";
            return 1;
        }
        // A PNG path is printed only once both of its files have been written.
        std::cout << pngFile.getFullPathName() << "\n";
    }
    // A single-figure run skips the tables.
    if (only.isNotEmpty())
        return 0;
    // All three tables are measured before any is written. Writing then stops at the first
    // failure, leaving the later tables unwritten.
    const std::pair<const char*, juce::String> tables[] = {
        { "presets.html", Kestrune::Analyze::presetTableHtml() },
        { "auto-level-grid.csv", Kestrune::Analyze::autoLevelGridCsv (resolution) },
        { "quality.html", Kestrune::Analyze::qualityTableHtml (resolution) },
    };
    for (const auto& [name, text] : tables)
        if (const auto written = writeTextAtomically (folder.getChildFile (name), text); written.failed())
        {
            std::cerr << "morvane-analyze: " << written.getErrorMessage() << "\n";
            return 1;
        }
    return 0;
}
