#include "product/Dsp/Transformer.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Kestrune;
using Kestrune::Testing::infinite;
using Kestrune::Testing::notANumber;

namespace
{
/** One step from a given flux and input, as one channel alone and as lane 0 of a stereo pair
    whose other lane runs a quiet signal. */
struct Stepped
{
    double alone, inPair;
};

Stepped fluxAfter (const TransformerStep& step, double flux, double x)
{
    double state = 0.0, f = flux;
    step (x, state, f);

    DSP::Double2 pairState {}, pairFlux { flux, 0.1 };
    step (DSP::Double2 { x, 0.01 }, pairState, pairFlux);
    return { f, pairFlux[0] };
}
} // namespace

// The core flux stays within -1..1 whatever arrives, NaN landing on -1, and a channel's step is
// the same alone and beside another in a stereo pair.
TEST (Transformer, FluxLimitsHoldAloneAndSideBySide)
{
    InputTransformer transformer;
    transformer.prepare ({ 48000.0, 1 });
    const auto step = transformer.step();

    const struct
    {
        double flux, x, expected;
    } cases[] = {
        { 0.0, 0.0, 0.0 },         { 0.9, 1000.0, 1.0 },    // driven beyond saturation: held at +1
        { -0.9, -1000.0, -1.0 },   { 1.0, infinite, -1.0 }, // inf * (1 - 1) is NaN: lands on -1
        { 0.2, notANumber, -1.0 }, { notANumber, 0.5, -1.0 },
    };
    for (const auto& c : cases)
    {
        const auto result = fluxAfter (step, c.flux, c.x);
        EXPECT_EQ (result.alone, c.expected) << c.flux << ", " << c.x;
        EXPECT_EQ (result.inPair, c.expected) << c.flux << ", " << c.x;
    }

    // Inside the limits both layouts compute the same value.
    const auto inside = fluxAfter (step, 0.3, 0.7);
    EXPECT_GT (inside.alone, -1.0);
    EXPECT_LT (inside.alone, 1.0);
    EXPECT_EQ (inside.inPair, inside.alone);
}

// The 1.5 Hz coupling high-pass, prewarped: a zero at DC and a pole just inside the unit circle.
TEST (Transformer, CouplingHighPassAt48k)
{
    double c[DSP::biquad::numCoefficients] = {};
    Transformer::designCoupling (c, 48000.0);
    EXPECT_NEAR (c[DSP::biquad::b0], 0.999901834867, 1e-12);
    EXPECT_EQ (c[DSP::biquad::b1], -c[DSP::biquad::b0]);
    EXPECT_NEAR (c[DSP::biquad::a1], -0.999803669733, 1e-12);
}
