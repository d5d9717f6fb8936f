#include "framework/dsp/Oversampler.h"

namespace Kestrune::DSP
{
Oversampler::Oversampler()
    : upsamplerHistory (std::make_unique<CircularBuffer>()), downsamplerHistory (std::make_unique<CircularBuffer>())
{
}

void Oversampler::prepare (double sampleRate, int numChannels)
{
    oversampling = Filters::factorFor (sampleRate);
    Filters::design (oversampling, upsamplerCoeffs, downsamplerCoeffs);

    for (int i = 0; i < Filters::phaseTaps; ++i)
        for (int j = 0; j < 4; ++j)
            interpolatorTaps[i][j] = j < oversampling ? upsamplerCoeffs[j][Filters::phaseTaps - 1 - i] : 0.0;
    const int length = decimatorLength (oversampling);
    for (int i = 0; i < Filters::maxDecimatorTaps; ++i)
        decimatorTaps[i] = i < length ? downsamplerCoeffs[length - 1 - i] : 0.0;

    CircularBuffer::realloc (upsamplerHistory, numChannels, Filters::phaseTaps);
    CircularBuffer::realloc (downsamplerHistory, numChannels, length);
}

void Oversampler::reset() noexcept
{
    upsamplerHistory->clear();
    downsamplerHistory->clear();
}

} // namespace Kestrune::DSP
