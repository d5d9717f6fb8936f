#include "MorvaneDsp.h"

#include "../../framework/dsp/Biquad.h"
#include "../../framework/dsp/ChebyWaveshaper.h"
#include "../../framework/dsp/PolyphaseKernels.h"
#include "../../framework/dsp/ScopedFlushDenormals.h"
#include "Transformer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#if defined(__GNUC__) && defined(__x86_64__)
 #define MORVANE_X86_DISPATCH 1
 #define MORVANE_ALWAYS_INLINE __attribute__ ((always_inline)) inline
 #define MORVANE_TARGET_AVX2 __attribute__ ((target ("avx2,fma")))
#else
 #define MORVANE_X86_DISPATCH 0
 #define MORVANE_ALWAYS_INLINE inline
#endif

namespace Kestrune
{
namespace
{
bool cpuHasAvx2Fma() noexcept
{
#if MORVANE_X86_DISPATCH
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}
} // namespace

MorvaneDsp::MorvaneDsp (BaseProcessor* owner)
{
    processor = owner;
    upsamplerHistory = std::make_unique<DSP::CircularBuffer>();
    downsamplerHistory = std::make_unique<DSP::CircularBuffer>();
    dryDelay = std::make_unique<DSP::CircularBuffer>();
    latencySamples = latency;
    useAvx2 = cpuHasAvx2Fma();
    setDefaultParameters();
}

MorvaneDsp::~MorvaneDsp() = default;

//==============================================================================
bool MorvaneDsp::isChangedPreparation (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs) const noexcept
{
    // A NaN on either side compares unequal, so it counts as a change.
    return ! (newSampleRate == sampleRate) || newNumInputs != numInputs || newNumOutputs != numOutputs
           || newBlockSize != blockSize;
}

void MorvaneDsp::prepareToPlay (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs)
{
    if (isChangedPreparation (newSampleRate, newBlockSize, newNumInputs, newNumOutputs))
    {
        blockSize = newBlockSize;
        sampleRate = newSampleRate;
        numInputs = newNumInputs;
        numOutputs = newNumOutputs;
        inverseSampleRate = 1.0 / newSampleRate;
        const int channels = std::min (newNumInputs, newNumOutputs);

        smoothingCoeff = 1.0 - std::exp (-1.0 / (0.05 * newSampleRate));
        numSmoothed = slotCount;
        designDriveStage (channels);
        DSP::CircularBuffer::realloc (dryDelay, channels, latency);
        designToneStage();
        meterDecay = (std::exp (-1.0 / (0.015 * newSampleRate)) - 1.0) + 1.0;
        setDefaultParameters();
    }

    resetAudioState();
}

void MorvaneDsp::resetAudioState() noexcept
{
    std::copy (std::begin (targets), std::end (targets), std::begin (smoothed));
    upsamplerHistory->clear();
    downsamplerHistory->clear();
    dryDelay->clear();

    meterLevel = 0.0;
    std::fill (std::begin (inputFlux), std::end (inputFlux), 0.0);
    std::fill (std::begin (outputFlux), std::end (outputFlux), 0.0);
    std::fill (std::begin (inputCouplingState), std::end (inputCouplingState), 0.0);
    std::fill (std::begin (outputCouplingState), std::end (outputCouplingState), 0.0);
    for (int c = 0; c < maxChannels; ++c)
        for (int k = 0; k < 2; ++k)
            bandLimitState[c][k] = shelfState[c][k] = highPassState[c][k] = 0.0;
}

void MorvaneDsp::setDefaultParameters()
{
    powerOn = true;
    targets[powerMix] = 1.0;
    setDriveDefaults();
    setToneDefaults();
}

void MorvaneDsp::parameterChanged (int index, float value)
{
    switch (index)
    {
        case 0:
            powerOn = value > 0.5f;
            targets[powerMix] = powerOn ? 1.0 : 0.0;
            break;
        case 1: setHighPass (value); break;
        case 2: setPhase (value); break;
        case 3: setPreGain (value); break;
        case 4: setTrim (value); break;
        case 5: setHfGain (value); break;
        case 6: setPreDrive (value); break;
        case 7: setHPFreq (value); break;
        default: break;
    }
}

double MorvaneDsp::getMeterValue (int index)
{
    if (index != 0 || ! powerOn)
        return 0.0;
    const double level = std::max (meterLevel, 2.220446049250313e-16);
    return (double) (float) ((20.0 * std::log10 (level) + 60.0) / 60.0);
}

//==============================================================================
int MorvaneDsp::activeChannels() const noexcept
{
    return std::min (std::min (numInputs, numOutputs), (int32_t) maxChannels);
}

MORVANE_ALWAYS_INLINE void MorvaneDsp::smoothStep() noexcept
{
    for (int k = 0; k < slotCount; ++k)
        smoothed[k] = (targets[k] - smoothed[k]) * smoothingCoeff + smoothed[k];
}

template <int L, typename Sample>
MORVANE_ALWAYS_INLINE void MorvaneDsp::processOversampled (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept
{
    const int channels = activeChannels();
    const int decimatorLength = 32 * L + 1;
    const TransformerStep inputTransformer { coupling, fluxScale[0], fluxLeak, inverseSampleRate };
    const TransformerStep outputTransformer { coupling, fluxScale[1], fluxLeak, inverseSampleRate };

    DSP::CircularBuffer::Cursor dry[maxChannels], up[maxChannels], down[maxChannels];
    for (int c = 0; c < channels; ++c)
    {
        dry[c] = dryDelay->cursor (c);
        up[c] = upsamplerHistory->cursor (c);
        down[c] = downsamplerHistory->cursor (c);
    }

    for (int n = 0; n < numSamples; ++n)
    {
        smoothStep();

        double delayed[maxChannels];
        DSP::Double4 over[maxChannels]; // the oversampled values of this sample, by phase

        for (int c = 0; c < channels; ++c)
        {
            // A NaN, an infinity or a sample far beyond any real signal would lodge in the
            // filter states and mute the processed path for seconds or until the next
            // preparation; it enters as silence instead. NaN fails the comparison too.
            double x = (double) inputs[c][n];
            if (! (std::abs (x) <= maxInputMagnitude))
                x = 0.0;
            delayed[c] = dry[c].oldest();
            dry[c].push (x);

            const double y = inputTransformer (x, inputCouplingState[c], inputFlux[c]);
            const int p = up[c].position;
            up[c].push (y * shaperInputGain);
            over[c] = DSP::interpolatePhases (up[c].windowAfterPushAt (p), interpolatorTaps);
        }

        const auto scale = DSP::broadcast4 (1.0 / smoothed[gainDivisor]);
        const auto drive = DSP::broadcast4 (smoothed[driveFactor]);
        for (int c = 0; c < channels; ++c)
            over[c] = DSP::evaluateClampedShaper (shaperCoeffs, shaperMin, shaperMax, over[c] * scale * drive);

        double peak = 0.0;
        for (int c = 0; c < channels; ++c)
        {
            // Tap 0 meets the oldest stored value, so the whole path is exactly 32 samples late.
            const double s = DSP::dotProduct (down[c].windowBeforePush(), decimatorTaps, decimatorLength);
            for (int j = 0; j < L; ++j)
                down[c].push (over[c][j]);

            const double y1 = DSP::biquad::process (bandLimit, bandLimitState[c], s);
            const double y2 = DSP::biquad::process (smoothed + shelfCoefficients, shelfState[c], y1);
            const double y3 = DSP::biquad::process (smoothed + highPassCoefficients, highPassState[c], y2);
            const double m = (y3 - y2) * smoothed[highPassMix] + y2;

            const double y = outputTransformer (m, outputCouplingState[c], outputFlux[c]);
            const double out = (y * outputGain - delayed[c]) * smoothed[powerMix] + delayed[c];
            outputs[c][n] = (Sample) out;
            peak = std::max (peak, std::abs (out));
        }

        meterLevel = std::max (peak, meterDecay * meterLevel);
    }

    for (int c = 0; c < channels; ++c)
    {
        dryDelay->keep (c, dry[c]);
        upsamplerHistory->keep (c, up[c]);
        downsamplerHistory->keep (c, down[c]);
    }
}

template <typename Sample>
void MorvaneDsp::process (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept
{
    if (numSamples < 1)
        return;

    if (activeChannels() < 1)
    {
        for (int n = 0; n < numSamples; ++n)
        {
            smoothStep();
            meterLevel = std::max (0.0, meterDecay * meterLevel);
        }
        return;
    }

    DSP::ScopedFlushDenormals noDenormals;
#if MORVANE_X86_DISPATCH
    if (useAvx2)
    {
        processVectorised (numSamples, inputs, outputs);
        return;
    }
#endif
    switch (oversampling)
    {
        case 4: processOversampled<4> (numSamples, inputs, outputs); break;
        case 2: processOversampled<2> (numSamples, inputs, outputs); break;
        default: processOversampled<1> (numSamples, inputs, outputs); break;
    }
}

#if MORVANE_X86_DISPATCH
template <typename Sample>
MORVANE_TARGET_AVX2 void MorvaneDsp::processVectorised (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept
{
    switch (oversampling)
    {
        case 4: processOversampled<4> (numSamples, inputs, outputs); break;
        case 2: processOversampled<2> (numSamples, inputs, outputs); break;
        default: processOversampled<1> (numSamples, inputs, outputs); break;
    }
}
#endif

void MorvaneDsp::processFloat (int numSamples, const float* const* inputs, float* const* outputs)
{
    process (numSamples, inputs, outputs);
}

void MorvaneDsp::processDouble (int numSamples, const double* const* inputs, double* const* outputs)
{
    process (numSamples, inputs, outputs);
}

//==============================================================================
template <typename Sample>
void MorvaneDsp::processBypassed (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept
{
    const int channels = dryDelay->numChannels;
    for (int n = 0; n < numSamples; ++n)
        for (int c = 0; c < channels; ++c)
        {
            const double x = (double) inputs[c][n];
            const double delayed = dryDelay->oldest (c);
            dryDelay->push (c, x);
            outputs[c][n] = (Sample) delayed;
        }
}

void MorvaneDsp::processBypassedFloat (int numSamples, const float* const* inputs, float* const* outputs)
{
    processBypassed (numSamples, inputs, outputs);
}

void MorvaneDsp::processBypassedDouble (int numSamples, const double* const* inputs, double* const* outputs)
{
    processBypassed (numSamples, inputs, outputs);
}

} // namespace Kestrune
