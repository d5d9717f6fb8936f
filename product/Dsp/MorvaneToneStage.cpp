// Tone stage of MorvaneDsp: band limit, HF shelf carrying trim and polarity, switchable high-pass.
#include "MorvaneDsp.h"

#include "../../framework/dsp/FilterDesign.h"
#include "MorvaneConstants.h"
#include "ShelfModel.h"

#include <cmath>

namespace Kestrune
{
namespace
{
// Used only as the divisor that turns the shelf model's corner from rad/s into Hz.
constexpr double pi = 3.141592653589793;
constexpr double flatShelfFrequency = 1044.1835140564244;
constexpr double flatShelfQ = 0.4349899288414989;

} // namespace

void MorvaneDsp::designToneStage()
{
    // Only b0, b1 and a1 of this first-order low-pass are read below, so the product that follows
    // holds only if its second-order terms come out zero.
    double lowPass[5];
    DSP::prewarped (lowPass, DSP::PrototypeFilterType::LowPass1, sampleRate, 39500.0, 0.0, 1.0, 0.0);

    // The coupling high-pass and the band-limit low-pass as one biquad.
    namespace bq = DSP::biquad;
    const double hb0 = coupling[bq::b0], hb1 = coupling[bq::b1], ha1 = coupling[bq::a1];
    const double lb0 = lowPass[bq::b0], lb1 = lowPass[bq::b1], la1 = lowPass[bq::a1];
    // Multiplying (hb0 + hb1 z^-1)(lb0 + lb1 z^-1) gives these numerator terms. The denominators
    // multiply the same way, so a1 is the sum of the two first-order terms and a2 is their
    // product.
    bandLimit[bq::b0] = hb0 * lb0;
    bandLimit[bq::b1] = hb0 * lb1 + hb1 * lb0;
    bandLimit[bq::a1] = ha1 + la1;
    bandLimit[bq::b2] = hb1 * lb1;
    bandLimit[bq::a2] = ha1 * la1;
}

void MorvaneDsp::setToneDefaults() noexcept
{
    // Defaults: the high-pass mixed out, no inversion, and trim and HF gain at their midpoints,
    // which updateShelf maps to 0 dB and a flat shelf.
    targets[highPassMix] = 0.0;
    phaseInvert = false;
    trim = 0.5f;
    hfGain = 0.5f;
    DSP::prewarped (targets + shelfCoefficients, DSP::PrototypeFilterType::HighShelf2, sampleRate,
                    flatShelfFrequency, flatShelfQ, 1.0, flatShelfQ);
    // Trim at 0 dB without inversion leaves the flat shelf as it is.
    designHighPass (HPFREQ[2]);
}

void MorvaneDsp::setHighPass (float value) noexcept
{
    // Above one half the mix target is exactly 1, otherwise exactly 0; no value in between is
    // kept.
    targets[highPassMix] = value > 0.5f ? 1.0 : 0.0;
}

void MorvaneDsp::setPhase (float value) noexcept
{
    // Truncation keeps 0.99 upright; only values of 1 or more, or -1 or less, invert.
    phaseInvert = (int) value != 0; // only a full 1 inverts
    updateShelf();
}

void MorvaneDsp::setTrim (float value) noexcept
{
    trim = value;
    updateShelf();
}

void MorvaneDsp::setHfGain (float value) noexcept
{
    hfGain = value;
    updateShelf();
}

void MorvaneDsp::updateShelf() noexcept
{
    const auto shelf = shelfModel ((double) hfGain);
    double* c = targets + shelfCoefficients;
    DSP::prewarped (c, DSP::PrototypeFilterType::HighShelf2, sampleRate, shelf.omega / (2.0 * pi), shelf.q,
                    shelf.gain, std::sqrt (shelf.gain) * shelf.q);

    // Trim 0..1 spans -30..+30 dB: 0.5 gives 10^0 = 1 and 1.0 gives 10^1.5, about 31.6. Scaling
    // b0, b1 and b2 by t scales the whole shelf's output, so gain and polarity need no step of
    // their own.
    double t = std::pow (10.0, 0.05 * (60.0 * trim - 30.0));
    if (phaseInvert)
        t = -t;
    namespace bq = DSP::biquad;
    c[bq::b0] *= t;
    c[bq::b1] *= t;
    c[bq::b2] *= t;
}

void MorvaneDsp::setHPFreq (float value) noexcept
{
    const double f = hpCornerFrequency (value);
    // A corner of 0 or less from hpCornerFrequency means off.
    designHighPass (f > 0.0 ? f : 1.0); // "off" is a 1 Hz high-pass
}

void MorvaneDsp::designHighPass (double frequency) noexcept
{
    static constexpr double q = 0.7071067811865475;
    DSP::prototype (targets + highPassCoefficients, DSP::PrototypeFilterType::HighPass2, sampleRate, frequency, q, 1.0, 0.0);
}

} // namespace Kestrune
