#pragma once

#include "framework/dsp/FilterDesign.h"
#include "framework/dsp/Simd.h"
#include "product/Dsp/EngineLimits.h"
#include "product/Dsp/MorvaneConstants.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Kestrune
{
/** One step of a transformer model: a 1.5 Hz coupling high-pass whose input gain falls as
    1 - flux^4 while the core flux, the leaky integral of the output, approaches saturation.
    The gain always uses the flux of the previous sample. `Frame` is one channel's double or
    channels side by side (DSP::Double2). */
struct TransformerStep
{
    const double* coupling; // b0, b1, a1 of the first-order high-pass
    double fluxScale;
    double fluxLeak;
    double inverseSampleRate;

    template <typename Frame>
    KESTRUNE_VECTOR_INLINE Frame operator() (Frame x, Frame& couplingState, Frame& flux) const noexcept
    {
        const Frame phi = flux;
        const Frame phi2 = phi * phi;
        const Frame phi4 = phi2 * phi2;
        const Frame driven = (1.0 - phi4) * x;
        const Frame y = coupling[0] * driven + couplingState;

        // The next flux is phi - leak phi + y / fs * scale. With y = b0 x + state - b0 x phi^4
        // written out, only phi^4 and one multiply-add lie between one sample's flux and the
        // next: the recursion that bounds a single channel's speed.
        const double k = inverseSampleRate * fluxScale;
        const Frame kx = (k * coupling[0]) * x;
        const Frame next = ((k * couplingState + kx) + (phi - fluxLeak * phi)) - kx * phi4;
        couplingState = coupling[1] * driven - coupling[2] * y;
        // The core flux never leaves -1..1, and a NaN lands on -1. Written as a max and a min
        // (no branch, nothing for the predictor to miss, one cycle each on the recursion).
        const Frame lower = Frame {} - 1.0;
        const Frame upper = Frame {} + 1.0;
        flux = DSP::lesserOf (DSP::greaterOf (next, lower), upper);
        return y;
    }
};

/** A transformer of the channel: the coupling high-pass and a core that saturates at a given
    fraction of full-scale voltage, with a state per channel. The channel has two, the input
    transformer (0.38) and the output transformer (0.53). */
class Transformer
{
public:
    static constexpr double inputSaturation = 0.38; // of full-scale voltage
    static constexpr double outputSaturation = 0.53;

    explicit Transformer (double saturation) noexcept : saturation (saturation) {}

    void prepare (double sampleRate) noexcept
    {
        DSP::prewarped (coupling, DSP::PrototypeFilterType::HighPass1, sampleRate, couplingFrequency, 0.0, 1.0, 0.0);
        inverseSampleRate = 1.0 / sampleRate;
        fluxLeak = 1.0 - std::exp (-1.0 / (fluxLeakSeconds * sampleRate));
        fluxScale = 1.0 / (saturation / voltGain);
    }

    void reset() noexcept
    {
        std::fill (std::begin (flux), std::end (flux), 0.0);
        std::fill (std::begin (couplingState), std::end (couplingState), 0.0);
    }

    TransformerStep step() const noexcept { return { coupling, fluxScale, fluxLeak, inverseSampleRate }; }

    /** The transformer sample by sample, its states in locals while the kernel lives. */
    template <typename Frame>
    class Kernel
    {
    public:
        KESTRUNE_VECTOR_INLINE explicit Kernel (Transformer& owner) noexcept
            : owner (owner), transform (owner.step()), coupling (DSP::loadFrame<Frame> (owner.couplingState)),
              flux (DSP::loadFrame<Frame> (owner.flux))
        {}

        KESTRUNE_VECTOR_INLINE ~Kernel()
        {
            DSP::storeFrame (owner.couplingState, coupling);
            DSP::storeFrame (owner.flux, flux);
        }

        Kernel (const Kernel&) = delete;
        Kernel& operator= (const Kernel&) = delete;

        KESTRUNE_VECTOR_INLINE Frame operator() (Frame x, int) noexcept { return transform (x, coupling, flux); }

    private:
        Transformer& owner;
        const TransformerStep transform;
        Frame coupling, flux;
    };

    template <typename Frame>
    KESTRUNE_VECTOR_INLINE Kernel<Frame> kernel() noexcept
    {
        return Kernel<Frame> (*this);
    }

    double coupling[DSP::biquad::numCoefficients] = {};
    double fluxScale = 0.0;
    double fluxLeak = 0.0;
    double inverseSampleRate = 0.0;
    // By channel: neighbouring channels lie side by side, as a frame loads them.
    double flux[maxEngineChannels] = {};
    double couplingState[maxEngineChannels] = {};

private:
    static constexpr double couplingFrequency = 1.5; // Hz
    static constexpr double fluxLeakSeconds = 5.0;

    double saturation;
};

} // namespace Kestrune
