#pragma once

#include "framework/dsp/Glide.h"
#include "framework/dsp/ParameterRoutes.h"
#include "product/Dsp/EngineLimits.h"
#include "product/Processor/MorvaneParameters.h"

#include <atomic>

namespace Kestrune
{
/** The power switch: crossfades the processed signal with the delayed dry input, gliding
    between the two, so that switching never clicks. */
class PowerSwitch
{
public:
    void prepare (double sampleRate) noexcept { glide.prepare (sampleRate, parameterGlideSeconds); }
    void reset() noexcept { glide.snap(); }

    void setDefaults() noexcept { setPower (1.0f); }

    void setPower (float value) noexcept
    {
        const bool on = value > 0.5f;
        powerOn = on;
        glide.targets[0] = on ? 1.0 : 0.0;
    }

    /** The parameters the stage reads. */
    static constexpr DSP::ParameterRoute<PowerSwitch> parameters[] = {
        { MorvaneParameters::power, &PowerSwitch::setPower },
    };

    /** The crossfade sample by sample: the processed frame, scaled by `wetGain`, against the
        dry frame of the same index. */
    template <typename Frame, bool gliding>
    class Kernel
    {
    public:
        KESTRUNE_VECTOR_INLINE Kernel (PowerSwitch& owner, const Frame* dry, double wetGain) noexcept
            : owner (owner), glide (owner.glide.local()), dry (dry), wetGain (wetGain)
        {}

        KESTRUNE_VECTOR_INLINE ~Kernel() { owner.glide.keep (glide); }

        Kernel (const Kernel&) = delete;
        Kernel& operator= (const Kernel&) = delete;

        KESTRUNE_VECTOR_INLINE Frame operator() (Frame x, int i) noexcept
        {
            if constexpr (gliding)
                glide.step();
            return (x * wetGain - dry[i]) * glide.values[0] + dry[i];
        }

    private:
        PowerSwitch& owner;
        DSP::Glide<1>::Local glide;
        const Frame* dry;
        const double wetGain;
    };

    template <typename Frame, bool gliding>
    KESTRUNE_VECTOR_INLINE Kernel<Frame, gliding> kernel (const Frame* dry, double wetGain) noexcept
    {
        return Kernel<Frame, gliding> (*this, dry, wetGain);
    }

    KESTRUNE_VECTOR_INLINE bool isGliding() const noexcept { return glide.isMoving(); }

    /** Moves the glide on as this many samples would, for blocks without channels. */
    void skip (int numSamples) noexcept { glide.advance (numSamples); }

    /** The crossfade: 1 processed, 0 dry. */
    DSP::Glide<1> glide;
    std::atomic<bool> powerOn { true }; // also read by the meter on the message thread
};

} // namespace Kestrune
