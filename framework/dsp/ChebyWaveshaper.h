#pragma once

#include "framework/dsp/Simd.h"

#include <algorithm>

namespace Kestrune::DSP
{
/** Writes `order` power-series coefficients such that
    sum_k coefficients[k] v^k == sum_{i < order} harmonics[i] * T_i(scale * v),
    T_i being the Chebyshev polynomials of the first kind: a cosine of amplitude 1 / scale
    comes out with exactly the harmonic amplitudes of the table. */
void chebyWaveshaper (int order, double* coefficients, const double* harmonics, double scale);

/** The input range of a shaper, bounded by the turning points of its polynomial nearest to zero. */
struct ClampInterval
{
    double min = 0.0;
    double max = 0.0;
};

/** Finds the real roots of the derivative of the degree-7 polynomial c0..c7 (from the eigenvalues
    of its companion matrix) and returns the nearest one on each side of zero; {0, 0} when either
    side has none. */
ClampInterval findClampInterval (const double* coefficients);

/** Clamps each of four inputs to the interval, then evaluates c0 + c1 v + ... + c7 v^7 in
    Estrin's scheme: pairs of terms side by side, so that the longest chain of dependent
    operations is four deep instead of fourteen. */
KESTRUNE_VECTOR_INLINE Double4 evaluateClampedShaper (const double* c, double shaperMin, double shaperMax, Double4 v) noexcept
{
    const Double4 lower = broadcast4 (shaperMin);
    const Double4 upper = broadcast4 (shaperMax);
    v = v > upper ? upper : (lower < v ? v : lower); // as max (lower, v): NaN gives lower
    const Double4 v2 = v * v;
    const Double4 v4 = v2 * v2;
    const Double4 low = (broadcast4 (c[0]) + broadcast4 (c[1]) * v) + v2 * (broadcast4 (c[2]) + broadcast4 (c[3]) * v);
    const Double4 high = (broadcast4 (c[4]) + broadcast4 (c[5]) * v) + v2 * (broadcast4 (c[6]) + broadcast4 (c[7]) * v);
    return low + v4 * high;
}

} // namespace Kestrune::DSP
