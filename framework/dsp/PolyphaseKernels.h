#pragma once

namespace Kestrune::DSP
{
/** The inner loops of the oversampled stage, written so that the compiler keeps independent
    lanes (phases, or partial sums) side by side in vector registers. Summation order differs
    from a naive loop; every product is the same. */

/** L interpolator phases from the 33 newest inputs, window[0] the oldest. taps[i][j] is phase j's
    coefficient for window[i] (time-reversed and transposed, padded to 4 phases). */
template <int L>
inline void interpolatePhases (const double* window, const double (*taps)[4], double* out) noexcept
{
    double acc[2][4] = {};
    int i = 0;
    for (; i + 1 < 33; i += 2)
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < L; ++j)
                acc[k][j] += window[i + k] * taps[i + k][j];
    for (int j = 0; j < L; ++j)
        out[j] = acc[0][j] + acc[1][j] + window[i] * taps[i][j];
}

/** Dot product of n contiguous values with n coefficients, in eight interleaved partial sums. */
inline double dotProduct (const double* x, const double* c, int n) noexcept
{
    double acc[8] = {};
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 8; ++k)
            acc[k] += x[i + k] * c[i + k];
    double tail = 0.0;
    for (; i < n; ++i)
        tail += x[i] * c[i];
    return ((acc[0] + acc[4]) + (acc[1] + acc[5])) + ((acc[2] + acc[6]) + (acc[3] + acc[7])) + tail;
}

} // namespace Kestrune::DSP
