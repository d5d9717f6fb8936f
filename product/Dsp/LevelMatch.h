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

    The gain is a function of the settings, never of the signal, so it cannot pump. While the
    settings glide it follows them as they stand, not where they are going: the stage glides its
    own copies of them with the glide their stages use (the drive's divisor and factor as the
    drive does) and reads the table for them once a chunk, ramping to it over the chunk. A jump of
    GAIN and CRANK into hard clipping then stays level all the way, where a gain gliding straight
    to the end's correction would let the clipped signal through tens of dB too loud for a
    quarter second.
    Off and at rest, the gain is exactly 1 and the channel sounds to the bit as without the stage. */
class LevelMatch
{
public:
    void prepare (const DSP::StageSetup& setup) noexcept;
    void reset() noexcept;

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

    /** Glided values, by slot: the settings as they stand, and how far Auto Level is on. */
    enum Slot
    {
        gainDivisor,      // as the drive glides it
        driveFactor,      // CRANK, as the drive glides it
        shelfPosition,    // 0..1
        highPassWeight,   // the high-pass switch, 0 out .. 1 in, as the tone stage crossfades it
        highPassPosition, // the "HP Freq" value of the corner
        autoLevelShare,   // 0 off .. 1 on
        numSlots
    };

    /** The gain for settings as they stand (glided values): 1 while Auto Level is wholly off. */
    double gainFor (const double* settings) const noexcept;

    /** A chunk at a time: the gain ramps to the one the settings ask for at the chunk's start, and
        the settings then leap on as the other stages' glides step over the chunk. */
    template <typename Frame, bool gliding>
    class Kernel
    {
    public:
        KESTRUNE_VECTOR_INLINE explicit Kernel (LevelMatch& owner) noexcept : owner (owner), gain (owner.gain)
        {
            if constexpr (gliding)
            {
                end = owner.gainFor (owner.glide.values);
                owner.aimedGain = end;
                increment = (end - gain) * (1.0 / chunkLength);
            }
        }

        KESTRUNE_VECTOR_INLINE ~Kernel()
        {
            if constexpr (gliding)
            {
                owner.glide.leap (owner.remaining[steps]);
                // A whole chunk lands exactly where it aimed; a shorter one (a block's end) where it got.
                owner.gain = steps == chunkLength ? end : gain;
            }
        }

        Kernel (const Kernel&) = delete;
        Kernel& operator= (const Kernel&) = delete;

        KESTRUNE_VECTOR_INLINE Frame operator() (Frame x, int) noexcept
        {
            if constexpr (gliding)
            {
                gain += increment;
                ++steps;
            }
            return x * gain;
        }

    private:
        LevelMatch& owner;
        double gain;
        double end = 0.0, increment = 0.0;
        int steps = 0;
    };

    template <int L, typename Frame, bool gliding, typename Chunk>
    KESTRUNE_VECTOR_INLINE Kernel<Frame, gliding> kernel (Chunk&) noexcept
    {
        return Kernel<Frame, gliding> (*this);
    }

    /** Whether a setting still moves, or the gain has not yet come to where they stand. */
    KESTRUNE_VECTOR_INLINE bool isGliding() const noexcept { return gain != aimedGain || glide.isMoving(); }

    void skip (int numSamples) noexcept;

private:
    DSP::Glide<numSlots> glide;
    double remaining[chunkLength + 1] = {}; // the glide's remainingAfter (n), for every chunk length
    double gain = 1.0;                      // where the gain stands
    double aimedGain = 1.0;                 // where the last chunk aimed it
    double channelOffsetDb = 0.0;           // how much hotter each channel of a programme is than in stereo
};

} // namespace Kestrune
