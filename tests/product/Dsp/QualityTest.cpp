#include "product/Dsp/MorvaneDsp.h"
#include "tests/support/EngineRunner.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kestrune;
using namespace Kestrune::Testing;
namespace P = Kestrune::MorvaneParameters;

namespace
{
// The Quality selector's normalised positions.
constexpr float eco = 0.0f, standard = 0.5f, high = 1.0f;

const struct
{
    const char* name;
    float position;
    Quality quality;
} qualities[] = { { "Eco", eco, Quality::eco }, { "Standard", standard, Quality::standard }, { "High", high, Quality::high } };

/** A stereo engine at `rate` with the quality in place from the first sample. */
std::unique_ptr<MorvaneDsp> engineAt (double rate, float quality, std::vector<std::pair<int, float>> settings = {})
{
    auto engine = std::make_unique<MorvaneDsp>();
    engine->prepareToPlay (rate, 64, 2, 2);
    engine->parameterChanged (P::quality, quality);
    for (const auto& [index, value] : settings)
        engine->parameterChanged (index, value);
    engine->reset();
    return engine;
}

double decibels (double ratio)
{
    return 20.0 * std::log10 (ratio);
}
} // namespace

TEST (Quality, EachQualityRunsAtItsOwnConstantLatencyAndTheDryPathMatchesIt)
{
    // With the power off the output is the dry input, exactly the latency late; with it on the
    // processed signal lines up with it (a blend of the two then adds, not combs).
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto& q : qualities)
        {
            auto engine = engineAt (rate, q.position, { { P::power, 0.0f } });
            const auto x = noise (0.5, 2048);
            const auto y = runEngine (*engine, { x, x }, 64);
            EXPECT_EQ (engine->quality(), q.quality);
            const int latency = engine->latency();
            EXPECT_LE (latency, MorvaneDsp::maxLatency);
            if (q.quality == Quality::standard)
            {
                EXPECT_EQ (latency, MorvaneDsp::standardLatency) << rate;
            }
            for (size_t n = 0; n < x.size(); ++n)
                ASSERT_EQ (y[0][n], n >= (size_t) latency ? x[n - (size_t) latency] : 0.0)
                    << q.name << " at " << rate << ", sample " << n;
        }
}

TEST (Quality, APreparationAtAnotherRateBringsThatRatesLatency)
{
    // The same engine, prepared at one rate and then another, runs and reports the quality's
    // latency at the rate it now runs at, its dry path as late.
    MorvaneDsp engine;
    int latencyAt48 = 0;
    for (const double rate : { 48000.0, 44100.0, 96000.0, 48000.0 })
    {
        engine.prepareToPlay (rate, 64, 2, 2);
        engine.parameterChanged (P::quality, high);
        engine.parameterChanged (P::power, 0.0f);
        engine.reset();
        const auto x = noise (0.5, 1024);
        const auto y = runEngine (engine, { x, x }, 64);
        const int latency = static_cast<const BaseDsp&> (engine).latency();
        if (rate == 48000.0 && latencyAt48 == 0)
            latencyAt48 = latency;
        for (size_t n = (size_t) latency; n < x.size(); ++n)
            ASSERT_EQ (y[0][n], x[n - (size_t) latency]) << rate << ", sample " << n;
    }
    EXPECT_EQ (static_cast<const BaseDsp&> (engine).latency(), latencyAt48);
    engine.prepareToPlay (44100.0, 64, 2, 2);
    EXPECT_NE (static_cast<const BaseDsp&> (engine).latency(), latencyAt48) << "High's latency differs between 44.1 and 48 kHz";
}

TEST (Quality, TheProcessedSignalIsAsLateAsTheLatencySaysAndAsFlatAsStandards)
{
    // A low-level 5 kHz tone (where the drive is linear) comes out of every quality with the
    // level and the phase Standard gives it, once each is moved by its own latency.
    for (const double rate : { 44100.0, 48000.0 })
    {
        const double f = 5000.0;
        const auto x = sine (f, 0.001, rate, 8192);
        std::vector<std::vector<double>> out;
        std::vector<int> latencies;
        for (const auto& q : qualities)
        {
            auto engine = engineAt (rate, q.position);
            out.push_back (runEngine (*engine, { x, x }, 64)[0]);
            latencies.push_back (engine->latency());
        }
        const auto& reference = out[1];
        for (const size_t k : { (size_t) 0, (size_t) 2 })
        {
            double worst = 0.0;
            for (size_t n = 4096; n + MorvaneDsp::maxLatency < x.size(); ++n)
                worst = std::max (worst, std::abs (out[k][n - (size_t) latencies[1] + (size_t) latencies[k]] - reference[n]));
            // 0.1 dB of the amplitude; High's shaper, which smooths over one sample of its sixteen
            // times the rate, is half such a sample (1/32 of a sample here) later still.
            const double smoothing = qualities[k].quality == Quality::high ? 2.0 * M_PI * f / (32.0 * rate) : 0.0;
            EXPECT_LT (worst, (0.0116 + 1.1 * smoothing) * amplitudeAt (reference, 4096, f, rate))
                << qualities[k].name << " at " << rate;
        }
    }
}

