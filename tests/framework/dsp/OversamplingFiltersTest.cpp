/*
 * Tests the oversampling filter design and the Oversampler that uses it. The tests pin the
 * sample-rate thresholds that choose the factor, the shape of the window, and the gain of each
 * filter. They also check that at factor 1 both filters are pure delays, and that the
 * interpolator's phases are the decimator's taps interleaved and scaled by the factor.
 */
#include "framework/dsp/Oversampler.h"
#include "framework/dsp/OversamplingFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using Kestrune::DSP::OversamplingFilters;

// Each rate just below 50000 and 100000 (from nextafter) pins the thresholds: 50 kHz itself
// already gets 2 and 100 kHz itself gets 1, so each boundary belongs to the lower factor.
TEST (OversamplingFilters, FactorFollowsTheSampleRate)
{
    const struct
    {
        double rate;
        int factor;
    } cases[] = {
        { 44100, 4 },  { 48000, 4 },  { std::nextafter (50000.0, 0.0), 4 },  { 50000, 2 },
        { 88200, 2 },  { 96000, 2 },  { std::nextafter (100000.0, 0.0), 2 }, { 100000, 1 },
        { 176400, 1 }, { 192000, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (OversamplingFilters::factorFor (c.rate), c.factor) << c.rate;
}

// For v, the window spans indices 0..v (v + 1 taps), with equal values at both ends, exactly 1 at
// v / 2, and 0 outside. For example, with v = 128, indices -1 and 129 both give 0.
TEST (OversamplingFilters, WindowEdgesAndCentre)
{
    const struct
    {
        int v;
        double edge;
    } cases[] = { { 128, 9.636535e-03 }, { 64, 6.607710e-03 }, { 32, 6.177574e-03 } };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (OversamplingFilters::window (c.v, 0), c.edge, 5e-10) << c.v;
        EXPECT_NEAR (OversamplingFilters::window (c.v, c.v), c.edge, 5e-10) << "symmetric " << c.v;
        EXPECT_DOUBLE_EQ (OversamplingFilters::window (c.v, c.v / 2), 1.0);
        EXPECT_EQ (OversamplingFilters::window (c.v, -1), 0.0);
        EXPECT_EQ (OversamplingFilters::window (c.v, c.v + 1), 0.0);
    }
}

// The taps number 32 * factor + 1, which is 33, 65 or 129, so down is sized for factor 4. A sum
// near 1 for each of the factor phases and for the decimator means unity gain at DC.
TEST (OversamplingFilters, EachPhaseAndTheDecimatorSumToAboutOne)
{
    for (int factor : { 1, 2, 4 })
    {
        double up[4][33] = {};
        double down[129] = {};
        OversamplingFilters::design (factor, up, down);
        const int taps = 32 * factor + 1;
        for (int j = 0; j < factor; ++j)
            EXPECT_NEAR (std::accumulate (up[j], up[j] + 33, 0.0), 1.0, 0.01) << "factor " << factor << " phase " << j;
        EXPECT_NEAR (std::accumulate (down, down + taps, 0.0), 1.0, 0.01) << "factor " << factor;
        // The centre sits at tap 16 * factor. For factor 2 it must be 0.475, and for factor 4 it
        // must be 0.2375.
        EXPECT_NEAR (down[16 * factor], factor == 1 ? 1.0 : 0.95 / factor, 1e-12);
    }
}

// At factor 1 only up[0] and down[0..32] are designed, and each is a single 1 at tap 16, so each
// only delays by 16 samples.
TEST (OversamplingFilters, WithoutOversamplingBothFiltersAreDelaysOf16)
{
    double up[4][33] = {};
    double down[129] = {};
    OversamplingFilters::design (1, up, down);
    for (int n = 0; n <= 32; ++n)
    {
        EXPECT_NEAR (up[0][n], n == 16 ? 1.0 : 0.0, 1e-15) << n;
        EXPECT_NEAR (down[n], n == 16 ? 1.0 : 0.0, 1e-15) << n;
    }
}

// A prepare at 100 kHz or 192 kHz gives factor 1 and the pure-delay path. A prepare at 96 kHz or
// 48 kHz oversamples.
TEST (Oversampler, RunsItsFiltersAsDelaysOnlyAtOneX)
{
    // The 1x loops take the centre tap alone; the design must leave nothing else of weight.
    for (const auto& [rate, delay] : { std::pair { 192000.0, true }, std::pair { 100000.0, true }, std::pair { 96000.0, false },
                                       std::pair { 48000.0, false } })
    {
        Kestrune::DSP::Oversampler oversampler;
        oversampler.prepare (rate, 2);
        EXPECT_EQ (oversampler.isDelayAtOneX(), delay) << rate;
    }
}

// Phase j, tap i, is decimator tap n = i * 4 + j times 4. For i = 32 and j from 1 to 3, n runs
// from 129 to 131, past the last tap, so those taps must be 0.
TEST (OversamplingFilters, InterpolatorPhasesInterleaveTheDecimatorTimesL)
{
    double up[4][33] = {};
    double down[129] = {};
    OversamplingFilters::design (4, up, down);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 33; ++i)
        {
            const int n = i * 4 + j;
            EXPECT_NEAR (up[j][i], n > 128 ? 0.0 : 4.0 * down[n], 1e-15);
        }
}
