#pragma once

#include "../../framework/dsp/BaseDsp.h"
#include "../../framework/dsp/CircularBuffer.h"
#include "../../framework/dsp/OversamplingFilters.h"

#include <cstddef>
#include <memory>

namespace Kestrune
{
/** The engine of the preamplifier channel.

    Per sample and channel: the input enters a 32-sample dry delay and the input transformer, is
    upsampled (4x/2x/1x), scaled by gain and drive, waveshaped, decimated so that the whole path is
    exactly 32 samples late, band-limited, shelved (with trim and polarity), high-passed and passed
    through the output transformer; the power switch crossfades it with the delayed dry input.
    Every parameter-driven coefficient glides towards its target with a 50 ms one-pole smoother.

    The frame lives in MorvaneDsp.cpp, the drive stage design in MorvaneDriveStage.cpp and the
    tone stage in MorvaneToneStage.cpp. */
class MorvaneDsp : public BaseDsp
{
public:
    static constexpr int maxChannels = 8;
    static constexpr int latency = 32;
    /** +60 dBFS: input samples beyond it (and NaN and infinities) enter as silence. No real
        signal reaches it, while a single absurd sample would duck the output for seconds. */
    static constexpr double maxInputMagnitude = 1000.0;

    /** The smoothed values, by slot. Coefficient groups use the biquad layout b0, b1, a1, b2, a2. */
    enum Slot
    {
        powerMix = 0,
        gainDivisor = 1,
        driveFactor = 2,
        shelfCoefficients = 3,
        highPassMix = 8,
        highPassCoefficients = 9,
        slotCount = 14
    };

    explicit MorvaneDsp (BaseProcessor* owner);
    ~MorvaneDsp() override;

    void prepareToPlay (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs) override;
    void releaseResources() override {}
    void parameterChanged (int index, float value) override;

    void processFloat (int numSamples, const float* const* inputs, float* const* outputs) override;
    void processDouble (int numSamples, const double* const* inputs, double* const* outputs) override;
    void processBypassedFloat (int numSamples, const float* const* inputs, float* const* outputs) override;
    void processBypassedDouble (int numSamples, const double* const* inputs, double* const* outputs) override;

    double getMeterValue (int index) override;

    /** Resets every parameter-derived target to the parameters' defaults. */
    void setDefaultParameters();

    bool phaseInvert = false;
    float trim = 0.5f;
    float hfGain = 0.5f;
    double inverseSampleRate = 0.0;
    bool powerOn = true;
    size_t numSmoothed = slotCount;
    double smoothingCoeff = 0.0;
    double smoothed[slotCount] = {};
    double targets[slotCount] = {};
    double shaperCoeffs[8] = {};
    double shaperMin = 0.0;
    double shaperMax = 0.0;
    double bandLimit[5] = {};
    double bandLimitState[maxChannels][2] = {};
    double shelfState[maxChannels][2] = {};
    double highPassState[maxChannels][2] = {};
    double shaperInputGain = 0.0;
    double outputGain = 0.0;
    double fluxScale[2] = {};
    double fluxLeak = 0.0;
    double inputFlux[maxChannels] = {};
    double outputFlux[maxChannels] = {};
    double coupling[5] = {};
    double inputCouplingState[maxChannels] = {};
    double outputCouplingState[maxChannels] = {};
    double meterDecay = 0.0;
    double meterLevel = 0.0;
    int32_t oversampling = 1;
    double upsamplerCoeffs[DSP::OversamplingFilters::maxFactor][DSP::OversamplingFilters::phaseTaps] = {};
    double downsamplerCoeffs[DSP::OversamplingFilters::maxDecimatorTaps] = {};
    std::unique_ptr<DSP::CircularBuffer> upsamplerHistory;
    std::unique_ptr<DSP::CircularBuffer> downsamplerHistory;
    std::unique_ptr<DSP::CircularBuffer> dryDelay;

private:
    // Frame
    bool isChangedPreparation (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs) const noexcept;
    void resetAudioState() noexcept;
    int activeChannels() const noexcept;
    void smoothStep() noexcept;
    template <typename Sample>
    void process (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept;
    template <typename Sample>
    void processBypassed (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept;
    template <int L, typename Sample>
    void processOversampled (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept;
    /** The same loops compiled for AVX2 and FMA, chosen at run time on processors that have them. */
    template <typename Sample>
    void processVectorised (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept;

    // Drive stage (MorvaneDriveStage.cpp)
    void designDriveStage (int numChannels);
    void setDriveDefaults() noexcept;
    void setPreGain (float value) noexcept;
    void setPreDrive (float value) noexcept;

    // Tone stage (MorvaneToneStage.cpp)
    void designToneStage();
    void setToneDefaults() noexcept;
    void setHighPass (float value) noexcept;
    void setPhase (float value) noexcept;
    void setTrim (float value) noexcept;
    void setHfGain (float value) noexcept;
    void updateShelf() noexcept;
    void setHPFreq (float value) noexcept;
    void designHighPass (double frequency) noexcept;

    // The filters in the layouts the inner loops read: interpolator taps time-reversed with the
    // phases side by side, decimator taps time-reversed.
    double interpolatorTaps[DSP::OversamplingFilters::phaseTaps][4] = {};
    double decimatorTaps[DSP::OversamplingFilters::maxDecimatorTaps] = {};

public:
    /** Whether the loops run in their AVX2/FMA build; chosen from the processor at construction.
        Clearing it runs the baseline x86-64 build, as on processors without AVX2. */
    bool useAvx2 = false;
};

} // namespace Kestrune
