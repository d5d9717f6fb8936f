#include "framework/dsp/HalfbandCascade.h"
#include "framework/dsp/MathConstants.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Kestrune::DSP::HalfbandCascade;
using Kestrune::DSP::pi;
using Kestrune::Testing::amplitudeAt;

namespace
{
using Design = HalfbandCascade::Design;

// Eco's and High's designs among others: one to four stages, short and long first filters.
const struct
{
    double rate;
    Design design;
} designs[] = {
    { 44100, { 2, 17500, 55, 0.4 } },      { 48000, { 2, 17500, 55, 0.4 } },     { 96000, { 1, 17500, 55, 0.4 } },
    { 44100, { 4, 20000, 100, 0.4535 } },  { 48000, { 4, 20000, 100, 0.4535 } }, { 96000, { 3, 20000, 100, 0.4535 } },
    { 192000, { 2, 20000, 100, 0.4535 } }, { 48000, { 0, 20000, 100, 0.4535 } },
};

/** Runs x through one channel in chunks of the given lengths (cycled), the top rate through `shape`. */
template <typename Shape>
std::vector<double> run (HalfbandCascade& cascade, const std::vector<double>& x, const std::vector<int>& chunks, Shape&& shape)
{
    std::vector<double> y (x.size());
    size_t k = 0;
    for (size_t start = 0; start < x.size(); ++k)
    {
        const int n = (int) std::min<size_t> ((size_t) chunks[k % chunks.size()], x.size() - start);
        double out[HalfbandCascade::maxChunk];
        cascade.process<Kestrune::DSP::Double4> (0, x.data() + start, n, out, shape);
        std::copy (out, out + n, y.begin() + (long) start);
        start += (size_t) n;
    }
    return y;
}

/** A half-scale sine, as the tests feed the cascade. */
std::vector<double> sine (double frequency, double rate, size_t length)
{
    return Kestrune::Testing::sine (frequency, 0.5, rate, (int) length);
}

const auto unshaped = [] (double*, int) {};
} // namespace

TEST (HalfbandCascade, OutputIsTheInputExactlyTheLatencyLateAcrossThePassband)
{
    for (const auto& d : designs)
    {
        HalfbandCascade cascade;
        cascade.prepare (d.rate, 1, d.design);
        EXPECT_EQ (cascade.factor(), 1 << d.design.stages);
        const double passband = std::min (d.design.passbandHz, d.design.passbandFraction * d.rate);
        for (const double f : { 100.0, 1000.0, 0.5 * passband, 0.9 * passband })
        {
            const auto x = sine (f, d.rate, 4096);
            const auto y = run (cascade, x, { 32 }, unshaped);
            // Kaiser's ripple is 10^(-A/20) either side of unity in each filter, up and down; a
            // sample late or early would miss by 2 pi f / rate of the amplitude.
            const double ripple = 3.0 * 2 * std::max (1, d.design.stages) * 0.5 * std::pow (10.0, -d.design.attenuationDb / 20.0);
            double worst = 0.0;
            for (size_t i = 1024; i < x.size(); ++i)
                worst = std::max (worst, std::abs (y[i] - x[i - (size_t) cascade.latency()]));
            EXPECT_LT (worst, ripple) << d.rate << " Hz, " << d.design.stages << " stages, " << f << " Hz tone";
        }
        cascade.reset();
    }
}

TEST (HalfbandCascade, ChunksOfAnyLengthGiveTheSameOutput)
{
    const auto x = sine (3000.0, 48000.0, 3000);
    for (const auto& d : designs)
    {
        HalfbandCascade whole, pieces;
        whole.prepare (d.rate, 1, d.design);
        pieces.prepare (d.rate, 1, d.design);
        const auto cube = [] (double* v, int n) {
            for (int i = 0; i < n; ++i)
                v[i] = v[i] * v[i] * v[i];
        };
        EXPECT_EQ (run (whole, x, { 32 }, cube), run (pieces, x, { 1, 7, 32, 3, 16, 31, 2 }, cube))
            << d.rate << " Hz, " << d.design.stages << " stages";
    }
}

TEST (HalfbandCascade, ImagesAndFoldingContentAreAsFarDownAsDesigned)
{
    // Going up, the image of a tone at the rate less the tone; coming down, a tone put in at the
    // top rate where it would fold onto the passband. Both at least the stop band down.
    for (const auto& d : designs)
    {
        if (d.design.stages == 0)
            continue;
        HalfbandCascade cascade;
        cascade.prepare (d.rate, 1, d.design);
        const double top = d.rate * cascade.factor();
        const double passband = std::min (d.design.passbandHz, d.design.passbandFraction * d.rate);
        const double tone = 0.5 * passband;
        const double folded = d.rate - tone; // sits on `tone` once decimated
        std::vector<double> topSamples;
        long topIndex = 0;
        const auto inject = [&] (double* v, int n) {
            for (int i = 0; i < n; ++i)
                topSamples.push_back (v[i]);
            for (int i = 0; i < n; ++i, ++topIndex)
                v[i] = 0.5 * std::sin (2.0 * pi * folded * (double) topIndex / top);
        };
        const auto y = run (cascade, sine (tone, d.rate, 16384), { 32 }, inject);
        // Kaiser's length estimate lands within a few dB of the attenuation asked for.
        const double limit = std::pow (10.0, -(d.design.attenuationDb - 3.0) / 20.0);
        const size_t settled = topSamples.size() / 4;
        EXPECT_LT (amplitudeAt (topSamples, settled, d.rate - tone, top) / 0.5, limit)
            << d.rate << " Hz, " << d.design.stages << " stages: the image going up";
        EXPECT_LT (amplitudeAt (y, y.size() / 4, tone, d.rate) / 0.5, limit)
            << d.rate << " Hz, " << d.design.stages << " stages: the folded tone coming down";
    }
}

TEST (HalfbandCascade, AResetClearsEveryHistory)
{
    HalfbandCascade cascade;
    cascade.prepare (44100, 2, { 4, 20000, 100, 0.4535 });
    const auto x = sine (5000.0, 44100.0, 512);
    const auto first = run (cascade, x, { 32 }, unshaped);
    cascade.reset();
    EXPECT_EQ (run (cascade, x, { 32 }, unshaped), first);
}
