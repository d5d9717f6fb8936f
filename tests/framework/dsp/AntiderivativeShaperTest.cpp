#include "framework/dsp/AntiderivativeShaper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Kestrune::DSP::AntiderivativeShaper;

namespace
{
// A polynomial with turning points at -1 and 1 (its derivative is 1 - v^2), clamped there.
constexpr double coefficients[8] = { 0.1, 1.0, 0.0, -1.0 / 3.0, 0.0, 0.0, 0.0, 0.0 };
constexpr double lower = -1.0, upper = 1.0;

long double shaper (long double v)
{
    const long double c = v < lower ? lower : (v > upper ? upper : v);
    return 0.1L + c - c * c * c / 3.0L;
}

/** The shaper's mean between a and b by Simpson's rule on a fine grid, in long double. */
double meanByQuadrature (double a, double b)
{
    if (a == b)
        return (double) shaper (a);
    constexpr int steps = 20000;
    const long double h = ((long double) b - a) / steps;
    long double sum = shaper (a) + shaper (b);
    for (int i = 1; i < steps; ++i)
        sum += (i % 2 == 1 ? 4.0L : 2.0L) * shaper (a + h * i);
    return (double) (sum * h / 3.0L / ((long double) b - a));
}
} // namespace

TEST (AntiderivativeShaper, EachOutputIsTheShapersMeanFromThePreviousInput)
{
    const struct
    {
        double previous, now;
    } cases[] = {
        { 0.2, 0.5 },           // inside
        { 0.5, 0.2 },           // inside, falling
        { 0.5, 1.7 },           // across the upper clamp
        { -2.0, -0.3 },         // across the lower clamp
        { 1.5, 3.0 },           // beyond the upper clamp: flat
        { -3.0, 2.5 },          // across both
        { 0.3, 0.3 },           // no change: the shaper itself
        { 0.3, 0.3 + 1e-13 },   // next to no change: no cancellation noise
        { 0.999999, 1.000001 }, // straddling a clamp by a hair
    };
    AntiderivativeShaper shape;
    shape.prepare (coefficients, lower, upper);
    for (const auto& c : cases)
    {
        double x[8] = { c.now };
        double previous = c.previous;
        shape.process<Kestrune::DSP::Double4> (x, 1, previous);
        EXPECT_NEAR (x[0], meanByQuadrature (c.previous, c.now), 1e-12) << c.previous << " to " << c.now;
        EXPECT_EQ (previous, c.now) << "the input carries to the next call";
    }
}

TEST (AntiderivativeShaper, CallsOfAnyLengthAndWidthGiveTheSameOutput)
{
    std::vector<double> x (40);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 2.5 * std::sin (0.37 * (double) i);
    AntiderivativeShaper shape;
    shape.prepare (coefficients, lower, upper);

    std::vector<double> whole (x);
    whole.resize (48);
    double previous = 0.0;
    shape.process<Kestrune::DSP::Double8> (whole.data(), 40, previous);

    std::vector<double> pieces (x);
    pieces.resize (48);
    double carried = 0.0;
    int start = 0;
    for (const int n : { 3, 1, 13, 8, 15 })
    {
        std::vector<double> chunk (pieces.begin() + start, pieces.begin() + start + n);
        chunk.resize (16);
        shape.process<Kestrune::DSP::Double4> (chunk.data(), n, carried);
        std::copy (chunk.begin(), chunk.begin() + n, pieces.begin() + start);
        start += n;
    }
    for (size_t i = 0; i < 40; ++i)
        EXPECT_EQ (pieces[i], whole[i]) << i;
}
