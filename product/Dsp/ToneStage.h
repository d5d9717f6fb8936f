#pragma once

#include "framework/dsp/Biquad.h"
#include "product/Dsp/EngineLimits.h"
#include "product/Dsp/SmoothingSlots.h"

namespace Kestrune
{
/** The channel's tone: a band limit (the coupling high-pass and a 39.5 kHz low-pass in one
    biquad), the passive HF shelf, which also carries the output trim and the polarity, and the
    switchable high-pass (40..320 Hz), crossfaded in and out by its switch.

    The stage writes the smoothing targets of the shelf, the high-pass and its mix; the frame's
    loop calls process for every sample and channel. */
class ToneStage
{
public:
    static constexpr int maxChannels = maxEngineChannels;

    /** `targets`: the frame's smoothing targets, indexed by SmoothingSlots. */
    explicit ToneStage (double* targets) noexcept : targets (targets) {}

    /** Designs the band limit around the transformers' coupling high-pass (b0, b1, a1). */
    void prepare (double newSampleRate, const double* coupling) noexcept;
    void reset() noexcept;

    void setDefaults() noexcept;
    void setHighPass (float value) noexcept;
    void setPhase (float value) noexcept;
    void setTrim (float value) noexcept;
    void setHfGain (float value) noexcept;
    void setHpFreq (float value) noexcept;

    /** The filter states of one channel, or of channels side by side (`Frame` DSP::Double2),
        held in registers for the length of a block. */
    template <typename Frame>
    struct State
    {
        Frame bandLimit[2], shelf[2], highPass[2];
    };

    /** The states of the channels from `first` on, as many as a frame has lanes. */
    template <typename Frame>
    KESTRUNE_VECTOR_INLINE State<Frame> state (int first) const noexcept
    {
        State<Frame> s;
        for (int k = 0; k < 2; ++k)
        {
            s.bandLimit[k] = DSP::loadFrame<Frame> (bandLimitState[k] + first);
            s.shelf[k] = DSP::loadFrame<Frame> (shelfState[k] + first);
            s.highPass[k] = DSP::loadFrame<Frame> (highPassState[k] + first);
        }
        return s;
    }

    template <typename Frame>
    KESTRUNE_VECTOR_INLINE void keep (int first, const State<Frame>& s) noexcept
    {
        for (int k = 0; k < 2; ++k)
        {
            DSP::storeFrame (bandLimitState[k] + first, s.bandLimit[k]);
            DSP::storeFrame (shelfState[k] + first, s.shelf[k]);
            DSP::storeFrame (highPassState[k] + first, s.highPass[k]);
        }
    }

    /** One sample of the channels in `x`, with the smoothed coefficients of this sample. */
    template <typename Frame>
    KESTRUNE_VECTOR_INLINE Frame process (State<Frame>& s, Frame x, const double* smoothed) const noexcept
    {
        using namespace SmoothingSlots;
        const Frame y1 = DSP::biquad::process (bandLimit, s.bandLimit, x);
        const Frame y2 = DSP::biquad::process (smoothed + shelfCoefficients, s.shelf, y1);
        const Frame y3 = DSP::biquad::process (smoothed + highPassCoefficients, s.highPass, y2);
        return (y3 - y2) * smoothed[highPassMix] + y2;
    }

    bool phaseInvert = false;
    float trim = 0.5f;
    float hfGain = 0.5f;
    double bandLimit[DSP::biquad::numCoefficients] = {};
    // Filter states by state index, then channel: neighbouring channels lie side by side.
    double bandLimitState[2][maxChannels] = {};
    double shelfState[2][maxChannels] = {};
    double highPassState[2][maxChannels] = {};

private:
    void updateShelf() noexcept;
    void designHighPass (double frequency) noexcept;

    double* targets;
    double sampleRate = 0.0;
};

} // namespace Kestrune
