#include "product/Dsp/ToneStage.h"

#include "framework/dsp/FilterDesign.h"
#include "framework/dsp/MathConstants.h"
#include "product/Dsp/MorvaneConstants.h"
#include "product/Dsp/ShelfModel.h"

#include <cmath>

namespace Kestrune
{
namespace
{
using DSP::pi;
constexpr double bandLimitFrequency = 39500.0;
constexpr double flatShelfFrequency = 1044.1835140564244;
constexpr double flatShelfQ = 0.4349899288414989;
constexpr double butterworthQ = 0.7071067811865475;
constexpr double highPassOffFrequency = 1.0; // "off" is a 1 Hz high-pass
} // namespace

void ToneStage::prepare (double newSampleRate, const double* coupling) noexcept
{
    sampleRate = newSampleRate;
    glide.prepare (sampleRate, parameterGlideSeconds);
    double lowPass[DSP::biquad::numCoefficients];
    DSP::prototype (lowPass, DSP::PrototypeFilterType::LowPass1, sampleRate, bandLimitFrequency, 0.0, 1.0, 0.0);

    // The coupling high-pass and the band-limit low-pass as one biquad.
    namespace bq = DSP::biquad;
    const double hb0 = coupling[bq::b0], hb1 = coupling[bq::b1], ha1 = coupling[bq::a1];
    const double lb0 = lowPass[bq::b0], lb1 = lowPass[bq::b1], la1 = lowPass[bq::a1];
    bandLimit[bq::b0] = hb0 * lb0;
    bandLimit[bq::b1] = hb0 * lb1 + hb1 * lb0;
    bandLimit[bq::a1] = ha1 + la1;
    bandLimit[bq::b2] = hb1 * lb1;
    bandLimit[bq::a2] = ha1 * la1;
}

void ToneStage::reset() noexcept
{
    for (int k = 0; k < 2; ++k)
        for (int c = 0; c < maxEngineChannels; ++c)
            bandLimitState[k][c] = shelfState[k][c] = highPassState[k][c] = 0.0;
    glide.snap();
}

void ToneStage::setDefaults() noexcept
{
    glide.targets[highPassMix] = 0.0;
    phaseInvert = false;
    trim = 0.5f;
    hfGain = 0.5f;
    DSP::prototype (glide.targets + shelf, DSP::PrototypeFilterType::HighShelf2, sampleRate, flatShelfFrequency, flatShelfQ, 1.0,
                    flatShelfQ);
    // Trim at 0 dB without inversion leaves the flat shelf as it is.
    designHighPass (hpCornerTable[2]);
}

void ToneStage::setHighPass (float value) noexcept
{
    glide.targets[highPassMix] = value > 0.5f ? 1.0 : 0.0;
}

void ToneStage::setPhase (float value) noexcept
{
    phaseInvert = (int) value != 0; // only a full 1 inverts
    updateShelf();
}

void ToneStage::setTrim (float value) noexcept
{
    trim = value;
    updateShelf();
}

void ToneStage::setHfGain (float value) noexcept
{
    hfGain = value;
    updateShelf();
}

void ToneStage::updateShelf() noexcept
{
    const auto model = shelfModel ((double) hfGain);
    double* c = glide.targets + shelf;
    DSP::prototype (c, DSP::PrototypeFilterType::HighShelf2, sampleRate, model.omega / (2.0 * pi), model.q, model.gain,
                    std::sqrt (model.gain) * model.q);

    // The output trim (-30..30 dB) and the polarity ride on the shelf's numerator.
    double t = std::pow (10.0, 0.05 * (60.0 * trim - 30.0));
    if (phaseInvert)
        t = -t;
    namespace bq = DSP::biquad;
    c[bq::b0] *= t;
    c[bq::b1] *= t;
    c[bq::b2] *= t;
}

void ToneStage::setHpFreq (float value) noexcept
{
    const double f = hpCornerFrequency (value);
    designHighPass (f > 0.0 ? f : highPassOffFrequency);
}

void ToneStage::designHighPass (double frequency) noexcept
{
    DSP::prewarped (glide.targets + highPass, DSP::PrototypeFilterType::HighPass2, sampleRate, frequency, butterworthQ, 1.0, 0.0);
}

} // namespace Kestrune
