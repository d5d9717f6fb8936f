#pragma once

#include "framework/dsp/Simd.h"
#include "framework/dsp/Stage.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Kestrune::DSP
{
/** A peak level that falls with a 15 ms time constant, followed on the audio thread and read by
    the editor on the message thread. The audio thread publishes it once a block through an
    atomic; the reader never sees a level half written. */
class PeakMeter
{
public:
    void prepare (const StageSetup& setup) noexcept
    {
        decay = (std::exp (-1.0 / (releaseSeconds * setup.sampleRate)) - 1.0) + 1.0;
    }

    void reset() noexcept
    {
        level = 0.0;
        publish();
    }

    /** Audio thread: this sample's peak over all channels. */
    void track (double peak) noexcept { level = follow (level, peak); }

    /** The level after one more sample of this peak: a loop may carry it in a register. */
    double follow (double previous, double peak) const noexcept { return greaterOf (decay * previous, peak); }

    /** Audio thread: follows the frames it is given, every channel of a frame together, the
        level in a local while the kernel lives; the frames pass on unchanged. */
    template <typename Frame>
    class Kernel
    {
    public:
        KESTRUNE_VECTOR_INLINE explicit Kernel (PeakMeter& owner) noexcept : owner (owner), level (owner.level) {}
        KESTRUNE_VECTOR_INLINE ~Kernel() { owner.level = level; }

        Kernel (const Kernel&) = delete;
        Kernel& operator= (const Kernel&) = delete;

        KESTRUNE_VECTOR_INLINE Frame operator() (Frame x, int) noexcept
        {
            double peak = 0.0;
            for (int j = 0; j < lanesOf<Frame>; ++j)
                peak = greaterOf (std::abs (lane (x, j)), peak);
            level = owner.follow (level, peak);
            return x;
        }

    private:
        PeakMeter& owner;
        double level;
    };

    template <int L, typename Frame, bool gliding, typename Chunk>
    KESTRUNE_VECTOR_INLINE Kernel<Frame> kernel (Chunk&) noexcept
    {
        return Kernel<Frame> (*this);
    }

    bool isGliding() const noexcept { return false; }

    /** A block without channels: the level falls as silence would make it. */
    void skip (int numSamples) noexcept
    {
        for (int n = 0; n < numSamples; ++n)
            track (0.0);
    }

    /** Audio thread: makes the level as it stands readable. */
    void publish() noexcept { published.store (level, std::memory_order_relaxed); }

    /** Any thread: the level last published. */
    double reading() const noexcept { return published.load (std::memory_order_relaxed); }

    double level = 0.0; // the audio thread's own
    double decay = 0.0;

private:
    static constexpr double releaseSeconds = 0.015;

    std::atomic<double> published { 0.0 };
};

} // namespace Kestrune::DSP
