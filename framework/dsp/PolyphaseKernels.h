#pragma once

#include "framework/dsp/Simd.h"

namespace Kestrune::DSP
{
/** The inner loops of the oversampled stage: phases side by side in one vector, partial sums
    in several vectors so that the latency of each multiply-add is hidden. Summation order
    differs from a naive loop; every product is the same. */

/** Up to four interpolator phases from the 33 newest inputs, window[0] the oldest. taps[i] holds
    each phase's coefficient for window[i] (time-reversed and transposed, unused phases 0). */
KESTRUNE_VECTOR_INLINE Double4 interpolatePhases (const double* window, const double (*taps)[4]) noexcept
{
    Double4 acc[4] = {};
    int i = 0;
    for (; i + 4 <= 33; i += 4)
        for (int k = 0; k < 4; ++k)
            acc[k] += broadcast4 (window[i + k]) * load4 (taps[i + k]);
    Double4 sum = (acc[0] + acc[1]) + (acc[2] + acc[3]);
    for (; i < 33; ++i)
        sum += broadcast4 (window[i]) * load4 (taps[i]);
    return sum;
}

/** The two phases of 2x interpolation for two channels at once: {a phase 0, a phase 1, b phase 0,
    b phase 1}. taps[i] holds the two phases' coefficients twice; every lane sums its products
    in the same order interpolatePhases does. */
KESTRUNE_VECTOR_INLINE Double4 interpolatePairPhases (const double* a, const double* b, const double (*taps)[4]) noexcept
{
    Double4 acc[4] = {};
    int i = 0;
    for (; i + 4 <= 33; i += 4)
        for (int k = 0; k < 4; ++k)
            acc[k] += Double4 { a[i + k], a[i + k], b[i + k], b[i + k] } * load4 (taps[i + k]);
    Double4 sum = (acc[0] + acc[1]) + (acc[2] + acc[3]);
    for (; i < 33; ++i)
        sum += Double4 { a[i], a[i], b[i], b[i] } * load4 (taps[i]);
    return sum;
}

/** Dot product of n contiguous values with n coefficients. */
KESTRUNE_VECTOR_INLINE double dotProduct (const double* x, const double* c, int n) noexcept
{
    Double4 acc[4] = {};
    int i = 0;
    for (; i + 16 <= n; i += 16)
        for (int k = 0; k < 4; ++k)
            acc[k] += load4 (x + i + 4 * k) * load4 (c + i + 4 * k);
    for (; i + 4 <= n; i += 4)
        acc[0] += load4 (x + i) * load4 (c + i);
    double sum = sum4 ((acc[0] + acc[1]) + (acc[2] + acc[3]));
    for (; i < n; ++i)
        sum += x[i] * c[i];
    return sum;
}

/** dotProduct in eight lanes, for the AVX-512 build of the loops (n a multiple of 16 plus at
    most 15). */
KESTRUNE_VECTOR_INLINE double dotProduct8 (const double* x, const double* c, int n) noexcept
{
    Double8 acc[2] = {};
    int i = 0;
    for (; i + 16 <= n; i += 16)
    {
        acc[0] += load8 (x + i) * load8 (c + i);
        acc[1] += load8 (x + i + 8) * load8 (c + i + 8);
    }
    double sum = sum8 (acc[0] + acc[1]);
    for (; i < n; ++i)
        sum += x[i] * c[i];
    return sum;
}

} // namespace Kestrune::DSP
