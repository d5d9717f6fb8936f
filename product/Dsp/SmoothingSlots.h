#pragma once

namespace Kestrune
{
/** The engine's smoothed values, by slot. Every parameter-driven coefficient glides towards its
    target with one 50 ms one-pole smoother; the frame steps them all together once a sample and
    each stage writes the targets of its own slots. Coefficient groups use the biquad layout
    b0, b1, a1, b2, a2. */
namespace SmoothingSlots
{
    enum Slot : int
    {
        powerMix = 0,
        gainDivisor = 1,
        driveFactor = 2,
        shelfCoefficients = 3,
        highPassMix = 8,
        highPassCoefficients = 9,
        count = 14
    };
} // namespace SmoothingSlots

} // namespace Kestrune
