/*
 * Measures the channel's loudness gain at every point of the LoudnessTable grid and prints the
 * results as C++ source for that table. channelSettings turns a drive in dB plus shelf and
 * high-pass positions into normalised parameter values, and measuredLoudnessGain runs seeded pink
 * noise through them. measureLoudnessTableSource fills the grid on two threads, then formats it
 * one drive at a time. autoLevelSettings builds a settings list with Auto Level switched on.
 */
#include "tools/analyze/LevelTable.h"

#include "product/Dsp/LoudnessTable.h"
#include "product/Dsp/DriveStage.h"
#include "product/Processor/MorvaneParameters.h"

#include <cmath>
#include <thread>
#include <vector>

namespace Kestrune::Analyze
{
namespace
{
namespace P = MorvaneParameters;
namespace T = LoudnessTable;

constexpr double tableRate = 48000.0;
constexpr double tableSeconds = 4.0;
constexpr std::uint64_t tableSeed = 1770;
constexpr double maxGainDb = 78.0, minGainDb = 18.0;
constexpr double referenceGainDb = DriveStage::referenceGainDb;
constexpr double maxCrank = 5.0;

float normalised (const P::Row& row, double stageValue)
{
    // Inverts the row's linear mapping, stage value = offset + scale × normalised.
    return (float) ((stageValue - row.linear.offset) / row.linear.scale);
}
} // namespace

std::vector<ParameterValue> channelSettings (double driveDb, double shelfPosition, double highPassPosition)
{
    // Pre Gain takes the drive up to 78 dB, and any excess moves into the crank factor
    // 10^(excess/20). For example, 6 dB over the limit gives about 2.0. The factor is capped at 5
    // (about 14 dB), and with no excess the crank is 1.
    const double gainDb = std::min (referenceGainDb + driveDb, maxGainDb);
    const double crank = std::min (std::pow (10.0, 0.05 * (referenceGainDb + driveDb - gainDb)), maxCrank);
    return {
        { P::preGain, normalised (P::rows[P::preGain], std::max (gainDb, minGainDb)) },
        { P::preDrive, normalised (P::rows[P::preDrive], crank) },
        { P::hfGain, (float) shelfPosition },
        { P::highPass, highPassPosition > 0.0 ? 1.0f : 0.0f },
        { P::hpFreq, (float) highPassPosition },
    };
}

std::vector<ParameterValue> autoLevelSettings (float gain, float crank, float shelf, bool highPass)
{
    return {
        { P::autoLevel, 1.0f },
        { P::preGain, gain },
        { P::preDrive, crank },
        { P::hfGain, shelf },
        { P::highPass, highPass ? 1.0f : 0.0f },
        { P::hpFreq, 1.0f },
    };
}

double measuredLoudnessGain (const std::vector<ParameterValue>& settings, double sampleRate, double seconds, std::uint64_t seed)
{
    // Every call uses the same seed and length, so each grid point hears the same noise and
    // differences come only from the settings.
    return loudnessChange (pinkNoise (T::referenceChannels, seconds, sampleRate, T::referenceLoudness, seed), sampleRate,
                           settings);
}

juce::String measureLoudnessTableSource()
{
    // By drive, shelf and high-pass position, as the table holds them.
    std::vector<float> table ((size_t) (T::numDrives * T::numShelfPositions * T::numHighPassPositions));
    const auto at = [&table] (int i, int j, int k) -> float& {
        // Row-major index: (i, j, k) maps to (i × shelf count + j) × high-pass count + k.
        return table[(size_t) ((i * T::numShelfPositions + j) * T::numHighPassPositions + k)];
    };
    const auto measureDrives = [&at] (int first, int step) {
        for (int i = first; i < T::numDrives; i += step)
            for (int j = 0; j < T::numShelfPositions; ++j)
                for (int k = 0; k < T::numHighPassPositions; ++k)
                    at (i, j, k) = (float) measuredLoudnessGain (
                        channelSettings (T::driveDbAt (i), T::shelfPositionAt (j), T::highPassPositionAt (k)), tableRate,
                        tableSeconds, tableSeed);
    };
    // The extra thread measures the odd drives and this thread the even ones. Their cells never
    // overlap, so the table is shared without locking.
    std::thread other (measureDrives, 1, 2);
    measureDrives (0, 2);
    // The join must finish before the table is read to write the source.
    other.join();

    juce::String source;
    source << "// The channel's measured loudness gain, written by morvane-level-table (tools/level_table):\n"
           << "// run it again whenever the sound of the channel changes. 48 kHz, 4 s of pink noise.\n"
           << "#include \"product/Dsp/LoudnessTable.h\"\n\n"
           << "namespace Kestrune::LoudnessTable\n{\n"
           << "// clang-format off\n"
           << "const float gainDb[numDrives][numShelfPositions][numHighPassPositions] = {\n";
    for (int i = 0; i < T::numDrives; ++i)
    {
        source << "    { // drive " << juce::String (T::driveDbAt (i), 0) << " dB\n";
        for (int j = 0; j < T::numShelfPositions; ++j)
        {
            source << "        {";
            for (int k = 0; k < T::numHighPassPositions; ++k)
                source << (k ? ", " : " ") << juce::String (at (i, j, k), 3) << "f";
            source << " },\n";
        }
        source << "    },\n";
    }
    source << "};\n// clang-format on\n\n} // namespace Kestrune::LoudnessTable\n";
    return source;
}

} // namespace Kestrune::Analyze
