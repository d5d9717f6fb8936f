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

inline ShelfModel shelfModel (double d)
{
    const double R = 12500.0 + 10000.0 * d * (1.0 - d);
    const double Phi = 1.25e8 * d + 1700.0 * R;
    const double Plo = 1.25e8 * (1.0 - d) + 1700.0 * R;
    const double omega = std::sqrt (8500.0 / (Plo * 2.2439999999999997e-12));
    const double q = 1.0 / ((R * 2.2e-8 + 2.0399999999999998e-05) * omega);
    return { Phi / Plo, omega, q };
}

} // namespace Kestrune
