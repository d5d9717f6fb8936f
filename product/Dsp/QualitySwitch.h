#pragma once

#include "framework/dsp/ParameterRoutes.h"
#include "framework/dsp/Simd.h"
#include "framework/dsp/Stage.h"
#include "product/Dsp/QualityModes.h"
#include "product/Processor/MorvaneParameters.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Kestrune
{
/** QUALITY and RENDER QUALITY: which quality the settings ask for (High while the host renders
    if Render Quality says so), and the fade that carries the output across a change of it.

    A change of quality changes the latency, so the output would jump in time: it fades out,
    the engine changes the drive's path and the dry delay while the output is silent, the output
    stays silent while the new path, started clear, fills up to its latency, and it fades back in
    (5 ms each way). At the end of the chain, so the dry signal fades with the rest. A fresh
    engine (prepared or reset, nothing heard since) takes a change at once. */
class QualitySwitch
{
public:
    static constexpr double fadeSeconds = 0.005;

    void prepare (const DSP::StageSetup& setup) noexcept
    {
        fadeLength = std::max (1, (int) std::lround (fadeSeconds * setup.sampleRate));
        step = 1.0 / fadeLength;
        reset();
    }

    void reset() noexcept
    {
        level = fadeLength;
        silentFor = 0;
        fadingOut = false;
        fresh = true;
    }

    /** Quality: 0 Eco, 1 Standard, 2 High. */
    void setQuality (double choice) noexcept
    {
        chosen = choice < 0.5 ? Quality::eco : choice < 1.5 ? Quality::standard : Quality::high;
    }
    /** Render Quality: 0 as Quality, 1 High. */
    void setRenderQuality (double choice) noexcept { highWhileRendering = choice >= 0.5; }
    /** Whether the host renders offline now; any thread. */
    void setRendering (bool isRendering) noexcept { rendering.store (isRendering, std::memory_order_relaxed); }

    static constexpr DSP::ParameterRoute<QualitySwitch> parameters[] = {
        { MorvaneParameters::quality, &QualitySwitch::setQuality },
        { MorvaneParameters::renderQuality, &QualitySwitch::setRenderQuality },
    };

    /** The quality the settings ask for now. */
    Quality wanted() const noexcept
    {
        return rendering.load (std::memory_order_relaxed) && highWhileRendering ? Quality::high : chosen;
    }

    /** Before a block, with the quality running: starts the fade out when the wanted quality
        differs, turns a fade out back when it no longer does. False when the engine should change
        at once instead (a fresh engine). */
    bool prepareForBlock (Quality running) noexcept
    {
        const bool differs = wanted() != running;
        if (fresh)
            return ! differs;
        if (differs)
            fadingOut = true;
        else if (fadingOut)
            fadingOut = false; // back again before the silence: fade in as it stands
        return true;
    }

    /** How many samples until the output is silent while fading out; otherwise `limit`. */
    int samplesBeforeSilence (int limit) const noexcept { return fadingOut ? std::min (limit, level) : limit; }
    /** True when the fade out has reached silence: time for the engine to change. */
    bool isSilent() const noexcept { return fadingOut && level == 0; }
    /** The engine has changed: fade back in once `settling` more samples have passed in silence. */
    void changed (int settling) noexcept
    {
        fadingOut = false;
        silentFor = std::max (0, settling);
    }
    /** Samples have been heard: a later change fades. */
    void heard() noexcept { fresh = false; }

    bool isGliding() const noexcept { return fadingOut || level < fadeLength || silentFor > 0; }
    void skip (int) noexcept {} // with no channels the engine changes at once

    /** Sample by sample: the fade's gain, while it moves. */
    template <typename Frame, bool gliding>
    class Kernel
    {
    public:
        KESTRUNE_VECTOR_INLINE explicit Kernel (QualitySwitch& owner) noexcept
            : owner (owner), level (owner.level), silentFor (owner.silentFor)
        {}
        KESTRUNE_VECTOR_INLINE ~Kernel()
        {
            owner.level = level;
            owner.silentFor = silentFor;
        }
        Kernel (const Kernel&) = delete;
        Kernel& operator= (const Kernel&) = delete;

        KESTRUNE_VECTOR_INLINE Frame operator() (Frame x, int) noexcept
        {
            if constexpr (! gliding)
                return x;
            else
            {
                if (owner.fadingOut)
                    level = std::max (level - 1, 0);
                else if (silentFor > 0)
                    --silentFor;
                else
                    level = std::min (level + 1, owner.fadeLength);
                return level == owner.fadeLength ? x : x * (level * owner.step);
            }
        }

    private:
        QualitySwitch& owner;
        int level, silentFor;
    };

    template <int L, typename Frame, bool gliding, typename Chunk>
    KESTRUNE_VECTOR_INLINE Kernel<Frame, gliding> kernel (Chunk&) noexcept
    {
        return Kernel<Frame, gliding> (*this);
    }

private:
    Quality chosen = Quality::standard;
    bool highWhileRendering = false;
    std::atomic<bool> rendering { false };
    bool fadingOut = false;
    bool fresh = true;
    int fadeLength = 1;
    int level = 1;     // the gain in steps of 1 / fadeLength
    int silentFor = 0; // samples of silence still to come before the fade in
    double step = 1.0;
};

} // namespace Kestrune
