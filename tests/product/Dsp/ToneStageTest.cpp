#include "framework/dsp/FusedLoop.h"
#include "product/Dsp/ChainChunk.h"
#include "product/Dsp/ToneStage.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace Kestrune;
using namespace Kestrune::Testing;

namespace
{
constexpr double toneRate = 48000.0;

/** A tone stage at 48 kHz: flat shelf, 0 dB trim, high-pass out at 80 Hz. */
struct Tone
{
    ToneStage stage;
    Tone()
    {
        stage.prepare ({ toneRate, 1 });
        stage.setHighPass (0.0);
        stage.setPhase (0.0);
        stage.setTrim (0.0);
        stage.setHfGain (0.5);
        stage.setHpFreq (80.0);
    }

    /** The stage's impulse response, its settings taking effect at once. */
    std::vector<double> impulseResponse (int length = 4 * (int) toneRate)
    {
        stage.reset();
        auto y = impulse (length);
        ChainChunk<double, double> chunk {};
        for (int start = 0; start < length; start += chunkLength)
            DSP::runFused (y.data() + start, std::min (chunkLength, length - start), stage.kernel<1, double, false> (chunk));
        return y;
    }
};

double magnitudeAt (const std::vector<double>& h, double frequency)
{
    std::complex<double> sum;
    const double w = 2.0 * M_PI * frequency / toneRate;
    for (size_t n = 0; n < h.size(); ++n)
        sum += h[n] * std::polar (1.0, -w * (double) n);
    return std::abs (sum);
}
} // namespace

// The shelf against the flat setting: unity far below its corner, the circuit's gain at the top
// of the band (the model's +-16.8 dB shelf, a little less where the digital shelf meets Nyquist).
TEST (ToneStage, ShelfGainsFollowThePotentiometer)
{
    Tone flat;
    const auto reference = flat.impulseResponse();
    const struct
    {
        double position, top;
    } cases[] = { { 0.0, 0.152805 }, { 0.5, 1.0 }, { 1.0, 6.544286 } };
    for (const auto& c : cases)
    {
        Tone tone;
        tone.stage.setHfGain (c.position);
        const auto h = tone.impulseResponse();
        EXPECT_NEAR (magnitudeAt (h, 10.0) / magnitudeAt (reference, 10.0), 1.0, 1e-3) << c.position;
        EXPECT_NEAR (magnitudeAt (h, 23999.999) / magnitudeAt (reference, 23999.999), c.top, 2e-5) << c.position;
    }
}

// The high-pass, switched in, is 3 dB down at its corner (a Butterworth pair prewarped to it); a
// corner of 0 is "off", a 1 Hz high-pass.
TEST (ToneStage, HighPassIsThreeDecibelsDownAtItsCorner)
{
    Tone out;
    const auto reference = out.impulseResponse();
    for (double corner : { 0.0, 20.0, 40.0, 80.0, 160.0, 320.0 })
    {
        Tone tone;
        tone.stage.setHpFreq (corner);
        tone.stage.setHighPass (1.0);
        const double at = corner > 0.0 ? corner : 1.0;
        EXPECT_NEAR (magnitudeAt (tone.impulseResponse(), at) / magnitudeAt (reference, at), std::sqrt (0.5), 1e-6) << corner;
    }
}

TEST (ToneStage, TrimAndPolarityScaleTheWholeResponse)
{
    Tone flat;
    const auto reference = flat.impulseResponse (4800);
    const struct
    {
        double trimDb, phase, gain;
    } cases[] = { { -30.0, 0.0, 0.0316227766 }, { 30.0, 0.0, 31.6227766 }, { 0.0, 1.0, -1.0 }, { 6.0, 0.7, 1.99526231 } };
    for (const auto& c : cases)
    {
        Tone tone;
        tone.stage.setTrim (c.trimDb);
        tone.stage.setPhase (c.phase);
        const auto h = tone.impulseResponse (4800);
        for (size_t n = 0; n < h.size(); ++n)
            ASSERT_NEAR (h[n], c.gain * reference[n], 1e-8 * std::abs (c.gain)) << c.trimDb << " dB, sample " << n;
    }
}