TEST (Quality, TheCharacterIsStandardsBelowTenKilohertz)
{
    // Harmonics and response are the channel's: THD of a 1 kHz sine into saturation and the
    // level of sines across the band within 0.1 dB of Standard.
    const double rate = 48000.0;
    const auto thdAndLevel = [&] (float quality, double f, double amplitude) {
        auto engine = engineAt (rate, quality, { { P::preDrive, 0.5f } });
        const auto y = runEngine (*engine, { sine (f, amplitude, rate, 24000), sine (f, amplitude, rate, 24000) }, 64)[0];
        const double fundamental = amplitudeAt (y, 12000, f, rate);
        double harmonics = 0.0;
        for (int h = 2; h * f <= 10000.0; ++h)
            harmonics += std::pow (amplitudeAt (y, 12000, h * f, rate), 2.0);
        return std::pair { decibels (std::sqrt (harmonics) / fundamental), decibels (fundamental) };
    };
    for (const double f : { 100.0, 1000.0, 3000.0 })
        for (const double amplitude : { 0.001, 0.3 })
        {
            const auto [standardThd, standardLevel] = thdAndLevel (standard, f, amplitude);
            for (const float q : { eco, high })
            {
                const auto [thd, level] = thdAndLevel (q, f, amplitude);
                EXPECT_NEAR (level, standardLevel, 0.1) << "quality " << q << ", " << f << " Hz at " << amplitude;
                if (amplitude > 0.1)
                {
                    EXPECT_NEAR (thd, standardThd, 0.1) << "quality " << q << ", " << f << " Hz at " << amplitude;
                }
            }
        }
    for (const double f : { 5000.0, 10000.0 })
    {
        const double standardLevel = thdAndLevel (standard, f, 0.001).second;
        for (const float q : { eco, high })
            EXPECT_NEAR (thdAndLevel (q, f, 0.001).second, standardLevel, 0.1) << "quality " << q << ", " << f << " Hz";
    }
}

TEST (Quality, AChangeFadesOutAndBackInsteadOfJumping)
{
    // A tone at half scale, the quality changed mid-stream each way: the output never steps
    // further than the tone itself does, dips to silence once, and comes back at the new
    // latency, which the engine then reports.
    const double rate = 48000.0, f = 440.0;
    for (const auto& from : qualities)
        for (const auto& to : qualities)
        {
            if (from.quality == to.quality)
                continue;
            auto engine = engineAt (rate, from.position, { { P::preGain, 0.0f } });
            const auto x = sine (f, 0.5, rate, 9600);
            const auto before = runEngine (*engine, { x, x }, 64)[0];
            engine->parameterChanged (P::quality, to.position);
            const auto y = runEngine (*engine,
                                      { sine (f, 0.5, rate, 9600, 2.0 * M_PI * f * 9600 / rate),
                                        sine (f, 0.5, rate, 9600, 2.0 * M_PI * f * 9600 / rate) },
                                      64)[0];
            EXPECT_EQ (engine->quality(), to.quality);
            double toneStep = 0.0, largestStep = std::abs (y[0] - before.back());
            for (size_t n = 4800; n < before.size(); ++n)
                toneStep = std::max (toneStep, std::abs (before[n] - before[n - 1]));
            for (size_t n = 1; n < y.size(); ++n)
                largestStep = std::max (largestStep, std::abs (y[n] - y[n - 1]));
            EXPECT_LT (largestStep, 1.2 * toneStep) << from.name << " to " << to.name;
            // Somewhere in the first 20 ms half a millisecond is all but silent: the dip.
            // (Checked over the first 960 samples: the fades and the silence between last
            // 480 samples and twice the latency.)
            const auto rmsOf = [] (const std::vector<double>& v, size_t from, size_t count) {
                double sum = 0.0;
                for (size_t n = from; n < from + count; ++n)
                    sum += v[n] * v[n];
                return std::sqrt (sum / (double) count);
            };
            const double steady = rmsOf (before, 4800, 4800);
            double quietest = steady;
            for (size_t n = 0; n + 24 <= 960; ++n)
                quietest = std::min (quietest, rmsOf (y, n, 24));
            EXPECT_LT (quietest, 0.05 * steady) << from.name << " to " << to.name << ": it fades through silence";
            // Settled, the output is what an engine that ran at the new quality all along gives.
            auto settled = engineAt (rate, to.position, { { P::preGain, 0.0f } });
            std::vector<double> all (x);
            for (size_t n = 0; n < 9600; ++n)
                all.push_back (0.5 * std::sin (2.0 * M_PI * f * (double) (9600 + n) / rate));
            const auto reference = runEngine (*settled, { all, all }, 64)[0];
            double worst = 0.0;
            for (size_t n = 4800; n < y.size(); ++n)
                worst = std::max (worst, std::abs (y[n] - reference[9600 + n]));
            EXPECT_LT (worst, 1e-3) << from.name << " to " << to.name;
        }
}

TEST (Quality, RenderQualityRunsHighWhileTheHostRendersOnly)
{
    const struct
    {
        float renderQuality;
        bool rendering;
        Quality expected;
    } cases[] = {
        { 0.0f, false, Quality::standard }, // As Quality
        { 0.0f, true, Quality::standard },
        { 1.0f, false, Quality::standard }, // High, live
        { 1.0f, true, Quality::high },      // High, rendering
    };
    for (const auto& c : cases)
    {
        auto engine = engineAt (48000.0, standard, { { P::renderQuality, c.renderQuality } });
        engine->setRendering (c.rendering);
        const auto x = noise (0.1, 2048);
        runEngine (*engine, { x, x }, 64);
        EXPECT_EQ (engine->quality(), c.expected) << c.renderQuality << (c.rendering ? ", rendering" : ", live");
        // And back when the render ends.
        engine->setRendering (false);
        runEngine (*engine, { x, x }, 64);
        EXPECT_EQ (engine->quality(), Quality::standard) << c.renderQuality;
    }
}
