#pragma once

#include "framework/dsp/Simd.h"

namespace Kestrune::DSP
{
/** A biquad section is five doubles normalised by a0, in the order b0, b1, a1, b2, a2:
    H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2). */
namespace biquad
{
constexpr int b0 = 0;
constexpr int b1 = 1;
constexpr int a1 = 2;
constexpr int b2 = 3;
constexpr int a2 = 4;
constexpr int numCoefficients = 5;

/** One step of the transposed direct form II with state z[0], z[1]; `Sample` is a double or
        several channels side by side, which share the coefficients. */
template <typename Sample>
KESTRUNE_VECTOR_INLINE Sample process (const double* c, Sample* z, Sample x) noexcept
{
    // Each new state is its input terms less the output's feedback, so that the output
    // reaches the next output through two multiply-adds.
    const Sample y = c[b0] * x + z[0];
    z[0] = (c[b1] * x + z[1]) - c[a1] * y;
    z[1] = c[b2] * x - c[a2] * y;
    return y;
}
} // namespace biquad

} // namespace Kestrune::DSP
