#pragma once

#include "framework/dsp/FilterDesign.h"
#include "framework/dsp/Simd.h"
#include "framework/dsp/Stage.h"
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
    transformer and the output transformer. */
class Transformer
{
public:
    explicit Transformer (double saturation) noexcept : saturation (saturation) {}

    /** The coupling high-pass's b0, b1, a1 at this rate: the same in both transformers. */
    static void designCoupling (double* coefficients, double sampleRate) noexcept
    {
        DSP::prewarped (coefficients, DSP::PrototypeFilterType::HighPass1, sampleRate, couplingFrequency, 0.0, 1.0, 0.0);
    }

    void prepare (const DSP::StageSetup& setup) noexcept
    {
        designCoupling (coupling, setup.sampleRate);
        inverseSampleRate = 1.0 / setup.sampleRate;
        fluxLeak = 1.0 - std::exp (-1.0 / (fluxLeakSeconds * setup.sampleRate));
        fluxScale = 1.0 / (saturation / voltGain);
    }

    void reset() noexcept
    {
        std::fill (std::begin (flux), std::end (flux), 0.0);
        std::fill (std::begin (couplingState), std::end (couplingState), 0.0);
    }

    bool isGliding() const noexcept { return false; }
    void skip (int) noexcept {}

    /** One sample's step with this transformer's settings. */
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

    template <int L, typename Frame, bool gliding, typename Chunk>
    KESTRUNE_VECTOR_INLINE Kernel<Frame> kernel (Chunk&) noexcept
    {
        return Kernel<Frame> (*this);
    }

private:
    static constexpr double couplingFrequency = 1.5; // Hz
    static constexpr double fluxLeakSeconds = 5.0;

    const double saturation;
    double coupling[DSP::biquad::numCoefficients] = {};
    double fluxScale = 0.0;
    double fluxLeak = 0.0;
    double inverseSampleRate = 0.0;
    // By channel: neighbouring channels lie side by side, as a frame loads them.
    double flux[maxEngineChannels] = {};
    double couplingState[maxEngineChannels] = {};
};

/** The input transformer, the first stage after the input. */
class InputTransformer : public Transformer
{
public:
    static constexpr double coreSaturation = 0.38; // of full-scale voltage
    InputTransformer() noexcept : Transformer (coreSaturation) {}
};

/** The output transformer, after the tone stage. */
class OutputTransformer : public Transformer
{
public:
    static constexpr double coreSaturation = 0.53; // of full-scale voltage
    OutputTransformer() noexcept : Transformer (coreSaturation) {}
};

} // namespace Kestrune
