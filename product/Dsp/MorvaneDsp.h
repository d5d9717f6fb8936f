#pragma once

#include "framework/dsp/BaseDsp.h"
#include "framework/dsp/ParameterRoutes.h"
#include "framework/dsp/PeakMeter.h"
#include "product/Dsp/DriveStage.h"
#include "product/Dsp/DryDelay.h"
#include "product/Dsp/EngineLimits.h"
#include "product/Dsp/PowerSwitch.h"
#include "product/Dsp/ToneStage.h"
#include "product/Dsp/Transformer.h"
#include "product/Processor/MorvaneParameters.h"

namespace Kestrune
{
/** The engine of the preamplifier channel: the chain of its stages.

    The input enters a dry delay and the input transformer, the drive stage (oversampled gain,
    drive and waveshaper, exactly `latency` samples late), the tone stage and the output
    transformer; the power switch crossfades the result with the delayed dry input, and the
    signal lamp's meter follows it. Each stage owns its state and its loop; the engine prepares
    them, hands each parameter to the stage that reads it, runs the chain a chunk at a time and
    picks the instruction-set build of it. */
class MorvaneDsp : public BaseDsp
{
public:
    static constexpr int maxChannels = maxEngineChannels;
    static constexpr int latency = DriveStage::latency;

    MorvaneDsp();

    void prepareToPlay (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs) override;
    void releaseResources() override {}
    void reset() noexcept override;
    void parameterChanged (int index, float value) override { routes.set (index, value); }

    void processFloat (int numSamples, const float* const* inputs, float* const* outputs) override;
    void processDouble (int numSamples, const double* const* inputs, double* const* outputs) override;
    void processBypassedFloat (int numSamples, const float* const* inputs, float* const* outputs) override;
    void processBypassedDouble (int numSamples, const double* const* inputs, double* const* outputs) override;

    /** The signal lamp's level 0..1 (single precision, 60 dB of range), 0 while the power is off.
        Safe on any thread: it reads what the audio thread last published. */
    double getMeterValue (int index) override;

    /** Resets every stage's settings to the parameters' defaults. */
    void setDefaultParameters();

    DryDelay dryDelay { latency };
    Transformer inputTransformer { Transformer::inputSaturation };
    DriveStage drive;
    ToneStage tone;
    Transformer outputTransformer { Transformer::outputSaturation };
    PowerSwitch power;
    DSP::PeakMeter meter;
    DSP::ParameterRoutes<MorvaneParameters::count> routes;

    /** Whether the chain runs in its AVX2/FMA build; chosen from the processor at construction.
        Clearing it runs the baseline x86-64 build, as on processors without AVX2. */
    bool useAvx2 = false;
    /** Whether the chain runs in its AVX-512 build (the decimator in eight lanes), on processors
        that have it; it needs useAvx2 too. */
    bool useAvx512 = false;

private:
    bool isChangedPreparation (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs) const noexcept;
    int activeChannels() const noexcept;
    template <typename Sample>
    void process (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept;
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
};

} // namespace Kestrune
