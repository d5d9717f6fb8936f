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

/** evaluateClampedShaper over x[0..count) in place, a Vector (Double4 or Double8) of inputs at a
    time (x has room for whole vectors of eight). The same arithmetic in the same order, so every
    output is exactly the one evaluateClampedShaper gives. */
template <typename Vector>
KESTRUNE_VECTOR_INLINE void shapeClampedInPlace (const double* c, double min, double max, double* x, int count) noexcept
{
    // Each constant in every lane once, before the loop, written as a subtraction: GCC 12 loads
    // that with one broadcast, a braced vector of a value in memory with one for each lane.
    const Vector lower = min - Vector {}, upper = max - Vector {};
    const Vector c0 = c[0] - Vector {}, c1 = c[1] - Vector {}, c2 = c[2] - Vector {}, c3 = c[3] - Vector {};
    const Vector c4 = c[4] - Vector {}, c5 = c[5] - Vector {}, c6 = c[6] - Vector {}, c7 = c[7] - Vector {};
    for (int i = 0; i < count; i += (int) (sizeof (Vector) / sizeof (double)))
    {
        Vector v;
        std::memcpy (&v, x + i, sizeof v);
        v = v > upper ? upper : (lower < v ? v : lower);
        const Vector v2 = v * v;
        const Vector v4 = v2 * v2;
        const Vector low = (c0 + c1 * v) + v2 * (c2 + c3 * v);
        const Vector high = (c4 + c5 * v) + v2 * (c6 + c7 * v);
        const Vector y = low + v4 * high;
        std::memcpy (x + i, &y, sizeof y);
    }
}

} // namespace Kestrune::DSP
