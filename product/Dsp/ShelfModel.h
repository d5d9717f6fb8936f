#pragma once

#include <cmath>

namespace Kestrune
{
/** The passive HF shelf circuit at knob position d (0..1): linear shelf gain, corner (rad/s)
    and quality factor of the analog section the engine matches. 0.5 is flat. */
struct ShelfModel
{
    double gain, omega, q;
};

namespace ShelfCircuit
{
// Resistors (ohms) and capacitors (farads) of the network around the SHELF potentiometer.
constexpr double r0 = 12500.0;
constexpr double potentiometer = 10000.0; // its wiper loads the network as d (1 - d)
constexpr double r1 = 1700.0;
constexpr double r2 = 8500.0;
constexpr double c1 = 2.2e-8;
constexpr double c2 = 1.2e-8;

// The products the equations use, rounded as the design states them.
constexpr double r0TimesPotentiometer = 1.25e8;
constexpr double r2TimesC1TimesC2 = r2 * c1 * c2; // 2.2439999999999997e-12
constexpr double r1TimesC2 = 2.0399999999999998e-05;
} // namespace ShelfCircuit

inline ShelfModel shelfModel (double d)
{
    using namespace ShelfCircuit;
    const double R = r0 + potentiometer * d * (1.0 - d);
    const double Phi = r0TimesPotentiometer * d + r1 * R;
    const double Plo = r0TimesPotentiometer * (1.0 - d) + r1 * R;
    const double omega = std::sqrt (r2 / (Plo * r2TimesC1TimesC2));
    const double q = 1.0 / ((R * c1 + r1TimesC2) * omega);
    return { Phi / Plo, omega, q };
}

} // namespace Kestrune
