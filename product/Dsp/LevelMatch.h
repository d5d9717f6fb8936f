#pragma once

#include "framework/dsp/Glide.h"
#include "framework/dsp/ParameterRoutes.h"
#include "framework/dsp/Stage.h"
#include "product/Dsp/EngineLimits.h"
#include "product/Processor/MorvaneParameters.h"

namespace Kestrune
{
/** AUTO LEVEL: a gain after the output transformer that takes back the loudness GAIN, CRANK, the
    shelf and the high-pass add to a programme at the reference loudness (LoudnessTable), so that
    turning them changes the colour and not the level. TRIM is not taken back: it still adds its
    own gain on top.

    The gain is a function of the settings, never of the signal, so it cannot pump; it glides as
    the settings do, the same glide as the drive's, so that a GAIN move and its correction arrive
    together. Off, the gain is exactly 1 and the channel sounds to the bit as without the stage. */
class LevelMatch
{
public:
    void prepare (const DSP::StageSetup& setup) noexcept;
    void reset() noexcept { glide.snap(); }

    void setAutoLevel (double value) noexcept;
    // The settings it follows, in the units their own stages take.
    void setPreGain (double gainDb) noexcept;
    void setPreDrive (double factor) noexcept;
    void setHfGain (double position) noexcept;
    void setHighPass (double value) noexcept;
    void setHpFreq (double frequency) noexcept;

    static constexpr DSP::ParameterRoute<LevelMatch> parameters[] = {
        { MorvaneParameters::autoLevel, &LevelMatch::setAutoLevel },
    };
    static constexpr DSP::ParameterRoute<LevelMatch> follows[] = {
        { MorvaneParameters::preGain, &LevelMatch::setPreGain }, { MorvaneParameters::preDrive, &LevelMatch::setPreDrive },
        { MorvaneParameters::hfGain, &LevelMatch::setHfGain },   { MorvaneParameters::highPass, &LevelMatch::setHighPass },
        { MorvaneParameters::hpFreq, &LevelMatch::setHpFreq },
    };

    /** The gain the settings ask for, in dB, while Auto Level is on (0 dB while it is off). */
    double targetGainDb() const noexcept { return on ? compensationDb : 0.0; }

    template <typename Frame, bool gliding>
    class Kernel
    {
    public:
        KESTRUNE_VECTOR_INLINE explicit Kernel (LevelMatch& owner) noexcept : owner (owner), glide (owner.glide.local()) {}
        KESTRUNE_VECTOR_INLINE ~Kernel() { owner.glide.keep (glide); }

        Kernel (const Kernel&) = delete;
        Kernel& operator= (const Kernel&) = delete;

        KESTRUNE_VECTOR_INLINE Frame operator() (Frame x, int) noexcept
        {
            if constexpr (gliding)
                glide.step();
            return x * glide.values[0];
        }

    private:
        LevelMatch& owner;
        DSP::Glide<1>::Local glide;
    };

    template <int L, typename Frame, bool gliding, typename Chunk>
    KESTRUNE_VECTOR_INLINE Kernel<Frame, gliding> kernel (Chunk&) noexcept
    {
        return Kernel<Frame, gliding> (*this);
    }

    KESTRUNE_VECTOR_INLINE bool isGliding() const noexcept { return glide.isMoving(); }
    void skip (int numSamples) noexcept { glide.advance (numSamples); }

private:
    void update() noexcept;

    DSP::Glide<1> glide;
    bool on = false;
    double compensationDb = 0.0;
    double driveGainDb = 0.0; // GAIN relative to 48 dB
    double driveFactorDb = 0.0;
    double shelfPosition = 0.5;
    bool highPassOn = false;
    double highPassPosition = 0.0; // the "HP Freq" value of the corner
    double channelOffsetDb = 0.0;  // how much hotter each channel of a programme is than in stereo
};

} // namespace Kestrune
