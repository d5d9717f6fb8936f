#pragma once

#include "framework/dsp/BaseDsp.h"
#include "framework/dsp/CircularBuffer.h"
#include "framework/dsp/PeakMeter.h"
#include "product/Dsp/DriveStage.h"
#include "product/Dsp/EngineLimits.h"
#include "product/Dsp/SmoothingSlots.h"
#include "product/Dsp/ToneStage.h"
#include "product/Dsp/Transformers.h"

#include <atomic>
#include <memory>

namespace Kestrune
{
/** The engine of the preamplifier channel: the frame around its stages.

    Per sample and channel: the input enters a 32-sample dry delay and the input transformer,
    the drive stage (oversampled gain, drive and waveshaper, exactly 32 samples late), the tone
    stage and the output transformer; the power switch crossfades the result with the delayed dry
    input. The frame prepares the stages, steps the smoothed values they read, delays the dry
    signal, crossfades, meters and picks the instruction-set build of its loops. */
class MorvaneDsp : public BaseDsp
{
public:
    static constexpr int maxChannels = maxEngineChannels;
    static constexpr int latency = 32;
    /** +60 dBFS: input samples beyond it (and NaN and infinities) enter as silence. No real
        signal reaches it, while a single absurd sample would duck the output for seconds. */
    static constexpr double maxInputMagnitude = 1000.0;

    MorvaneDsp();
    ~MorvaneDsp() override;

    void prepareToPlay (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs) override;
    void releaseResources() override {}
    void reset() noexcept override;
    void parameterChanged (int index, float value) override;

    void processFloat (int numSamples, const float* const* inputs, float* const* outputs) override;
    void processDouble (int numSamples, const double* const* inputs, double* const* outputs) override;
    void processBypassedFloat (int numSamples, const float* const* inputs, float* const* outputs) override;
    void processBypassedDouble (int numSamples, const double* const* inputs, double* const* outputs) override;

    /** The signal lamp's level 0..1 (single precision, 60 dB of range), 0 while the power is off.
        Safe on any thread: it reads what the audio thread last published. */
    double getMeterValue (int index) override;

    /** Resets every parameter-derived target to the parameters' defaults. */
    void setDefaultParameters();

    // Smoothing: every target glides to its value with a 50 ms one-pole, all slots together.
    double smoothingCoeff = 0.0;
    double smoothed[SmoothingSlots::count] = {};
    double targets[SmoothingSlots::count] = {};

    Transformers transformers;
    DriveStage drive { targets };
    ToneStage tone { targets };
    DSP::PeakMeter meter;
    std::unique_ptr<DSP::CircularBuffer> dryDelay;
    std::atomic<bool> powerOn { true }; // also read by the meter on the message thread

    /** Whether the loops run in their AVX2/FMA build; chosen from the processor at construction.
        Clearing it runs the baseline x86-64 build, as on processors without AVX2. */
    bool useAvx2 = false;
    /** Whether the loops run in their AVX-512 build (the decimator in eight lanes), on
        processors that have it; it needs useAvx2 too. */
    bool useAvx512 = false;

private:
    bool isChangedPreparation (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs) const noexcept;
    int activeChannels() const noexcept;
    void smoothStep() noexcept;
    /** One step of the glide for the slots first..end - 1. */
    static void glide (double* values, const double* targets, double coeff, int first, int end) noexcept;
    static bool isGliding (const double* values, const double* targets, double coeff) noexcept;
    static double guarded (double x) noexcept;
    template <typename Sample>
    void process (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept;
    template <typename Sample>
    void processBypassed (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept;
    /** The loop for the oversampling factor the rate gave. */
    template <bool eightLanes, typename Sample>
    void processAtFactor (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept;
    /** The loop for the factor and the channel count (0: any count); `gliding`: whether the
        smoothed values still move. */
    template <int L, int C, bool gliding, bool eightLanes, typename Sample>
    void processOversampled (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept;
    template <int L, bool eightLanes, typename Sample>
    void processChannels (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept;
    /** The same loops compiled for AVX2 and FMA, chosen at run time on processors that have them. */
    template <typename Sample>
    void processVectorised (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept;
    /** And for AVX-512, where the decimator sums in eight lanes. */
    template <typename Sample>
    void processWide (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept;
};

} // namespace Kestrune
