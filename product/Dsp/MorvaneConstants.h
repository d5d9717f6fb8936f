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

/** The "HP Freq" value whose corner is `hz`: the inverse of hpCornerFrequency, the end segments
    carried on beyond 0 and 320 Hz (so a value out of range reads as one, for the caller to clamp). */
inline double hpCornerValue (double hz) noexcept
{
    int i = 0;
    while (i < 3 && hz > hpCornerTable[i + 1])
        ++i;
    return (i + (hz - hpCornerTable[i]) / (hpCornerTable[i + 1] - hpCornerTable[i])) / 4.0;
}

} // namespace Kestrune
