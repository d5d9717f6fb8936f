#pragma once

#include "framework/dsp/BaseDsp.h"
#include "framework/dsp/ParameterRoutes.h"
#include "framework/dsp/PeakMeter.h"
#include "framework/dsp/StageChain.h"
#include "product/Dsp/DriveStage.h"
#include "product/Dsp/DryDelay.h"
#include "product/Dsp/DryWetBlend.h"
#include "product/Dsp/EngineLimits.h"
#include "product/Dsp/LevelMatch.h"
#include "product/Dsp/QualitySwitch.h"
#include "product/Dsp/ToneStage.h"
#include "product/Dsp/Transformer.h"
#include "product/Processor/MorvaneParameters.h"

namespace Kestrune
{
/** The engine of the preamplifier channel: the chain of its stages.

    The engine prepares the stages, hands each parameter to the stage that reads it (in the
    parameter's own unit), runs the chain a chunk at a time and picks the instruction-set build
    of it. */
class MorvaneDsp : public BaseDsp
{
public:
    /** The most latency any quality has at any rate, in samples. */
    static constexpr int maxLatency = 128;

    /** The channel, in signal order. The drive runs oversampled and decimates; its output is
        exactly the quality's latency late, and the dry delay keeps the dry input as late. */
    using Chain = DSP::StageChain<DryDelay<maxLatency>, // the input, and the dry signal
                                  InputTransformer,
                                  DriveStage, // oversampled gain, drive and waveshaper
                                  DSP::Decimation,
                                  ToneStage, // band limit, HF shelf with trim and polarity, high-pass
                                  OutputTransformer,
                                  LevelMatch,      // AUTO LEVEL: the loudness the settings add taken back
                                  DryWetBlend,     // POWER and MIX: crossfades with the dry signal
                                  QualitySwitch,   // QUALITY: the fade across a change of latency
                                  DSP::PeakMeter>; // the signal lamp
    static_assert (Chain::readsEachParameterOnce<MorvaneParameters::count>(), "every parameter reaches exactly one stage");

    static constexpr int maxChannels = maxEngineChannels;
    /** The latency at Standard quality, the default: what hosts read before a preparation. */
    static constexpr int standardLatency = DriveStage::latency;

    MorvaneDsp();

    void prepareToPlay (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs) override;
    void releaseResources() override {}
    void reset() noexcept override;
    /** A parameter's normalised value (0..1); an index no parameter has changes nothing. */
    void parameterChanged (int index, float value) override;
    /** While the host renders offline, Render Quality may ask for High. */
    void setRendering (bool isRendering) noexcept override;
    void prepareSettings (const float* values, int count) override;

    /** The quality the drive runs at now. */
    Quality quality() const noexcept { return stages.get<DriveStage>().quality(); }

    void processFloat (int numSamples, const float* const* inputs, float* const* outputs) override;
    void processDouble (int numSamples, const double* const* inputs, double* const* outputs) override;
    void processBypassedFloat (int numSamples, const float* const* inputs, float* const* outputs) override;
    void processBypassedDouble (int numSamples, const double* const* inputs, double* const* outputs) override;

    /** The signal lamp's level 0..1 (single precision, 60 dB of range), 0 while the power is off.
        Safe on any thread: it reads what the audio thread last published. */
    double getMeterValue (int index) const override;

    /** The lamp's value for a peak level: -60..0 dBFS onto 0..1, in single precision. */
    static double lampValue (double level) noexcept;

    /** The instruction-set builds of the chain, fastest last. */
    enum class InstructionSet
    {
        baseline, // x86-64 (or the platform's own)
        avx2,     // AVX2 and FMA
        avx512    // AVX-512: the decimator in eight lanes
    };
    /** Runs the chain in this build, or the fastest below it that the processor has. The engine
        starts in the fastest the processor has. */
    void useInstructionSet (InstructionSet set) noexcept;
    InstructionSet instructionSet() const noexcept;

private:
    bool isChangedPreparation (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs) const noexcept;
    /** Runs the drive at this quality, with the dry delay and the reported latency to match. */
    void useQuality (Quality q) noexcept;
    /** A fresh engine takes the quality the settings ask for at once. */
    void takeQualityIfFresh() noexcept;
    void setDefaultParameters();
    int activeChannels() const noexcept;
    template <typename Sample>
    void process (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept;
    template <typename Sample>
    void processRun (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept;
    /** The chain over a block, for the oversampling factor, whether the glides move and the
        frame that holds the block's channels. */
    template <int L, bool eightLanes, bool gliding, typename Frame, typename Sample>
    void processChain (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept;
    template <int L, bool eightLanes, typename Sample>
    void processChannels (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept;
    template <bool eightLanes, typename Sample>
    void processAtFactor (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept;
    /** The same chain compiled for AVX2 and FMA, and for AVX-512, chosen at run time on
        processors that have them. */
    template <typename Sample>
    void processVectorised (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept;
    template <typename Sample>
    void processWide (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept;

    Chain stages;
    DSP::ParameterRoutes<MorvaneParameters::count> routes;
    bool useAvx2 = false;
    bool useAvx512 = false;
};

} // namespace Kestrune
