/*
 * Sets the drive up for a rate and feeds it its targets. prepare builds the shaper polynomial from
 * the harmonic table and finds where it stops rising. It then readies the oversampler, both
 * cascades and the antiderivative shaper with those coefficients, so it comes before any
 * processing. reset and useQuality clear the paths' filter state. The setters only move glide
 * targets, which the kernels reach as the glide steps.
 */
#include "product/Dsp/DriveStage.h"

#include "product/Dsp/MorvaneConstants.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Kestrune
{
namespace
{
/** Wanted harmonic amplitudes (entry 0 is DC) for a cosine of amplitude 1 / shaperScale. */
constexpr double harmonics[8] = {
    0.0,
    1.0,
    9.54992586021435e-05,   // -80.4 dB
    -0.0017782794100389228, // -55 dB
    2.7542287033381633e-05, // -91.2 dB
    -0.0004415704473533125, // -67.1 dB
    7.2443596007498914e-06, // -102.8 dB
    -7.673614893618186e-05, // -82.3 dB
};

constexpr double shaperScale = voltGain / 8.7;
constexpr double minus6dB = 0.5011872336272722; // compensates the shaper's small-signal gain
} // namespace

void DriveStage::prepare (const DSP::StageSetup& setup)
{
    oversampler.prepare (setup.sampleRate, setup.numChannels);
    glide.prepare (setup.sampleRate, parameterGlideSeconds);

    DSP::chebyWaveshaper (8, shaperCoeffs, harmonics, shaperScale);
    const auto clamp = DSP::findClampInterval (shaperCoeffs);
    shaperMin = clamp.min;
    shaperMax = clamp.max;

    shaperInputGain = minus6dB;

    eco.prepare (setup.sampleRate, setup.numChannels, ecoDesign (setup.sampleRate));
    high.prepare (setup.sampleRate, setup.numChannels, highDesign (setup.sampleRate));
    // It takes the coefficients and the clamp bounds, so it must come after they are set.
    antiderivative.prepare (shaperCoeffs, shaperMin, shaperMax);
}

void DriveStage::reset() noexcept
{
    oversampler.reset();
    eco.reset();
    high.reset();
    // Each channel's previous top-rate input, which High's antiderivative needs; zero matches
    // silence.
    std::fill (std::begin (lastShaperInput), std::end (lastShaperInput), 0.0);
    // Unlike a change of quality, a reset also lands the glide on its targets.
    glide.snap();
}

void DriveStage::useQuality (Quality q) noexcept
{
    if (q == mode)
        return;
    mode = q;
    // The path taken up starts from silence, as after a reset; the glide goes on.
    oversampler.reset();
    eco.reset();
    high.reset();
    std::fill (std::begin (lastShaperInput), std::end (lastShaperInput), 0.0);
}

int DriveStage::latencyOf (Quality q) const noexcept
{
    switch (q)
    {
        case Quality::eco: return eco.latency();
        case Quality::high: return high.latency();
        case Quality::standard: break;
    }
    // Standard's latency stays the same at 4x, 2x and 1x.
    return latency;
}

double DriveStage::gainDivisorFor (double gainDb) noexcept
{
    // At 48 dB the divisor is 1; at 68 dB it is 0.1, so the scale of 1 / divisor gives +20 dB; at
    // 18 dB it is about 31.6.
    return std::pow (10.0, -0.05 * (gainDb - referenceGainDb));
}

void DriveStage::setPreGain (double gainDb) noexcept
{
    // This only sets a target; the shaper sees it once a kernel steps the glide.
    glide.targets[gainDivisor] = gainDivisorFor (gainDb);
}

void DriveStage::setPreDrive (double factor) noexcept
{
    glide.targets[driveFactor] = factor;
}

} // namespace Kestrune
