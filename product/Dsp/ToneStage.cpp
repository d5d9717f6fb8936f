/*
 * Prepare fixes the band-limit biquad from the transformer's coupling and a 39.5 kHz first-order
 * low-pass. The setters write shelf and high-pass coefficients into the glide's targets, which the
 * kernel steps towards sample by sample. Trim and polarity ride on the shelf's numerator, so each
 * of the three shelf setters redesigns the whole shelf from the stored position, trim and
 * polarity. The designs read sampleRate, which only prepare sets.
 */
#include "product/Dsp/ToneStage.h"

#include "framework/dsp/FilterDesign.h"
#include "framework/dsp/MathConstants.h"
#include "product/Dsp/ShelfModel.h"
#include "product/Dsp/Transformer.h"

#include <cmath>

namespace Kestrune
{
namespace
{
using DSP::pi;
constexpr double bandLimitFrequency = 39500.0;
constexpr double butterworthQ = 0.7071067811865475;
constexpr double highPassOffFrequency = 1.0; // "off" is a 1 Hz high-pass
} // namespace

void ToneStage::prepare (const DSP::StageSetup& setup) noexcept
{
    sampleRate = setup.sampleRate;
    glide.prepare (sampleRate, parameterGlideSeconds);
    double coupling[DSP::biquad::numCoefficients], lowPass[DSP::biquad::numCoefficients];
    Transformer::designCoupling (coupling, sampleRate);
    DSP::prototype (lowPass, DSP::PrototypeFilterType::LowPass1, sampleRate, bandLimitFrequency, 0.0, 1.0, 0.0);

    // The coupling high-pass and the band-limit low-pass as one biquad.
    namespace bq = DSP::biquad;
    // Only first-order terms are read. The product gives b2 = hb1*lb1 and a2 = ha1*la1.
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
    // Clears both states of each biquad for all maxEngineChannels channels, not only the active
    // ones.
    for (int k = 0; k < 2; ++k)
        for (int c = 0; c < maxEngineChannels; ++c)
            bandLimitState[k][c] = shelfState[k][c] = highPassState[k][c] = 0.0;
    glide.snap();
}

void ToneStage::setHighPass (double value) noexcept
{
    glide.targets[highPassMix] = value > 0.5 ? 1.0 : 0.0;
}

void ToneStage::setPhase (double value) noexcept
{
    // Truncation: 0.99 stays upright, 1 inverts.
    phaseInvert = (int) value != 0;
    updateShelf();
}

void ToneStage::setTrim (double newTrimDb) noexcept
{
    trimDb = newTrimDb;
    updateShelf();
}

void ToneStage::setHfGain (double position) noexcept
{
    shelfPosition = position;
    updateShelf();
}

void ToneStage::updateShelf() noexcept
{
    // Position 0.5 makes the model's gain 1, a flat shelf before the trim is applied.
    const auto model = shelfModel (shelfPosition);
    double* c = glide.targets + shelf;
    DSP::prototype (c, DSP::PrototypeFilterType::HighShelf2, sampleRate, model.omega / (2.0 * pi), model.q, model.gain,
                    std::sqrt (model.gain) * model.q);

    // The output trim and the polarity ride on the shelf's numerator.
    double t = std::pow (10.0, 0.05 * trimDb);
    // t is the linear trim, so -6 dB gives about 0.501. Negating it flips the polarity and leaves
    // the shelf's poles untouched.
    if (phaseInvert)
        t = -t;
    namespace bq = DSP::biquad;
    c[bq::b0] *= t;
    c[bq::b1] *= t;
    c[bq::b2] *= t;
}

void ToneStage::setHpFreq (double frequency) noexcept
{
    // Zero or negative corners become the 1 Hz high-pass. Whether it is heard is left to the mix
    // switch.
    designHighPass (frequency > 0.0 ? frequency : highPassOffFrequency);
}

void ToneStage::designHighPass (double frequency) noexcept
{
    // Butterworth Q; this writes only the high-pass slots of the targets.
    DSP::prewarped (glide.targets + highPass, DSP::PrototypeFilterType::HighPass2, sampleRate, frequency, butterworthQ, 1.0, 0.0);
}

} // namespace Kestrune
