/*
 * Turns a table of harmonic amplitudes into power-series coefficients and finds the range the
 * resulting polynomial is clamped to. chebyWaveshaper builds each Chebyshev polynomial in power
 * form by its recurrence and adds it in with its weight, then substitutes scale * v.
 * findClampInterval takes the roots of the degree-7 polynomial's derivative as eigenvalues of a
 * companion matrix and keeps the nearest real one on each side of zero.
 */
#include "framework/dsp/ChebyWaveshaper.h"

#include <Eigen/Dense>
#include <cmath>
#include <limits>
#include <vector>

namespace Kestrune::DSP
{
void chebyWaveshaper (int order, double* coefficients, const double* harmonics, double scale)
{
    const auto n = (size_t) order;
    for (size_t k = 0; k < n; ++k)
        coefficients[k] = 0.0;
    if (order < 1)
        return;

    std::vector<double> previous (n, 0.0), current (n, 0.0), next (n, 0.0);
    previous[0] = 1.0;
    // T_0 is 1 and T_1 is u, so the first two harmonics add straight into c0 and c1.
    coefficients[0] = harmonics[0];
    if (order > 1)
    {
        current[1] = 1.0;
        coefficients[1] = harmonics[1];
    }

    // T_i(u) = 2u T_{i-1}(u) - T_{i-2}(u)
    for (size_t i = 2; i < n; ++i)
    {
        for (size_t k = 0; k < n; ++k)
            next[k] = (k > 0 ? 2.0 * current[k - 1] : 0.0) - previous[k];
        previous.swap (current);
        current.swap (next);
        for (size_t k = 0; k < n; ++k)
            coefficients[k] += harmonics[i] * current[k];
    }

    double power = 1.0;
    for (size_t k = 1; k < n; ++k)
    {
        // Coefficient k picks up scale^k, which turns the series in u into one in v, with u =
        // scale * v.
        power *= scale;
        coefficients[k] *= power;
    }
}

ClampInterval findClampInterval (const double* c)
{
    constexpr int degree = 6; // of the derivative
    double derivative[degree + 1];
    for (int k = 0; k <= degree; ++k)
        derivative[k] = (k + 1) * c[k + 1];

    Eigen::MatrixXd companion = Eigen::MatrixXd::Zero (degree, degree);
    for (int r = 1; r < degree; ++r)
        companion (r, r - 1) = 1.0;
    for (int r = 0; r < degree; ++r)
        companion (r, degree - 1) = -derivative[r] / derivative[degree];

    const Eigen::VectorXcd roots = companion.eigenvalues();

    double lower = -std::numeric_limits<double>::infinity();
    double upper = std::numeric_limits<double>::infinity();
    for (Eigen::Index i = 0; i < roots.size(); ++i)
    {
        // Only roots whose imaginary part is exactly zero count as real turning points.
        if (roots[i].imag() != 0.0)
            continue;
        const double x = roots[i].real();
        // A root at exactly zero belongs to neither side.
        if (0.0 < x && x < upper)
            upper = x;
        if (x < 0.0 && x > lower)
            lower = x;
    }

    ClampInterval result;
    // If either side has no real root, the result stays {0, 0}.
    if (std::isfinite (lower) && std::isfinite (upper))
        result = { lower, upper };
    return result;
}

} // namespace Kestrune::DSP
