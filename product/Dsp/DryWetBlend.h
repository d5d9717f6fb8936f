#pragma once

#include "framework/dsp/Glide.h"
#include "framework/dsp/ParameterRoutes.h"
#include "framework/dsp/Stage.h"
#include "product/Dsp/EngineLimits.h"
#include "product/Processor/MorvaneParameters.h"

#include <atomic>

namespace Kestrune
{
/** The channel's last word on the dry signal: the power switch and the MIX blend, one crossfade
    between the processed signal and the delayed dry input the chunk carries. The wet share is
    the power's (1 on, 0 off) times the mix's (0..1); both glide, so neither clicks.

    The dry signal is the input as it came, only delayed: the power and the polarity act on the
    processed path alone. At full mix the share is exactly the power's, so the output is the
    channel's own to the bit. */
class DryWetBlend
{
public:
    /** Glided values, by slot: the shares of the processed signal, 1 all of it, 0 none. */
    enum Slot
    {
        power,
        mix,
        numSlots
    };

    void prepare (const DSP::StageSetup& setup) noexcept { glide.prepare (setup.sampleRate, parameterGlideSeconds); }
    void reset() noexcept { glide.snap(); }

    void setPower (double value) noexcept
    {
        const bool on = value > 0.5;
        powerOn = on;
        glide.targets[power] = on ? 1.0 : 0.0;
    }

    /** The wet share, 0..1; out of range is held to it. */
    void setMix (double share) noexcept { glide.targets[mix] = share > 0.0 ? (share < 1.0 ? share : 1.0) : 0.0; }

    /** The parameters the stage reads. */
    static constexpr DSP::ParameterRoute<DryWetBlend> parameters[] = {
        { MorvaneParameters::power, &DryWetBlend::setPower },
        { MorvaneParameters::mix, &DryWetBlend::setMix },
    };

    /** Whether the power is on; safe on any thread (the lamp reads it on the message thread). */
    bool isOn() const noexcept { return powerOn; }

    /** The crossfade sample by sample: the processed frame against the dry frame of the same
        index. */
    template <typename Frame, bool gliding>
    class Kernel
    {
    public:
        KESTRUNE_VECTOR_INLINE Kernel (DryWetBlend& owner, const Frame* dry) noexcept
            : owner (owner), glide (owner.glide.local()), dry (dry)
        {}

        KESTRUNE_VECTOR_INLINE ~Kernel() { owner.glide.keep (glide); }

        Kernel (const Kernel&) = delete;
        Kernel& operator= (const Kernel&) = delete;

        KESTRUNE_VECTOR_INLINE Frame operator() (Frame x, int i) noexcept
        {
            if constexpr (gliding)
                glide.step();
            return (x - dry[i]) * (glide.values[power] * glide.values[mix]) + dry[i];
        }

    private:
        DryWetBlend& owner;
        DSP::Glide<numSlots>::Local glide;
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
    DSP::Glide<numSlots> glide;
    std::atomic<bool> powerOn { true };
};

} // namespace Kestrune
