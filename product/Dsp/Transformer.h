#pragma once

namespace Kestrune
{
/** One step of a transformer model: a 1.5 Hz coupling high-pass whose input gain falls as
    1 - flux^4 while the core flux, the leaky integral of the output, approaches saturation.
    The gain always uses the flux of the previous sample. */
struct TransformerStep
{
    const double* coupling; // b0, b1, a1 of the first-order high-pass
    double fluxScale;
    double fluxLeak;
    double inverseSampleRate;

    double operator() (double x, double& couplingState, double& flux) const noexcept
    {
        const double phi = flux;
        const double phi2 = phi * phi;
        const double driven = (1.0 - phi2 * phi2) * x;
        const double y = coupling[0] * driven + couplingState;
        couplingState = coupling[1] * driven - coupling[2] * y;

        const double next = ((inverseSampleRate * y) * fluxScale) - fluxLeak * phi + phi;
        // Written so that a NaN lands on a limit too: the core flux never leaves -1..1.
        flux = next > 1.0 ? 1.0 : (next >= -1.0 ? next : -1.0);
        return y;
    }
};

} // namespace Kestrune
