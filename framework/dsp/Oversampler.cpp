#include "framework/dsp/Oversampler.h"

#include <cmath>

namespace Kestrune::DSP
{
Oversampler::Oversampler()
    : upsamplerHistory (std::make_unique<CircularBuffer>()), downsamplerHistory (std::make_unique<CircularBuffer>())
{}

void Oversampler::prepare (double sampleRate, int numChannels)
{
    oversampling = Filters::factorFor (sampleRate);
    Filters::design (oversampling, upsamplerCoeffs, downsamplerCoeffs);

    for (int i = 0; i < Filters::phaseTaps; ++i)
        for (int j = 0; j < 4; ++j)
        {
            // At 2x the lanes hold the two phases twice, for upsamplePair; otherwise lanes beyond
            // the factor are zero.
            const int phase = oversampling == 2 ? j % 2 : j;
            interpolatorTaps[i][j] = phase < oversampling ? upsamplerCoeffs[phase][Filters::phaseTaps - 1 - i] : 0.0;
        }
    const int length = decimatorLength (oversampling);
    for (int i = 0; i < Filters::maxDecimatorTaps; ++i)
        decimatorTaps[i] = i < length ? downsamplerCoeffs[length - 1 - i] : 0.0;

    CircularBuffer::realloc (upsamplerHistory, numChannels, Filters::phaseTaps);
    // The window and the phases of the samples the decimator runs behind, rounded up to a
    // multiple of the factor: every window then starts on a whole group of phases.
    CircularBuffer::realloc (downsamplerHistory, numChannels, oversampling * (decimateBehind + decimatorLength (1)));
}

bool Oversampler::isDelayAtOneX() const noexcept
{
    constexpr double negligible = 1e-15; // relative to the centre tap of 1
    if (oversampling != 1)
        return false;
    for (int i = 0; i < Filters::phaseTaps; ++i)
    {
        const double expected = i == centreTap ? 1.0 : 0.0;
        if (std::abs (upsamplerCoeffs[0][i] - expected) > negligible || std::abs (downsamplerCoeffs[i] - expected) > negligible)
            return false;
    }
    return true;
}

void Oversampler::reset() noexcept
{
    upsamplerHistory->clear();
    downsamplerHistory->clear();
}

} // namespace Kestrune::DSP
