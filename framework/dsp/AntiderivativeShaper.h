#pragma once

#include "framework/dsp/Simd.h"

namespace Kestrune::DSP
{
/** The clamped polynomial shaper of evaluateClampedShaper with first-order antiderivative
    anti-aliasing: each output is the shaper's mean over the straight line from the previous input
    to this one, (F(x[n]) - F(x[n-1])) / (x[n] - x[n-1]) for F the shaper's antiderivative. That is
    the shaper's output seen through a one-sample box filter in continuous time, which takes the
    corners of the clamp off before they are sampled: harmonics beyond the rate fold back far
    weaker. The output is half a sample late and, for a linear input, the mean of two neighbours.

    The mean is computed without the difference of two antiderivatives (which cancels to noise as
    the inputs meet): over the clamped part it is the polynomial's divided difference, a
    polynomial in both ends, and outside it the shaper is flat at its end value, weighted by the
    length of each part. */
class AntiderivativeShaper
{
public:
    static constexpr int order = 8; // coefficients, c0 .. c7

    void prepare (const double* coefficients, double lower, double upper) noexcept
    {
        for (int k = 0; k < order; ++k)
            integral[k] = coefficients[k] / (k + 1);
        lo = lower;
        hi = upper;
        atLower = evaluate (coefficients, lower);
        atUpper = evaluate (coefficients, upper);
    }

    /** Shapes x[0..count) in place, a Vector (Double4 or Double8) at a time; `previous` is the
        input before x[0], and becomes x[count - 1]. x has room for whole vectors of eight; the
        lanes past the end are not used. */
    template <typename Vector>
    KESTRUNE_VECTOR_INLINE void process (double* x, int count, double& previous) const noexcept
    {
        if (count < 1)
            return;
        constexpr int lanes = (int) (sizeof (Vector) / sizeof (double));
        const double lastInput = x[count - 1];
        // The constants in every lane once, before the loop, written as subtractions (see
        // shapeClampedInPlace).
        Constants<Vector> k {};
        k.lower = lo - Vector {};
        k.upper = hi - Vector {};
        k.atLower = atLower - Vector {};
        k.atUpper = atUpper - Vector {};
        for (int j = 0; j < order; ++j)
            k.integral[j] = integral[j] - Vector {};
        double before = previous;
        for (int i = 0; i < count; i += lanes)
        {
            Vector now;
            std::memcpy (&now, x + i, sizeof now);
            Vector then;
            if constexpr (lanes == 8)
                then = __builtin_shufflevector (before - Vector {}, now, 0, 8, 9, 10, 11, 12, 13, 14);
            else
                then = __builtin_shufflevector (before - Vector {}, now, 0, 4, 5, 6);
            before = now[lanes - 1];
            const Vector y = mean (k, now, then);
            std::memcpy (x + i, &y, sizeof y);
        }
        previous = lastInput;
    }

private:
    template <typename Vector>
    struct Constants
    {
        Vector lower, upper, atLower, atUpper;
        Vector integral[order];
    };

    double integral[order] = {}; // c[k] / (k + 1): the antiderivative's coefficients
    double lo = 0.0, hi = 0.0;
    double atLower = 0.0, atUpper = 0.0;

    static double evaluate (const double* c, double v) noexcept
    {
        double y = 0.0;
        for (int k = order - 1; k >= 0; --k)
            y = y * v + c[k];
        return y;
    }

    /** The mean of the shaper between a and b, lane by lane. */
    template <typename Vector>
    KESTRUNE_VECTOR_INLINE static Vector mean (const Constants<Vector>& k, Vector a, Vector b) noexcept
    {
        const Vector u = a < b ? a : b;
        const Vector w = a < b ? b : a;
        const Vector uc = u > k.upper ? k.upper : (k.lower < u ? u : k.lower);
        const Vector wc = w > k.upper ? k.upper : (k.lower < w ? w : k.lower);
        const Vector below = (w < k.lower ? w : k.lower) - (u < k.lower ? u : k.lower);
        const Vector above = (w > k.upper ? w : k.upper) - (u > k.upper ? u : k.upper);
        const Vector inside = dividedDifference (k, uc, wc);
        const Vector length = w - u;
        const Vector zero {};
        const Vector sum = below * k.atLower + above * k.atUpper + (wc - uc) * inside;
        const Vector weighted = sum / (length > zero ? length : zero + 1.0);
        return length > zero ? weighted : inside;
    }

    /** sum_k c[k] / (k + 1) * (w^(k+1) - u^(k+1)) / (w - u), as sum_k c[k] / (k + 1) * h_k (u, w), h_k
        the sum of every u^j w^(k-j): exact where u meets w, where it is the polynomial itself. */
    template <typename Vector>
    KESTRUNE_VECTOR_INLINE static Vector dividedDifference (const Constants<Vector>& k, Vector u, Vector w) noexcept
    {
        Vector power = u;
        Vector h = w + u;
        Vector sum = k.integral[0] + k.integral[1] * h;
        for (int j = 2; j < order; ++j)
        {
            power *= u;
            h = w * h + power;
            sum += k.integral[j] * h;
        }
        return sum;
    }
};

} // namespace Kestrune::DSP
