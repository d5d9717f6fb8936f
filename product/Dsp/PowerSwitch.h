#pragma once

#include "framework/dsp/Glide.h"
#include "framework/dsp/ParameterRoutes.h"
#include "framework/dsp/Stage.h"
#include "product/Dsp/EngineLimits.h"
#include "product/Processor/MorvaneParameters.h"

#include <atomic>

namespace Kestrune
{
/** The power switch: crossfades the processed signal with the delayed dry input the chunk
    carries, gliding between the two, so that switching never clicks. */
class PowerSwitch
{
public:
    void prepare (const DSP::StageSetup& setup) noexcept { glide.prepare (setup.sampleRate, parameterGlideSeconds); }
    void reset() noexcept { glide.snap(); }

    void setPower (double value) noexcept
    {
        const bool on = value > 0.5;
        powerOn = on;
        glide.targets[0] = on ? 1.0 : 0.0;
    }

    /** The parameters the stage reads. */
    static constexpr DSP::ParameterRoute<PowerSwitch> parameters[] = {
        { MorvaneParameters::power, &PowerSwitch::setPower },
    };

    /** Whether the power is on; safe on any thread (the lamp reads it on the message thread). */
    bool isOn() const noexcept { return powerOn; }

    /** The crossfade sample by sample: the processed frame against the dry frame of the same
        index. */
    template <typename Frame, bool gliding>
    class Kernel
    {
    public:
        KESTRUNE_VECTOR_INLINE Kernel (PowerSwitch& owner, const Frame* dry) noexcept
            : owner (owner), glide (owner.glide.local()), dry (dry)
        {}

        KESTRUNE_VECTOR_INLINE ~Kernel() { owner.glide.keep (glide); }

        Kernel (const Kernel&) = delete;
        Kernel& operator= (const Kernel&) = delete;

        KESTRUNE_VECTOR_INLINE Frame operator() (Frame x, int i) noexcept
        {
            if constexpr (gliding)
                glide.step();
            return (x - dry[i]) * glide.values[0] + dry[i];
        }

    private:
        PowerSwitch& owner;
        DSP::Glide<1>::Local glide;
        const Frame* dry;
    };

    template <int L, typename Frame, bool gliding, typename Chunk>
    KESTRUNE_VECTOR_INLINE Kernel<Frame, gliding> kernel (Chunk& chunk) noexcept
    {
        return Kernel<Frame, gliding> (*this, chunk.dry);
    }

    KESTRUNE_VECTOR_INLINE bool isGliding() const noexcept { return glide.isMoving(); }

    /** Moves the glide on as this many samples would, for blocks without channels. */
    void skip (int numSamples) noexcept { glide.advance (numSamples); }

private:
    /** The crossfade: 1 processed, 0 dry. */
    DSP::Glide<1> glide;
    std::atomic<bool> powerOn { true };
};

} // namespace Kestrune
