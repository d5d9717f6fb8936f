#pragma once

#include "framework/dsp/CircularBuffer.h"
#include "framework/dsp/OversamplingFilters.h"
#include "framework/dsp/PolyphaseKernels.h"

#include <memory>

namespace Kestrune::DSP
{
/** Polyphase oversampling by 4, 2 or 1 (chosen from the sample rate) around a nonlinear stage,
    with the filters of OversamplingFilters. The interpolator and the decimator are laid out as
    the loops read them, and each channel has its own pair of histories.

    prepare() designs and allocates. In a block, each channel's histories are taken into
    registers with `channel` and handed back with `keep`; between the two, every base-rate
    sample is upsampled to its phases and the shaped phases are decimated again, up to
    `decimateBehind` samples later. The decimator's output is its window's oldest end. */
class Oversampler
{
public:
    using Filters = OversamplingFilters;

    Oversampler();

    /** Designs the filters for the rate and gives every channel zeroed histories. */
    void prepare (double sampleRate, int numChannels);
    void reset() noexcept;

    int factor() const noexcept { return oversampling; }

    /** One channel's histories for the length of a block. */
    struct Channel
    {
        CircularBuffer::Cursor up, down;
    };

    Channel channel (int c) noexcept { return { upsamplerHistory->cursor (c), downsamplerHistory->cursor (c) }; }

    void keep (int c, const Channel& ch) noexcept
    {
        upsamplerHistory->keep (c, ch.up);
        downsamplerHistory->keep (c, ch.down);
    }

    /** Takes a base-rate sample; returns its oversampled values, one phase a lane (the lanes
        beyond L are not used). */
    template <int L>
    KESTRUNE_VECTOR_INLINE Double4 upsample (Channel& ch, double x) const noexcept
    {
        const double* window = pushedWindow (ch, x);
        if constexpr (L == 1)
            return Double4 { window[centreTap], 0.0, 0.0, 0.0 }; // a delay: see isDelayAtOneX
        else
            return interpolatePhases (window, interpolatorTaps);
    }

    /** Two channels at 2x in one vector: {a phase 0, a phase 1, b phase 0, b phase 1}, each lane
        as upsample<2> gives it. */
    KESTRUNE_VECTOR_INLINE Double4 upsamplePair (Channel& a, Channel& b, double xa, double xb) const noexcept
    {
        return interpolatePairPhases (pushedWindow (a, xa), pushedWindow (b, xb), interpolatorTaps);
    }

    /** The decimator runs a block behind: every sample's phases go into the history first
        (`pushPhases`), each sample's output is computed afterwards from the window its `mark`
        recorded (`decimate`). Each output is then independent of the others, so a block's outputs
        are computed at the speed of the multiplies, not one chain of additions after another.
        The history keeps this many samples' phases beyond the window for that. */
    static constexpr int decimateBehind = 32;

    /** Where the decimator's window stands before this sample's phases go in. */
    static int32_t mark (const Channel& ch) noexcept { return ch.down.position; }

    /** This sample's L phases into the decimator history, from lane `first` on. */
    template <int L>
    KESTRUNE_VECTOR_INLINE static void pushPhases (Channel& ch, Double4 phases, int first = 0) noexcept
    {
        for (int j = 0; j < L; ++j)
            ch.down.push (phases[first + j]);
    }

    /** The base-rate output of the sample whose mark this is, at most `decimateBehind` samples
        after it. The taps read the n - 1 newest values at the mark, oldest first, then the one
        before those: the order the loop has always summed them in. `eightLanes`: the AVX-512
        build, which sums in eight lanes. */
    template <int L, bool eightLanes = false>
    KESTRUNE_VECTOR_INLINE double decimate (const Channel& ch, int32_t markAt) const noexcept
    {
        constexpr int n = decimatorLength (L);
        const double* window = ch.down.data + markAt + ch.down.length - (n - 1);
        if constexpr (L == 1)
            return window[centreTap];
        else
            return (eightLanes ? dotProduct8 (window, decimatorTaps, n - 1) : dotProduct (window, decimatorTaps, n - 1))
                   + window[-1] * decimatorTaps[n - 1];
    }

    /** At 1x both filters are sinc(pi n) windowed: 1 at the centre tap and, everywhere else, a
        rounding error of sin(pi n) far below what a double resolves next to the signal. The
        loops run them as delays of `centreTap` samples; this says whether the design holds it. */
    bool isDelayAtOneX() const noexcept;

    static constexpr int centreTap = (Filters::phaseTaps - 1) / 2;

    static constexpr int decimatorLength (int factor) noexcept { return 32 * factor + 1; }

    // The design, as OversamplingFilters gives it, and the histories.
    int oversampling = 1;
    double upsamplerCoeffs[Filters::maxFactor][Filters::phaseTaps] = {};
    double downsamplerCoeffs[Filters::maxDecimatorTaps] = {};
    std::unique_ptr<CircularBuffer> upsamplerHistory;
    std::unique_ptr<CircularBuffer> downsamplerHistory;

private:
    /** Pushes x into the interpolator history; returns the window that ends with it. */
    static const double* pushedWindow (Channel& ch, double x) noexcept
    {
        const auto before = ch.up.position;
        ch.up.push (x);
        return ch.up.windowAfterPushAt (before);
    }

    // The loops read windows oldest first: the interpolator taps time-reversed with the phases
    // side by side (at 2x twice over, for upsamplePair; upsample ignores the lanes beyond its
    // phases), the decimator taps time-reversed.
    alignas (32) double interpolatorTaps[Filters::phaseTaps][4] = {};
    alignas (64) double decimatorTaps[Filters::maxDecimatorTaps] = {};
};

} // namespace Kestrune::DSP
