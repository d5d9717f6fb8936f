/*
 * Tests the two biquad designers, prewarped and prototype. Each writes normalized coefficients b0,
 * b1, b2, a1, a2 for a filter type, rate, frequency, Q, gain and second Q. Responses are checked
 * through DC and Nyquist gains computed from the coefficients and through magnitudeAt. prewarped
 * is compared with closed-form bilinear formulas; prototype must match prewarped for high passes
 * and must hit given band-limit and shelf responses.
 */
#include "framework/dsp/FilterDesign.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace Kestrune::DSP;
namespace bq = Kestrune::DSP::biquad;

namespace
{
constexpr double fs = 48000.0;

// Both designers share prewarped's signature, so either can be passed. The array starts zeroed, so
// any coefficient left unwritten reads as zero.
std::array<double, 5> design (decltype (&prewarped) designer, PrototypeFilterType type, double rate, double f, double q, double g,
                              double q2)
{
    std::array<double, 5> c {};
    designer (c.data(), type, rate, f, q, g, q2);
    return c;
}

// Gain at DC and Nyquist straight from the coefficients.
double dcGain (const std::array<double, 5>& c)
{
    // At z = 1 every power of z is 1, so H is the ratio of coefficient sums with a0 taken as 1. At
    // z = -1 the odd terms flip sign.
    return (c[bq::b0] + c[bq::b1] + c[bq::b2]) / (1 + c[bq::a1] + c[bq::a2]);
}
double nyquistGain (const std::array<double, 5>& c)
{
    return std::abs ((c[bq::b0] - c[bq::b1] + c[bq::b2]) / (1 - c[bq::a1] + c[bq::a2]));
}
} // namespace

TEST (Prewarped, FrequencyAboveNearNyquistIsDesignedAtTheLimit)
{
    // 0.995 of Nyquist is 23880 Hz at 48 kHz. A higher request is designed at that limit, so 30000
    // Hz matches it exactly.
    const double limit = 0.995 * fs / 2;
    for (auto type : { PrototypeFilterType::LowPass1, PrototypeFilterType::HighPass2, PrototypeFilterType::HighShelf2 })
        EXPECT_EQ (design (prewarped, type, fs, 30000, 0.7, 2.0, 0), design (prewarped, type, fs, limit, 0.7, 2.0, 0));
}

TEST (Prewarped, FirstOrderSectionsAreTheirBilinearTransforms)
{
    const double f = 1000, g = 2.5;
    // The bilinear prewarp constant: at 1 kHz and 48 kHz, K = tan(pi/48) ≈ 0.0655. Both sections
    // share the pole a1 = (K - 1)/(K + 1) ≈ -0.877.
    const double K = std::tan (M_PI * f / fs);
    const auto lp = design (prewarped, PrototypeFilterType::LowPass1, fs, f, 0.7, g, 0);
    const auto hp = design (prewarped, PrototypeFilterType::HighPass1, fs, f, 0.7, g, 0);
    EXPECT_NEAR (dcGain (lp), g, 1e-12);
    EXPECT_NEAR (nyquistGain (lp), 0.0, 1e-12);
    EXPECT_NEAR (dcGain (hp), 0.0, 1e-12);
    EXPECT_NEAR (nyquistGain (hp), g, 1e-12);
    // At the corner, the high pass sits 3 dB below its gain: g divided by the square root of 2.
    EXPECT_NEAR (magnitudeAt (hp.data(), fs, f), g / std::sqrt (2.0), 1e-12);
    EXPECT_NEAR (lp[bq::a1], (K - 1) / (K + 1), 1e-12);
    EXPECT_NEAR (hp[bq::a1], (K - 1) / (K + 1), 1e-12);
}

TEST (Prewarped, ShelfQualityFactorsSwapForCuts)
{
    const double w = 2 * M_PI * 1000 / fs;
    for (double gain : { 0.5, 2.0 })
    {
        const auto c = design (prewarped, PrototypeFilterType::HighShelf2, fs, 1000, 0.7, gain, 1.0);
        const double A = std::sqrt (gain);
        // For a cut (gain below 1) the denominator uses the second quality factor, 1.0; for a
        // boost it uses the first, 0.7.
        const double alphaDen = std::sin (w) / (2 * (gain < 1 ? 1.0 : 0.7));
        const double a0 = (A + 1) - (A - 1) * std::cos (w) + 2 * std::sqrt (A) * alphaDen;
        const double a2 = (A + 1) - (A - 1) * std::cos (w) - 2 * std::sqrt (A) * alphaDen;
        EXPECT_NEAR (c[bq::a2], a2 / a0, 1e-14) << "gain " << gain;
    }
}

