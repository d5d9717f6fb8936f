#include "product/Dsp/MorvaneDsp.h"
#include "product/Dsp/MorvaneDspChain.h"

#include "framework/dsp/CpuDispatch.h"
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

        const double rate = designRate (newSampleRate);
        dryDelay.prepare (channels);
        inputTransformer.prepare (rate);
        drive.prepare (rate, channels);
        tone.prepare (rate, inputTransformer.coupling);
        outputTransformer.prepare (rate);
        power.prepare (rate);
        meter.prepare (rate);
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
