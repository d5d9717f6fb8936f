#pragma once

#include "framework/dsp/Simd.h"

#include <algorithm>
#include <cmath>

namespace Kestrune::DSP
{
/** Values that glide towards their targets with a one-pole smoother, stepped once a sample by
    the loop of the stage that owns them.

    A glide ends in rounding: once a step leaves every value as it is, so does every step after
    it. A chunk that starts there runs without the steps and has exactly the values stepping
    gives (`isMoving`). In a loop the glide is taken into locals with `local` and handed back
    with `keep`, so that its values live in registers. */
template <int N>
struct Glide
{
    static constexpr int size = N;

    void prepare (double sampleRate, double timeConstantSeconds) noexcept
    {
        coeff = 1.0 - std::exp (-1.0 / (timeConstantSeconds * sampleRate));
    }

    /** Brings every value to rest on its target. */
    void snap() noexcept { std::copy (targets, targets + N, values); }

    /** Inlined, so that it steps with the arithmetic of the loop's build (a multiply-add
        contracted or not) and says exactly what a step there would do. */
    bool isMoving() const noexcept
    {
        auto next = local();
        next.step();
        return ! std::equal (next.values, next.values + N, values);
    }

    /** What is left of a value's distance to its target after this many steps: (1 - c)^n. */
    double remainingAfter (int numSamples) const noexcept { return std::pow (1.0 - coeff, numSamples); }

    /** Moves every value at once to where that many steps would take it, give or take rounding,
        `remaining` being remainingAfter (n): for a stage that follows a glide a chunk at a time. */
    void leap (double remaining) noexcept
    {
        for (int k = 0; k < N; ++k)
            values[k] = targets[k] + (values[k] - targets[k]) * remaining;
    }

    /** Steps the glide as a loop of this many samples would. */
    void advance (int numSamples) noexcept
    {
        auto l = local();
        for (int n = 0; n < numSamples; ++n)
            l.step();
        keep (l);
    }

    /** A copy for the length of a loop. */
    struct Local
    {
        double values[N];
        double targets[N];
        double coeff;

        KESTRUNE_VECTOR_INLINE void step() noexcept
        {
            for (int k = 0; k < N; ++k)
                values[k] = (targets[k] - values[k]) * coeff + values[k];
        }
    };

    KESTRUNE_VECTOR_INLINE Local local() const noexcept
    {
        Local l;
        for (int k = 0; k < N; ++k) // a loop, not a call: the copy stays in registers
        {
            l.values[k] = values[k];
            l.targets[k] = targets[k];
        }
        l.coeff = coeff;
        return l;
    }

    KESTRUNE_VECTOR_INLINE void keep (const Local& l) noexcept
    {
        for (int k = 0; k < N; ++k)
            values[k] = l.values[k];
    }

    double coeff = 0.0;
    double targets[N] = {};
    double values[N] = {};
};

} // namespace Kestrune::DSP
