/*
 * Designs the windowed-sinc filters of the oversampled stage. factorFor picks the factor from the
 * sample rate, and windowFor computes each factor's Dolph-Chebyshev window once, in a
 * function-local static, on first use. design multiplies a sinc by that window to build both
 * filters; the interpolator takes every factor-th tap into each of its phases.
 */
#include "framework/dsp/OversamplingFilters.h"

#include "framework/dsp/MathConstants.h"

#include <array>
#include <cmath>

namespace Kestrune::DSP
{
namespace
{
constexpr double sideLobeRatio = 3981.0717055349733;           // 10^(72/20)
constexpr double sideLobeTwiceInverse = 0.0005023772863019159; // 2 * 10^(-72/20)
constexpr double passbandEdge = 2.9845130209103035;            // 0.95 pi
} // namespace

// For example, 44100 gives 4, 96000 gives 2, and 192000 gives 1; exactly 50000 gives 2.
int OversamplingFilters::factorFor (double sampleRate) noexcept
{
    if (sampleRate < 50000.0)
        return 4;
    if (sampleRate < 100000.0)
        return 2;
    return 1;
}

double OversamplingFilters::window (int v, int n)
{
    // Points outside 0..v are 0, so taps past the window vanish.
    if (n < 0 || n > v)
        return 0.0;

    const double x0 = std::cosh (std::acosh (sideLobeRatio) / v);
    double num = 0.0;
    double den = 0.0;
    for (int k = 1; k <= v / 2; ++k)
    {
        const double m = x0 * std::cos (k * pi / (v + 1));
        // This is the Chebyshev polynomial T_v(m): the cosine form for |m| ≤ 1, the hyperbolic
        // form above 1.
        const double t = std::abs (m) <= 1.0 ? std::cos (v * std::acos (m)) : std::cosh (v * std::acosh (m));
        num += t * std::cos (k * 2.0 * pi * (n - v / 2.0) / (v + 1));
        den += t;
    }
    // At n = v/2 every cosine in num is 1, so num equals den and the window is exactly 1 at its
    // centre.
    return (1.0 + sideLobeTwiceInverse * num) / (1.0 + sideLobeTwiceInverse * den);
}

double OversamplingFilters::sinc (double x) noexcept
{
    // Below the double epsilon the quotient would round to 1 anyway, and at 0 it would divide by
    // zero.
    return std::abs (x) <= 2.220446049250313e-16 ? 1.0 : std::sin (x) / x;
}

namespace
{
using Window = std::array<double, OversamplingFilters::maxDecimatorTaps>;

Window windowOf (int v)
{
    Window w {};
    for (int n = 0; n <= v; ++n)
        w[(size_t) n] = OversamplingFilters::window (v, n);
    return w;
}

/** The window of a factor's filters, computed once in the process: it is the costly part of a
    design (V^2 / 2 trigonometric and hyperbolic functions, most of what instantiating a plug-in
    cost) and the same for every instance. */
const Window& windowFor (int factor)
{
    switch (factor)
    {
        case 1:
        {
            static const Window w = windowOf (32);
            return w;
        }
        case 2:
        {
            static const Window w = windowOf (64);
            return w;
        }
        default:
        {
            static const Window w = windowOf (128);
            return w;
        }
    }
}
} // namespace

void OversamplingFilters::design (int factor, double (*interpolator)[phaseTaps], double* decimator)
{
    const int v = 32 * factor;
    // At 1x a cutoff of pi makes every non-centre tap sin(pi k), zero up to rounding, so both
    // filters reduce to a delay.
    const double cutoff = factor == 1 ? pi : passbandEdge / factor;
    const double centre = v / 2.0;
    const auto& w = windowFor (factor);

    for (int j = 0; j < factor; ++j)
        for (int i = 0; i < phaseTaps; ++i)
        {
            // Phase j takes taps j, j + L, j + 2L, and so on. For example, at 4x phase 1, tap 2 is
            // n = 9, and its last tap (n = 131) lies past v = 128, so it is 0.
            const int n = i * factor + j;
            interpolator[j][i] = n > v ? 0.0 : sinc (cutoff * (n - centre)) * (factor * cutoff / pi) * w[n];
        }

    // The decimator's gain is cutoff / pi; the interpolator's is factor times that, to make up the
    // level that the factor's phases share.
    for (int n = 0; n <= v; ++n)
        decimator[n] = sinc (cutoff * (n - centre)) * (cutoff / pi) * w[n];
}

} // namespace Kestrune::DSP
