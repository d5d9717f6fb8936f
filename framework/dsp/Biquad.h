#pragma once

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

    /** One step of the transposed direct form II with state z[0], z[1]. */
    inline double process (const double* c, double* z, double x) noexcept
    {
        const double y = c[b0] * x + z[0];
        z[0] = c[b1] * x - c[a1] * y + z[1];
        z[1] = c[b2] * x - c[a2] * y;
        return y;
    }
} // namespace biquad

} // namespace Kestrune::DSP
