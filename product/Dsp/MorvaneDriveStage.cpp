// Drive stage of MorvaneDsp: transformers, oversampling filters and the waveshaper.
#include "MorvaneDsp.h"

#include "../../framework/dsp/ChebyWaveshaper.h"
#include "../../framework/dsp/FilterDesign.h"
#include "MorvaneConstants.h"

#include <cmath>

namespace Kestrune
{
namespace
{
/** Wanted harmonic amplitudes (entry 0 is DC) for a cosine of amplitude 1 / shaperScale. */
const double* harmonics()
{
    static const double HARMONICS[8] = {
        0.0,
        1.0,
        9.54992586021435e-05,    // -80.4 dB
        -0.0017782794100389228,  // -55 dB
        2.7542287033381633e-05,  // -91.2 dB
        -0.0004415704473533125,  // -67.1 dB
        7.2443596007498914e-06,  // -102.8 dB
        -7.673614893618186e-05,  // -82.3 dB
    };
    return HARMONICS;
}

constexpr double shaperScale = VOLTGAIN / 8.7;
} // namespace

void MorvaneDsp::designDriveStage (int numChannels)
{
    using Filters = DSP::OversamplingFilters;

    oversampling = Filters::factorFor (sampleRate);
    Filters::design (oversampling, upsamplerCoeffs, downsamplerCoeffs);

    // Time-reversed layouts for the inner loops, which read windows oldest first.
    for (int i = 0; i < Filters::phaseTaps; ++i)
        for (int j = 0; j < 4; ++j)
            interpolatorTaps[i][j] = j < oversampling ? upsamplerCoeffs[j][Filters::phaseTaps - 1 - i] : 0.0;
    const int decimatorLength = 32 * oversampling + 1;
    for (int i = 0; i < Filters::maxDecimatorTaps; ++i)
        decimatorTaps[i] = i < decimatorLength ? downsamplerCoeffs[decimatorLength - 1 - i] : 0.0;

    DSP::CircularBuffer::realloc (upsamplerHistory, numChannels, Filters::phaseTaps);
    DSP::CircularBuffer::realloc (downsamplerHistory, numChannels, decimatorLength);

    DSP::chebyWaveshaper (8, shaperCoeffs, harmonics(), shaperScale);
    const auto clamp = DSP::findClampInterval (shaperCoeffs);
    shaperMin = clamp.min;
    shaperMax = clamp.max;

    DSP::prototype (coupling, DSP::PrototypeFilterType::HighPass1, sampleRate, 1.5, 0.0, 1.0, 0.0);

    shaperInputGain = 0.5011872336272722; // -6 dB, compensating the shaper's small-signal gain
    outputGain = 1.0;
    fluxLeak = 1.0 - std::exp (-1.0 / (5.0 * sampleRate));
    fluxScale[0] = 1.0 / (0.38 / VOLTGAIN);
    fluxScale[1] = 1.0 / (0.53 / VOLTGAIN);
}

void MorvaneDsp::setDriveDefaults() noexcept
{
    targets[gainDivisor] = 1.0;
    targets[driveFactor] = 1.0;
}

void MorvaneDsp::setPreGain (float value) noexcept
{
    // 18..78 dB of preamplifier gain, relative to 48 dB.
    targets[gainDivisor] = std::pow (10.0, -0.05 * (60.0 * value + 18.0 - 48.0));
}

void MorvaneDsp::setPreDrive (float value) noexcept
{
    targets[driveFactor] = 4.0 * value + 1.0;
}

} // namespace Kestrune
