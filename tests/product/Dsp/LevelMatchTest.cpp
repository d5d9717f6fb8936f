#include "product/Dsp/LoudnessTable.h"
#include "product/Processor/MorvaneParameters.h"
#include "tools/analyze/LevelTable.h"
#include "tools/analyze/Loudness.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kestrune;
using namespace Kestrune::Analyze;
namespace P = Kestrune::MorvaneParameters;
namespace T = Kestrune::LoudnessTable;

namespace
{
constexpr double programmeRate = 48000.0;
constexpr std::uint64_t programmeSeed = 2026; // not the table's own noise

/** The grid of settings Auto Level answers for: GAIN x CRANK x SHELF x high-pass. */
struct GridPoint
{
    float gain, crank, shelf;
    bool highPass;
};

std::vector<GridPoint> grid()
{
    std::vector<GridPoint> points;
    for (float gain : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }) // 18, 33, 48, 63, 78 dB
        for (float crank : { 0.0f, 0.5f, 1.0f })          // x1, x3, x5
            for (float shelf : { 0.0f, 0.5f, 1.0f })      // the shelf's minimum, flat, maximum
                for (bool highPass : { false, true })     // off, 320 Hz
                    points.push_back ({ gain, crank, shelf, highPass });
    return points;
}

/** The output's loudness less the input's with Auto Level on and TRIM at 0 dB. */
double levelChange (const Channels& input, const GridPoint& p)
{
    return loudnessChange (input, programmeRate, autoLevelSettings (p.gain, p.crank, p.shelf, p.highPass));
}
} // namespace

// The promise of Auto Level: a stereo programme at -18 LUFS comes out as loud as it went in,
// within half a loudness unit, at every corner and the middle of every control that colours it.
TEST (LevelMatch, AStereoProgrammeAtTheReferenceKeepsItsLoudnessOverTheWholeGrid)
{
    const auto programme = pinkNoise (2, 10.0, programmeRate, T::referenceLoudness, programmeSeed);
    for (const auto& p : grid())
        EXPECT_NEAR (levelChange (programme, p), 0.0, 0.5)
            << "GAIN " << p.gain << " CRANK " << p.crank << " SHELF " << p.shelf << " high-pass " << p.highPass;
}

// A mono programme at -18 LUFS carries its loudness in one channel, 3 dB hotter: Auto Level
// matches it too, where the drive clips hardest and the shelf brightens most.
TEST (LevelMatch, AMonoProgrammeAtTheReferenceKeepsItsLoudness)
{
    const auto programme = pinkNoise (1, 10.0, programmeRate, T::referenceLoudness, programmeSeed);
    for (const GridPoint& p : { GridPoint { 0.5f, 0.0f, 0.5f, false }, GridPoint { 0.75f, 0.5f, 1.0f, false },
                                GridPoint { 1.0f, 1.0f, 0.0f, true }, GridPoint { 1.0f, 1.0f, 1.0f, false } })
        EXPECT_NEAR (levelChange (programme, p), 0.0, 0.5) << "GAIN " << p.gain << " CRANK " << p.crank << " SHELF " << p.shelf;
}

// The table is measured, not derived: a change to the channel's sound that leaves it stale shows
// here, at points across its range, as the tool measures them (morvane-level-table rewrites it).
TEST (LevelMatch, TheTableIsTheChannelAsItSoundsNow)
{
    const struct
    {
        int drive, shelf, highPass;
    } points[] = { { 0, 0, 0 }, { 15, 8, 0 }, { 20, 16, 4 }, { 27, 4, 2 }, { 33, 12, 1 }, { T::numDrives - 1, 16, 0 } };
    for (const auto& p : points)
    {
        const double measured = measuredLoudnessGain (
            channelSettings (T::driveDbAt (p.drive), T::shelfPositionAt (p.shelf), T::highPassPositionAt (p.highPass)),
            programmeRate, 4.0, 1770);
        EXPECT_NEAR (T::gainDb[p.drive][p.shelf][p.highPass], measured, 0.01)
            << "drive " << T::driveDbAt (p.drive) << " dB, shelf " << p.shelf << ", high-pass " << p.highPass
            << ": run morvane-level-table product/Dsp/LoudnessTableData.cpp";
    }
}

// Between its points the table is interpolated, and beyond its ends held: no setting, however
// far off, reads outside it.
TEST (LevelMatch, TheTableReadsBetweenAndBeyondItsPoints)
{
    EXPECT_EQ (T::loudnessGainDb (T::driveDbAt (3), T::shelfPositionAt (5), T::highPassPositionAt (2)), T::gainDb[3][5][2]);
    const double between = T::loudnessGainDb (T::driveDbAt (3) + 0.5 * T::driveStepDb, T::shelfPositionAt (5), 0.0);
    EXPECT_NEAR (between, 0.5 * (T::gainDb[3][5][0] + T::gainDb[4][5][0]), 1e-6);
    EXPECT_EQ (T::loudnessGainDb (-1000.0, -1.0, -1.0), T::gainDb[0][0][0]);
    EXPECT_EQ (T::loudnessGainDb (1000.0, 2.0, 2.0),
               T::gainDb[T::numDrives - 1][T::numShelfPositions - 1][T::numHighPassPositions - 1]);
    EXPECT_TRUE (std::isfinite (T::loudnessGainDb (std::nan (""), std::nan (""), std::nan (""))));
}
