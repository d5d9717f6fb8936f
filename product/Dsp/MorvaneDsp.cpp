#include "product/Dsp/MorvaneDsp.h"

#include "framework/dsp/CpuDispatch.h"
#include "framework/dsp/FusedLoop.h"
#include "framework/dsp/ScopedFlushDenormals.h"

#include <algorithm>
#include <cmath>

namespace Kestrune
{
MorvaneDsp::MorvaneDsp()
{
    latencySamples = latency;
    useAvx2 = DSP::cpuHasAvx2Fma();
    useAvx512 = DSP::cpuHasAvx512();
    routes.add (power);
    routes.add (drive);
    routes.add (tone);
    setDefaultParameters();
}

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
        const int channels = std::min (newNumInputs, newNumOutputs);

        dryDelay.prepare (channels);
        inputTransformer.prepare (newSampleRate);
        drive.prepare (newSampleRate, channels);
        tone.prepare (newSampleRate, inputTransformer.coupling);
        outputTransformer.prepare (newSampleRate);
        power.prepare (newSampleRate);
        meter.prepare (newSampleRate);
        setDefaultParameters();
    }

    reset();
}

void MorvaneDsp::reset() noexcept
{
    dryDelay.reset();
    inputTransformer.reset();
    drive.reset();
    tone.reset();
    outputTransformer.reset();
    power.reset();
    meter.reset();
}

void MorvaneDsp::setDefaultParameters()
{
    power.setDefaults();
    drive.setDefaults();
    tone.setDefaults();
}

double MorvaneDsp::getMeterValue (int index)
{
    if (index != 0 || ! power.powerOn)
        return 0.0;
    constexpr double floorLevel = 2.220446049250313e-16; // keeps the logarithm finite
    constexpr double rangeDb = 60.0;
    const double level = std::max (meter.reading(), floorLevel);
    return (double) (float) ((20.0 * std::log10 (level) + rangeDb) / rangeDb);
}

//==============================================================================
int MorvaneDsp::activeChannels() const noexcept
{
    return std::min (std::min (numInputs, numOutputs), (int32_t) maxChannels);
}

template <int L, bool eightLanes, bool gliding, typename Frame, typename Sample>
KESTRUNE_VECTOR_INLINE void MorvaneDsp::processChain (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept
{
    // The stages that go sample by sample run fused on either side of the decimation, which
    // goes a chunk at a time, so that the transformers' and filters' recursions (each waiting on
    // its own previous sample) run beside each other and beside the oversampler's multiplies.
    // Measured on one core: a loop a stage ran 0.8 times as fast at 48 kHz and half as fast at
    // 192 kHz; at 1x, where the drive goes sample by sample too, one loop for the whole chain
    // runs 1.3 times as fast as two.
    Frame signal[chunkLength], dry[chunkLength];
    const auto output = [outputs] (int start) {
        return [outputs, start] (Frame y, int i) KESTRUNE_VECTOR_INLINE_LAMBDA {
            for (int j = 0; j < DSP::lanesOf<Frame>; ++j)
                outputs[j][start + i] = (Sample) DSP::lane (y, j);
            return y;
        };
    };
    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const int length = std::min (chunkLength, numSamples - start);
        if constexpr (L == 1)
        {
            DSP::runFused (signal, length, dryDelay.reader (inputs, start, dry), inputTransformer.kernel<Frame>(),
                           drive.upsampler<L, Frame, gliding>(), tone.kernel<Frame, gliding>(), outputTransformer.kernel<Frame>(),
                           power.kernel<Frame, gliding> (dry, drive.outputGain), meter.kernel<Frame>(), output (start));
        }
        else
        {
            DSP::runFused (signal, length, dryDelay.reader (inputs, start, dry), inputTransformer.kernel<Frame>(),
                           drive.upsampler<L, Frame, gliding>());
            drive.decimate<L, eightLanes> (signal, length);
            DSP::runFused (signal, length, tone.kernel<Frame, gliding>(), outputTransformer.kernel<Frame>(),
                           power.kernel<Frame, gliding> (dry, drive.outputGain), meter.kernel<Frame>(), output (start));
        }
    }
}

template <int L, bool eightLanes, typename Sample>
KESTRUNE_VECTOR_INLINE void MorvaneDsp::processChannels (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept
{
    // Stereo runs its two channels side by side in the lanes of a vector, so that each step of
    // the recursive filters serves both. Blocks that start with every glide at rest run without
    // the glides' steps.
    const bool gliding = drive.isGliding() || tone.isGliding() || power.isGliding();
    if (activeChannels() == 2)
        gliding ? processChain<L, eightLanes, true, DSP::Double2> (numSamples, inputs, outputs)
                : processChain<L, eightLanes, false, DSP::Double2> (numSamples, inputs, outputs);
    else
        gliding ? processChain<L, eightLanes, true, double> (numSamples, inputs, outputs)
                : processChain<L, eightLanes, false, double> (numSamples, inputs, outputs);
}

template <bool eightLanes, typename Sample>
KESTRUNE_VECTOR_INLINE void MorvaneDsp::processAtFactor (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept
{
    switch (drive.factor())
    {
        case 4: processChannels<4, eightLanes> (numSamples, inputs, outputs); break;
        case 2: processChannels<2, eightLanes> (numSamples, inputs, outputs); break;
        default: processChannels<1, eightLanes> (numSamples, inputs, outputs); break;
    }
}

template <typename Sample>
void MorvaneDsp::process (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept
{
    if (numSamples < 1)
        return;

    if (activeChannels() < 1)
    {
        // Without channels time still passes: the glides move on and the lamp fades.
        drive.skip (numSamples);
        tone.skip (numSamples);
        power.skip (numSamples);
        for (int n = 0; n < numSamples; ++n)
            meter.track (0.0);
        meter.publish();
        return;
    }

    DSP::ScopedFlushDenormals noDenormals;
#if KESTRUNE_X86_DISPATCH
    if (useAvx2 && useAvx512)
        processWide (numSamples, inputs, outputs);
    else if (useAvx2)
        processVectorised (numSamples, inputs, outputs);
    else
#endif
        processAtFactor<false> (numSamples, inputs, outputs);
    meter.publish();
}

#if KESTRUNE_X86_DISPATCH
template <typename Sample>
KESTRUNE_TARGET_AVX2 void MorvaneDsp::processVectorised (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept
{
    processAtFactor<false> (numSamples, inputs, outputs);
}

template <typename Sample>
KESTRUNE_TARGET_AVX512 void MorvaneDsp::processWide (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept
{
    processAtFactor<true> (numSamples, inputs, outputs);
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

void MorvaneDsp::processBypassedFloat (int numSamples, const float* const* inputs, float* const* outputs)
{
    dryDelay.processBypassed (numSamples, inputs, outputs);
}

void MorvaneDsp::processBypassedDouble (int numSamples, const double* const* inputs, double* const* outputs)
{
    dryDelay.processBypassed (numSamples, inputs, outputs);
}

} // namespace Kestrune