TEST (Prewarped, HighPassMatchesTheTextbookFormulas)
{
    const auto c = design (prewarped, PrototypeFilterType::HighPass2, fs, 80, 0.7071067811865475, 1.0, 0);
    const double w = 80 * 2 * M_PI / fs, alpha = std::sin (w) / (2 * 0.7071067811865475);
    EXPECT_DOUBLE_EQ (c[bq::b0], (1 + std::cos (w)) / 2 / (1 + alpha));
    EXPECT_DOUBLE_EQ (c[bq::b1], -(1 + std::cos (w)) / (1 + alpha));
    EXPECT_DOUBLE_EQ (c[bq::a1], -2 * std::cos (w) / (1 + alpha));
    EXPECT_DOUBLE_EQ (c[bq::a2], (1 - alpha) / (1 + alpha));
}

TEST (Prototype, OtherTypesAreExactlyTheBilinearDesign)
{
    for (auto type : { PrototypeFilterType::HighPass1, PrototypeFilterType::HighPass2 })
        EXPECT_EQ (design (prototype, type, fs, 1234, 0.8, 1.7, 0.6), design (prewarped, type, fs, 1234, 0.8, 1.7, 0.6))
            << (int) type;
}

TEST (Prototype, BandLimitLowPassAt48k)
{
    // 39500 Hz lies above the 24000 Hz Nyquist, yet the design comes out first-order with b2 zero
    // and unity DC gain.
    const auto c = design (prototype, PrototypeFilterType::LowPass1, fs, 39500, 0, 1, 0);
    EXPECT_NEAR (c[bq::b0], 0.945636, 5e-7);
    EXPECT_NEAR (c[bq::b1], 0.306493, 5e-7);
    EXPECT_NEAR (c[bq::a1], 0.252128, 5e-7);
    EXPECT_EQ (c[bq::b2], 0.0);
    EXPECT_NEAR (dcGain (c), 1.0, 1e-12);
    // (b0 - b1) / (1 - a1) = 0.639143 / 0.747872 ≈ 0.854616.
    EXPECT_NEAR (nyquistGain (c), 0.854616, 5e-7);
}

TEST (Prototype, FlatShelfIsExactlyFlat)
{
    const auto c = design (prototype, PrototypeFilterType::HighShelf2, fs, 1044.18, 0.43, 1.0, 0.43);
    // With gain 1, each numerator term equals its denominator term, so H(z) = 1 at every
    // frequency.
    EXPECT_DOUBLE_EQ (c[bq::b0], 1.0);
    EXPECT_DOUBLE_EQ (c[bq::b1], c[bq::a1]);
    EXPECT_DOUBLE_EQ (c[bq::b2], c[bq::a2]);
}

struct ShelfCase
{
    double frequency, q, gain, q2, nyquist, cornerGain;
};

TEST (Prototype, MatchedShelfAgreesWithTheAnalogShelf)
{
    // The engine's largest boost and cut at 48 kHz.
    for (const auto& s : { ShelfCase { 2124.901, 0.253554, 6.882353, 0.665180, 6.544286, 1.795706 },
                           ShelfCase { 809.972, 0.665180, 0.145299, 0.253554, 0.152805, 1.150316 } })
    {
        const auto c = design (prototype, PrototypeFilterType::HighShelf2, fs, s.frequency, s.q, s.gain, s.q2);
        // DC stays at unity while Nyquist approaches the shelf gain: 6.544 against 6.882 for the
        // boost, and 0.1528 against 0.1453 for the cut.
        EXPECT_NEAR (dcGain (c), 1.0, 1e-9);
        EXPECT_NEAR (nyquistGain (c), s.nyquist, 2e-6);
        EXPECT_NEAR (magnitudeAt (c.data(), fs, s.frequency), s.cornerGain, 2e-6);
    }
}
