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

    /** One channel's filter states, held in registers for the length of a block. */
    struct Channel
    {
        double bandLimit[2], shelf[2], highPass[2];
    };

    Channel channel (int c) const noexcept
    {
        return { { bandLimitState[c][0], bandLimitState[c][1] },
                 { shelfState[c][0], shelfState[c][1] },
                 { highPassState[c][0], highPassState[c][1] } };
    }

    void keep (int c, const Channel& ch) noexcept
    {
        for (int k = 0; k < 2; ++k)
        {
            bandLimitState[c][k] = ch.bandLimit[k];
            shelfState[c][k] = ch.shelf[k];
            highPassState[c][k] = ch.highPass[k];
        }
    }

    /** One sample of a channel, with the smoothed coefficients of this sample. */
    double process (Channel& ch, double x, const double* smoothed) const noexcept
    {
        using namespace SmoothingSlots;
        const double y1 = DSP::biquad::process (bandLimit, ch.bandLimit, x);
        const double y2 = DSP::biquad::process (smoothed + shelfCoefficients, ch.shelf, y1);
        const double y3 = DSP::biquad::process (smoothed + highPassCoefficients, ch.highPass, y2);
        return (y3 - y2) * smoothed[highPassMix] + y2;
    }

    bool phaseInvert = false;
    float trim = 0.5f;
    float hfGain = 0.5f;
    double bandLimit[DSP::biquad::numCoefficients] = {};
    double bandLimitState[maxChannels][2] = {};
    double shelfState[maxChannels][2] = {};
    double highPassState[maxChannels][2] = {};

private:
    void updateShelf() noexcept;
    void designHighPass (double frequency) noexcept;

    double* targets;
    double sampleRate = 0.0;
};

} // namespace Kestrune
