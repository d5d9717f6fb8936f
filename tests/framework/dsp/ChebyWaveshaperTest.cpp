/*
 * Tests chebyWaveshaper, which turns a table of harmonic amplitudes and a scale into eight
 * polynomial coefficients. It also tests findClampInterval, which finds the turning points of that
 * polynomial nearest zero on each side, and evaluateClampedShaper, which evaluates the polynomial
 * with inputs held inside those points. The product table is checked three ways: against reference
 * coefficients, against its clamp bounds and the polynomial's values there, and against the
 * harmonic levels a cosine divided by the scale produces.
 */
#include "framework/dsp/ChebyWaveshaper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace Kestrune::DSP;

namespace
{
const double productHarmonics[8] = { 0,
                                     1,
                                     9.54992586021435e-05,
                                     -0.0017782794100389228,
                                     2.7542287033381633e-05,
                                     -0.0004415704473533125,
                                     7.2443596007498914e-06,
                                     -7.673614893618186e-05 };
const double productScale = 17.361635054946568 / 8.7;

// Evaluates one value through the four-lane routine by broadcasting it to every lane and reading
// lane 0.
double shaped (const double* c, double shaperMin, double shaperMax, double v)
{
    return evaluateClampedShaper (c, shaperMin, shaperMax, broadcast4 (v))[0];
}

// Horner's rule, with c[0] the constant term and c[7] the v^7 coefficient. It is unclamped, so it
// can check the values at the clamp bounds themselves.
double polynomial (const double* c, double v)
{
    double y = 0;
    for (int k = 7; k >= 0; --k)
        y = y * v + c[k];
    return y;
}

/** Level of harmonic h relative to the fundamental, by correlation over one period. */
double harmonicLevelDb (const double* c, int h)
{
    const int n = 4096;
    std::complex<double> fundamental, harmonic;
    for (int i = 0; i < n; ++i)
    {
        const double theta = 2 * M_PI * i / n;
        // The bounds are the clamp interval found for this table below. 4096 points over exactly
        // one period put the fundamental and harmonic h on exact bins.
        const double y = shaped (c, -0.8834432266, 0.8897622435, std::cos (theta) / productScale);
        fundamental += y * std::polar (1.0, -theta);
        harmonic += y * std::polar (1.0, -h * theta);
    }
    return 20 * std::log10 (std::abs (harmonic) / std::abs (fundamental));
}
} // namespace

TEST (ChebyWaveshaper, SingleFundamentalIsTheIdentityScaled)
{
    // Only the first harmonic is set, so the coefficients must reduce to scale times v.
    const double harmonics[8] = { 0, 1 };
    for (double scale : { 1.0, 2.5 })
    {
        double c[8];
        chebyWaveshaper (8, c, harmonics, scale);
        for (int k = 0; k < 8; ++k)
            EXPECT_DOUBLE_EQ (c[k], k == 1 ? scale : 0.0);
    }
}

TEST (ChebyWaveshaper, ProductCoefficients)
{
    double c[8];
    chebyWaveshaper (8, c, productHarmonics, productScale);
    const double expected[8] = { -7.520133117e-05, 2.002902356,   4.024541603e-04, -0.02049529512,
                                 -2.020338350e-03, 0.04840114690, 0.01464125150,   -0.6189842047 };
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR (c[k], expected[k], std::abs (expected[k]) * 1e-9) << "c" << k;
}

TEST (ChebyWaveshaper, ClampIntervalIsBetweenTheNearestTurningPoints)
{
    double c[8];
    chebyWaveshaper (8, c, productHarmonics, productScale);
    const auto clamp = findClampInterval (c);
    EXPECT_NEAR (clamp.min, -0.8834432266, 1e-9);
    EXPECT_NEAR (clamp.max, 0.8897622435, 1e-9);
    EXPECT_NEAR (polynomial (c, clamp.min), -1.515422, 1e-6);
    EXPECT_NEAR (polynomial (c, clamp.max), 1.527630, 1e-6);
}

TEST (ChebyWaveshaper, NoTurningPointOnOneSideGivesAnEmptyInterval)
{
    const double monotonic[8] = { 0, 1, 0, 0, 0, 0, 0, 1 }; // v + v^7 never turns
    // With no turning point on a side, the interval collapses to zero at both ends.
    const auto clamp = findClampInterval (monotonic);
    EXPECT_EQ (clamp.min, 0.0);
    EXPECT_EQ (clamp.max, 0.0);
}

TEST (ChebyWaveshaper, HarmonicLevelsOfTheProductTable)
{
    double c[8];
    chebyWaveshaper (8, c, productHarmonics, productScale);
    EXPECT_NEAR (harmonicLevelDb (c, 3), -55.0, 1e-6);
    EXPECT_NEAR (harmonicLevelDb (c, 5), -67.1, 1e-6);
}

TEST (ChebyWaveshaper, InputsBeyondTheClampGiveTheTurningPointValues)
{
    double c[8];
    chebyWaveshaper (8, c, productHarmonics, productScale);
    const auto clamp = findClampInterval (c);
    // Above the upper bound, even at infinity, the output equals the output at the bound itself,
    // and likewise below the lower bound.
    for (double v : { 0.95, 3.0, 1e9, (double) INFINITY })
        EXPECT_EQ (shaped (c, clamp.min, clamp.max, v), shaped (c, clamp.min, clamp.max, clamp.max));
    for (double v : { -0.95, -3.0, -1e9, -(double) INFINITY })
        EXPECT_EQ (shaped (c, clamp.min, clamp.max, v), shaped (c, clamp.min, clamp.max, clamp.min));
    // 1.527630 is the polynomial's value at the upper bound, so any large input is held at that
    // peak.
    EXPECT_NEAR (shaped (c, clamp.min, clamp.max, 10.0), 1.527630, 1e-6);
}
