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

/** The input and output transformers of the channel: the same coupling high-pass, cores that
    saturate at 0.38 and 0.53 of full-scale voltage, and a state per channel. */
class Transformers
{
public:
    static constexpr int maxChannels = maxEngineChannels;

    void prepare (double sampleRate) noexcept
    {
        DSP::prototype (coupling, DSP::PrototypeFilterType::HighPass1, sampleRate, couplingFrequency, 0.0, 1.0, 0.0);
        inverseSampleRate = 1.0 / sampleRate;
        fluxLeak = 1.0 - std::exp (-1.0 / (fluxLeakSeconds * sampleRate));
        fluxScale[0] = 1.0 / (inputSaturation / voltGain);
        fluxScale[1] = 1.0 / (outputSaturation / voltGain);
    }

    void reset() noexcept
    {
        std::fill (std::begin (inputFlux), std::end (inputFlux), 0.0);
        std::fill (std::begin (outputFlux), std::end (outputFlux), 0.0);
        std::fill (std::begin (inputCouplingState), std::end (inputCouplingState), 0.0);
        std::fill (std::begin (outputCouplingState), std::end (outputCouplingState), 0.0);
    }

    /** The states of one channel, or of channels side by side (`Frame` DSP::Double2), held in
        registers for the length of a block. */
    template <typename Frame>
    struct State
    {
        Frame inputCoupling, inputFlux, outputCoupling, outputFlux;
    };

    /** The states of the channels from `first` on, as many as a frame has lanes. */
    template <typename Frame>
    KESTRUNE_VECTOR_INLINE State<Frame> state (int first) const noexcept
    {
        return { DSP::loadFrame<Frame> (inputCouplingState + first), DSP::loadFrame<Frame> (inputFlux + first),
                 DSP::loadFrame<Frame> (outputCouplingState + first), DSP::loadFrame<Frame> (outputFlux + first) };
    }

    template <typename Frame>
    KESTRUNE_VECTOR_INLINE void keep (int first, const State<Frame>& s) noexcept
    {
        DSP::storeFrame (inputCouplingState + first, s.inputCoupling);
        DSP::storeFrame (inputFlux + first, s.inputFlux);
        DSP::storeFrame (outputCouplingState + first, s.outputCoupling);
        DSP::storeFrame (outputFlux + first, s.outputFlux);
    }

    TransformerStep inputStep() const noexcept { return { coupling, fluxScale[0], fluxLeak, inverseSampleRate }; }
    TransformerStep outputStep() const noexcept { return { coupling, fluxScale[1], fluxLeak, inverseSampleRate }; }

    double coupling[5] = {};
    double fluxScale[2] = {};
    double fluxLeak = 0.0;
    double inverseSampleRate = 0.0;
    double inputFlux[maxChannels] = {};
    double outputFlux[maxChannels] = {};
    double inputCouplingState[maxChannels] = {};
    double outputCouplingState[maxChannels] = {};

private:
    static constexpr double couplingFrequency = 1.5; // Hz
    static constexpr double fluxLeakSeconds = 5.0;
    static constexpr double inputSaturation = 0.38;  // of full-scale voltage
    static constexpr double outputSaturation = 0.53;
};

} // namespace Kestrune
