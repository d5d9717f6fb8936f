/*
 * Designs one biquad section from an analog prototype and writes its five coefficients, divided by
 * a0, into an array indexed by the biquad constants. `prototype` sends LowPass1 and HighShelf2 to
 * matched designs and every other type to `prewarped`'s bilinear forms. Each design builds an
 * Unnormalised set and hands it to `store`, and `magnitudeAt` evaluates a stored section on the
 * unit circle.
 */
#include "framework/dsp/FilterDesign.h"

#include "framework/dsp/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace Kestrune::DSP
{
namespace
{
struct Unnormalised
{
    double b0, b1, b2, a0, a1, a2;
};

// Divides through by a0, so the stored denominator has an implicit leading 1; magnitudeAt relies
// on this.
void store (double* out, const Unnormalised& c)
{
    out[biquad::b0] = c.b0 / c.a0;
    out[biquad::b1] = c.b1 / c.a0;
    out[biquad::a1] = c.a1 / c.a0;
    out[biquad::b2] = c.b2 / c.a0;
    out[biquad::a2] = c.a2 / c.a0;
}

// The magnitude of the analog shelf that the matched design agrees with.
double highShelf2Magnitude (double w, double w0, double q, double q2, double gain)
{
    const double r = w / w0;
    const double numLinear = w / (w0 * q2);
    const double numQuad = 1.0 - gain * r * r;
    const double denLinear = w / (q * w0);
    const double denQuad = 1.0 - r * r;
    return std::sqrt ((numLinear * numLinear * gain + numQuad * numQuad) / (denLinear * denLinear + denQuad * denQuad));
}

constexpr double maxMatchingAngle = 0.49 * pi;

Unnormalised matchedLowPass1 (double fs, double frequency, double gain)
{
    const double w0 = 2.0 * pi * frequency;
    const double ratio = fs / frequency;
    // The analog low-pass magnitude at Nyquist, 1 / sqrt(1 + (fs / 2f)^2), held below 1. With fs
    // four times the corner it is 2 / sqrt(20), about 0.447.
    const double G = std::min (2.0 / std::sqrt (ratio * ratio + 4.0), 0.999999);
    // In that example sqrt(0.447) = 0.669 is lifted to 0.7071. M then lies in [0.7071, 1), so
    // oneMinusM2 is nonzero and at most one half.
    const double M = std::max (std::sqrt (G), 0.7071067811865476);
    const double oneMinusM2 = 1.0 - M * M;
    // Far below the corner's own rate (a corner hundreds of times Nyquist) the angle passes a
    // quarter turn and the tangent wraps round into an unstable pole: held short of it, the
    // section stays a stable, nearly flat low-pass.
    const double T = std::tan (std::min (w0 * std::sqrt (oneMinusM2) / M / (2.0 * fs), maxMatchingAngle));
    const double P = std::sqrt ((M * M - G * G) * oneMinusM2) * T / oneMinusM2;
    // At z = 1 the numerator and denominator are both 2P, giving a DC gain of `gain`. At z = -1
    // they are 2G·gain and 2, giving a Nyquist gain of G·gain.
    return { gain * (G + P), gain * (P - G), 0.0, 1.0 + P, P - 1.0, 0.0 };
}

Unnormalised matchedHighShelf2 (double fs, double frequency, double q, double gain, double q2)
{
    const double Q2 = q2 > 0.0 ? q2 : q;
    const double w0 = 2.0 * pi * frequency;
    const auto H = [&] (double w) { return highShelf2Magnitude (w, w0, q, Q2, gain); };

    // Scaling the numerator by the analog Nyquist magnitude A gives the section gain A at z = -1
    // and 1 at z = 1.
    const double A = H (pi * fs);
    const double B = 1.0 / A;
    // The matching frequency is the corner, held below 0.35 of the sample rate.
    const double wm = std::min (w0, 0.7 * pi * fs);
    const double T = std::tan (wm / (2.0 * fs));
    const double T2 = T / std::sqrt (A);
    // atan undoes the prewarp, so G1 is the analog magnitude at wm itself.
    const double G1 = H (2.0 * fs * std::atan (T));
    const double H2 = 1.0 / H (2.0 * fs * std::atan (T2));

    // Quality factors of pole and zero pair that put the digital magnitude on the analog one.
    double x = 0.0;
    double y = Q2;
    // Fixed-point rounds starting from the numerator Q, in which y is computed from the x just
    // found.
    for (int i = 0; i < 9; ++i)
    {
        x = G1 / std::sqrt (A / (y * y) + (A - 1.0) * (A - 1.0));
        y = H2 / std::sqrt (B / (x * x) + (B - 1.0) * (B - 1.0));
    }

    return { A * (1.0 + T2 / y + T2 * T2), 2.0 * A * (T2 * T2 - 1.0), A * (1.0 - T2 / y + T2 * T2),
             1.0 + T / x + T * T,          2.0 * (T * T - 1.0),       1.0 - T / x + T * T };
}

} // namespace

void prewarped (double* out, PrototypeFilterType type, double sampleRate, double frequency, double q, double gain, double q2)
{
    // The corner in radians per sample, held at 0.995 of Nyquist.
    const double w = std::min (frequency, 0.995 * sampleRate / 2.0) * 2.0 * pi / sampleRate;
    const double s = std::sin (w);
    const double c = std::cos (w);

    // A cut swaps the roles of the two quality factors, so boost and cut are mirror images.
    double qd = q;
    double qn = q2;
    if (q2 > 0.0 && gain < 1.0)
    {
        qd = q2;
        qn = q;
    }

    const double alpha = s / (2.0 * qd);
    const double alphaN = qn > 0.0 ? s / (2.0 * qn) : alpha;
    // The shelf's gain at Nyquist is A·A, which equals the linear `gain`.
    const double A = std::sqrt (gain);
    const double g = gain;
    const double sA = 2.0 * std::sqrt (A);

    Unnormalised k {};
    switch (type)
    {
        // At z = 1 the numerator is 2g·s and the denominator 2s, so the DC gain is g.
        case PrototypeFilterType::LowPass1: k = { g * s, g * s, 0.0, 1.0 + s + c, s - 1.0 - c, 0.0 }; break;
        case PrototypeFilterType::HighPass1: k = { g * (1.0 + c), -g * (1.0 + c), 0.0, 1.0 + s + c, s - 1.0 - c, 0.0 }; break;
        case PrototypeFilterType::HighPass2:
            k = { g * (1.0 + c) / 2.0, -g * (1.0 + c), g * (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha };
            break;
        case PrototypeFilterType::HighShelf2:
            k = { A * ((A + 1.0) + (A - 1.0) * c + sA * alphaN),
                  -2.0 * A * ((A - 1.0) + (A + 1.0) * c),
                  A * ((A + 1.0) + (A - 1.0) * c - sA * alphaN),
                  (A + 1.0) - (A - 1.0) * c + sA * alpha,
                  2.0 * ((A - 1.0) - (A + 1.0) * c),
                  (A + 1.0) - (A - 1.0) * c - sA * alpha };
            break;
    }
    store (out, k);
}

void prototype (double* out, PrototypeFilterType type, double sampleRate, double frequency, double q, double gain, double q2)
{
    switch (type)
    {
        case PrototypeFilterType::LowPass1: store (out, matchedLowPass1 (sampleRate, frequency, gain)); return;
        case PrototypeFilterType::HighShelf2: store (out, matchedHighShelf2 (sampleRate, frequency, q, gain, q2)); return;
        default: prewarped (out, type, sampleRate, frequency, q, gain, q2); return;
    }
}

double magnitudeAt (const double* c, double sampleRate, double frequency)
{
    // z1 is z^-1 on the unit circle at this frequency. The denominator's leading 1 is the a0 that
    // store divided out.
    const auto z1 = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
    const auto z2 = z1 * z1;
    const auto num = c[biquad::b0] + c[biquad::b1] * z1 + c[biquad::b2] * z2;
    const auto den = 1.0 + c[biquad::a1] * z1 + c[biquad::a2] * z2;
    return std::abs (num / den);
}

} // namespace Kestrune::DSP
