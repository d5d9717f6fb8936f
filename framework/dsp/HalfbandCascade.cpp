#include "framework/dsp/HalfbandCascade.h"

#include "framework/dsp/MathConstants.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Kestrune::DSP
{
namespace
{
/** The zeroth-order modified Bessel function of the first kind, by its power series. */
double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 200 && term > 1e-17 * sum; ++k)
    {
        const double half = x / (2.0 * k);
        term *= half * half;
        sum += term;
    }
    return sum;
}

/** Kaiser's beta for a stop band this many dB down. */
double kaiserBeta (double attenuationDb)
{
    if (attenuationDb > 50.0)
        return 0.1102 * (attenuationDb - 8.7);
    if (attenuationDb >= 21.0)
        return 0.5842 * std::pow (attenuationDb - 21.0, 0.4) + 0.07886 * (attenuationDb - 21.0);
    return 0.0;
}
} // namespace

void HalfbandCascade::designStage (Filter& f, double rate, double passbandHz, double attenuationDb)
{
    // A half-band filter's transition is centred on a quarter of its rate: the stop band starts
    // as far above it as the passband ends below. Kaiser's estimate gives the length.
    const double transition = 2.0 * pi * (rate / 2.0 - 2.0 * passbandHz) / rate;
    const double order = (attenuationDb - 7.95) / (2.285 * transition);
    int m = std::max (0, (int) std::ceil ((order - 2.0) / 4.0)); // length 4m + 3 >= order + 1
    m = std::min (m, maxSideTaps / 2 - 1);
    const int centre = 2 * m + 1;
    const double beta = kaiserBeta (attenuationDb);
    f.sideTaps = 2 * m + 2;
    f.centre = m;
    double sum = 0.0;
    for (int t = 0; t < f.sideTaps; ++t)
    {
        const int offset = 2 * t - centre; // odd: the half-band's nonzero taps
        const double r = (double) offset / centre;
        const double window = besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - r * r))) / besselI0 (beta);
        f.side[t] = (offset % 4 == 1 || offset % 4 == -3 ? 1.0 : -1.0) / (pi * offset) * window;
        sum += f.side[t];
    }
    // Unity gain at DC exactly: the centre tap gives one half, the rest the other.
    for (int t = 0; t < f.sideTaps; ++t)
    {
        f.side[t] *= 0.5 / sum;
        f.twice[t] = 2.0 * f.side[t];
    }
}

void HalfbandCascade::prepare (double sampleRate, int numChannels, const Design& design)
{
    numStages = std::clamp (design.stages, 0, maxStages);
    const double passband = std::min (design.passbandHz, design.passbandFraction * sampleRate);
    long topDelay = 0; // in top-rate samples
    for (int s = 0; s < numStages; ++s)
    {
        designStage (filters[s], sampleRate * (double) (2 << s), passband, design.attenuationDb);
        // Up and down each delay by the centre, 2m + 1 samples at the stage's upper rate.
        topDelay += 2L * (2 * filters[s].centre + 1) << (numStages - 1 - s);
    }
    const int top = factor();
    padding = (int) ((top - topDelay % top) % top);
    baseLatency = (int) ((topDelay + padding) / top);

    for (int c = 0; c < maxChannels; ++c)
    {
        const bool used = c < numChannels;
        lines[c].assign (used ? (size_t) maxStages * numLines * lineLength : 0, 0.0);
        tops[c].assign (used ? (size_t) (padding + maxTop + slack) : 0, 0.0);
    }
}

void HalfbandCascade::reset() noexcept
{
    for (int c = 0; c < maxChannels; ++c)
    {
        std::fill (lines[c].begin(), lines[c].end(), 0.0);
        std::fill (tops[c].begin(), tops[c].end(), 0.0);
    }
}

} // namespace Kestrune::DSP
