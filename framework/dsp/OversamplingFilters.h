#pragma once

namespace Kestrune::DSP
{
/** Polyphase interpolator and decimator of a 1x/2x/4x oversampled stage. Both are windowed-sinc
    filters of V + 1 = 32 L + 1 taps; the interpolator is split into L phases of 33 taps. */
struct OversamplingFilters
{
    static constexpr int maxFactor = 4;
    static constexpr int phaseTaps = 33;
    static constexpr int maxDecimatorTaps = 32 * maxFactor + 1;

    /** 4 below 50 kHz, 2 below 100 kHz, 1 above. */
    static int factorFor (double sampleRate) noexcept;

    /** Dolph-Chebyshev window of v + 1 points with 72 dB side lobes, 1 at its centre. */
    static double window (int v, int n);

    /** sin(x) / x, 1 near 0. */
    static double sinc (double x) noexcept;

    /** Fills interpolator[j][i] (phase j, tap i; taps past V are 0) and decimator[0..V]. */
    static void design (int factor, double (*interpolator)[phaseTaps], double* decimator);
};

} // namespace Kestrune::DSP
