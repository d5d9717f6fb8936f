#pragma once

namespace Kestrune
{
/** Peak voltage that digital full scale stands for: a +24 dBu sine, sqrt(1.2) * 10^(24/20). */
constexpr double voltGain = 17.361635054946568;

/** High-pass corner frequencies (Hz) at "HP Freq" 0, 0.25, 0.5, 0.75 and 1. */
constexpr double hpCornerTable[5] = { 0.0, 40.0, 80.0, 160.0, 320.0 };

/** Corner frequency for an "HP Freq" value, interpolated linearly between the table entries;
    0 means off. Shared by the engine and the parameter's value text. */
inline double hpCornerFrequency (double value) noexcept
{
    const double h = value > 1.0 ? 4.0 : 4.0 * (value > 0.0 ? value : 0.0);
    const int i = (int) h;
    const int next = (i < 3 ? i : 3) + 1;
    return hpCornerTable[i] + (hpCornerTable[next] - hpCornerTable[i]) * (h - i);
}

} // namespace Kestrune
