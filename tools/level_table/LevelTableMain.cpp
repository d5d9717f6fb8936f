// morvane-level-table OUT_FILE: measures the loudness the channel adds over the grid of the
// engine's Auto Level table and writes the table's data as C++ (product/Dsp/LoudnessTableData.cpp).
#include "tools/analyze/LevelTable.h"
#include "tools/common/AtomicFiles.h"
#include "tools/common/CommandLine.h"

#include <iostream>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto args = Kestrune::Tools::commandLineArguments (argc, argv);
    const char* const usage = "Usage: morvane-level-table OUT_FILE\n"
                              "Measures the loudness the channel adds to pink noise at -18 LUFS over the Auto Level\n"
                              "table's grid (about a minute) and writes the table's data as C++ to OUT_FILE.\n";
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h"))
    {
        std::cout << usage;
        return 0;
    }
    if (args.size() != 1 || args[0].startsWith ("-"))
    {
        std::cerr << usage;
        return 2;
    }
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    if (const auto written = Kestrune::Tools::writeTextAtomically (target, Kestrune::Analyze::measureLoudnessTableSource());
        written.failed())
    {
        std::cerr << "morvane-level-table: error: " << written.getErrorMessage() << "\n";
        return 1;
    }
    return 0;
}
