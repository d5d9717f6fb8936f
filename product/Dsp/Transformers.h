#pragma once

#include "framework/dsp/FilterDesign.h"
#include "product/Dsp/EngineLimits.h"
#include "product/Dsp/MorvaneConstants.h"

#include <algorithm>
#include <cmath>
#include <iterator>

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

    /** One channel's states, held in registers for the length of a block. */
    struct Channel
    {
        double inputCoupling, inputFlux, outputCoupling, outputFlux;
    };

    Channel channel (int c) const noexcept { return { inputCouplingState[c], inputFlux[c], outputCouplingState[c], outputFlux[c] }; }

    void keep (int c, const Channel& ch) noexcept
    {
        inputCouplingState[c] = ch.inputCoupling;
        inputFlux[c] = ch.inputFlux;
        outputCouplingState[c] = ch.outputCoupling;
        outputFlux[c] = ch.outputFlux;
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
