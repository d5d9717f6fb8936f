/*
 * Runs the channel's stage chain for a host. Preparation sets the rate and channel count,
 * parameter changes go through the routes to the stages, and each block is processed in runs split
 * where a quality change's fade falls silent, with the quality switched at that point. The drive's
 * latency for the chosen quality, capped at maxLatency, is what both the dry delay and the
 * reported latency take, so the dry and processed paths line up. Processing dispatches to an
 * AVX-512, AVX2 or baseline path chosen from the CPU, and host bypass runs only the dry delay.
 */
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
    latencySamples = standardLatency;
    // The dry delay starts at maxLatency of its own, so it is brought to the same standard latency
    // reported here.
    stages.get<DryDelay<maxLatency>>().setLatency (standardLatency);
    // Asks for the widest set; useInstructionSet lowers it to what the CPU offers.
    useInstructionSet (InstructionSet::avx512);
    stages.addRoutes (routes);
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
    // An unchanged preparation skips the redesign and keeps the current settings; only the reset
    // below runs.
    if (isChangedPreparation (newSampleRate, newBlockSize, newNumInputs, newNumOutputs))
    {
        blockSize = newBlockSize;
        sampleRate = newSampleRate;
        numInputs = newNumInputs;
        numOutputs = newNumOutputs;
        // Stages are prepared for the channels present on both sides. designRate turns a NaN, zero
        // or infinite rate into a usable one, while sampleRate keeps the host's value for the next
        // comparison.
        stages.prepare ({ designRate (newSampleRate), std::min (newNumInputs, newNumOutputs) });
        useQuality (quality()); // each quality's latency follows the rate
        // A fresh preparation puts every parameter back to its default, which can also take a
        // quality at once through takeQualityIfFresh.
        setDefaultParameters();
    }

    reset();
}

void MorvaneDsp::reset() noexcept
{
    stages.reset();
}

void MorvaneDsp::parameterChanged (int index, float value)
{
    if (index >= 0 && index < MorvaneParameters::count)
    {
        // The host's value is turned into the unit its stage takes before the route calls that
        // stage's setter.
        routes.set (index, MorvaneParameters::stageValue (MorvaneParameters::rows[index], value));
        takeQualityIfFresh();
    }
}

void MorvaneDsp::prepareSettings (const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        parameterChanged (i, values[i]); // a fresh engine takes the quality they ask for at once
}

void MorvaneDsp::setRendering (bool isRendering) noexcept
{
    stages.get<QualitySwitch>().setRendering (isRendering);
}

void MorvaneDsp::takeQualityIfFresh() noexcept
{
    // When prepareForBlock reports false for the current quality, the wanted one is applied here
    // at once instead of at a silent point during processing.
    if (! stages.get<QualitySwitch>().prepareForBlock (quality()))
        useQuality (stages.get<QualitySwitch>().wanted());
}

void MorvaneDsp::useQuality (Quality q) noexcept
{
    auto& drive = stages.get<DriveStage>();
    drive.useQuality (q);
    // The cap keeps the dry delay within the buffer it allocated; the delay and the reported
    // latency both take the capped value.
    const int samples = std::min (drive.latencyOf (q), maxLatency);
    stages.get<DryDelay<maxLatency>>().setLatency (samples);
    latencySamples = samples;
}

void MorvaneDsp::setDefaultParameters()
{
    for (const auto& row : MorvaneParameters::rows)
        parameterChanged (row.index, row.defaultValue);
}

double MorvaneDsp::getMeterValue (int index) const
{
    // Only meter 0 exists, and with the power off it reads 0.
    if (index != 0 || ! stages.get<DryWetBlend>().isOn())
        return 0.0;
    return lampValue (stages.get<DSP::PeakMeter>().reading());
}

double MorvaneDsp::lampValue (double level) noexcept
{
    constexpr double floorLevel = 2.220446049250313e-16; // keeps the logarithm finite
    constexpr double rangeDb = 60.0;
    // -60 dBFS maps to 0 and 0 dBFS to 1. A peak of 0.1 gives (-20 + 60) / 60 ≈ 0.667, while a
    // zero peak stops at the floor, about -4.22. The float cast rounds the result to single
    // precision.
    return (double) (float) ((20.0 * std::log10 (std::max (level, floorLevel)) + rangeDb) / rangeDb);
}

void MorvaneDsp::useInstructionSet (InstructionSet set) noexcept
{
    useAvx2 = set != InstructionSet::baseline && DSP::cpuHasAvx2Fma();
    // AVX-512 is used only together with AVX2 and FMA, so a set the CPU lacks falls back one
    // level.
    useAvx512 = set == InstructionSet::avx512 && useAvx2 && DSP::cpuHasAvx512();
}

MorvaneDsp::InstructionSet MorvaneDsp::instructionSet() const noexcept
{
    return useAvx512 ? InstructionSet::avx512 : useAvx2 ? InstructionSet::avx2 : InstructionSet::baseline;
}

//==============================================================================
int MorvaneDsp::activeChannels() const noexcept
{
    // maxChannels bounds the fixed pointer arrays that process fills.
    return std::min (std::min (numInputs, numOutputs), (int32_t) maxChannels);
}

template <typename Sample>
void MorvaneDsp::process (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept
{
    if (numSamples < 1)
        return;

    auto& switcher = stages.get<QualitySwitch>();
    if (activeChannels() < 1)
    {
        // Without channels time still passes: the glides move on, the lamp fades; a change of
        // quality has nothing to fade.
        if (switcher.wanted() != quality())
            useQuality (switcher.wanted());
        stages.skip (numSamples);
    }
    else
    {
        if (! switcher.prepareForBlock (quality()))
            useQuality (switcher.wanted());
        // A change of quality splits the block where its fade out falls silent.
        const Sample* in[maxChannels] = {};
        Sample* out[maxChannels] = {};
        for (int done = 0; done < numSamples;)
        {
            // The pointers are offset by done, so each run sees only its own slice of the block.
            const int n = switcher.samplesBeforeSilence (numSamples - done);
            for (int c = 0; c < activeChannels(); ++c)
            {
                in[c] = inputs[c] + done;
                out[c] = outputs[c] + done;
            }
            if (n > 0)
                processRun (n, in, out);
            done += n;
            if (switcher.isSilent())
            {
                useQuality (switcher.wanted());
                // The new path starts clear: silent until its filters have filled, so its first
                // samples' edge is not heard.
                switcher.changed (2 * latency());
            }
        }
        switcher.heard();
    }
    // The meter is published in both branches, so the lamp moves even in blocks without channels.
    stages.get<DSP::PeakMeter>().publish();
}

template <typename Sample>
void MorvaneDsp::processRun (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept
{
    // Denormals are flushed only for the span of this run.
    DSP::ScopedFlushDenormals noDenormals;
#if KESTRUNE_X86_DISPATCH
    if (useAvx512)
        processWide (numSamples, inputs, outputs);
    else if (useAvx2)
        processVectorised (numSamples, inputs, outputs);
    else
#endif
        processAtFactor<false> (numSamples, inputs, outputs);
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
    // Bypass runs only the dry delay, over the channel count the delay was prepared with.
    stages.get<DryDelay<maxLatency>>().processBypassed (numSamples, inputs, outputs);
}

void MorvaneDsp::processBypassedDouble (int numSamples, const double* const* inputs, double* const* outputs)
{
    stages.get<DryDelay<maxLatency>>().processBypassed (numSamples, inputs, outputs);
}

} // namespace Kestrune
