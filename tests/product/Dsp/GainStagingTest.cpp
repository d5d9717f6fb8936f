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
constexpr double blendRate = 48000.0;

struct Value
{
    P::Index index;
    float value;
};

/** A mono engine at 48 kHz with these settings in place from the first sample. */
std::unique_ptr<MorvaneDsp> engineWith (const std::vector<Value>& settings)
{
    auto engine = std::make_unique<MorvaneDsp>();
    engine->prepareToPlay (blendRate, 64, 1, 1);
    for (const auto& s : settings)
        engine->parameterChanged (s.index, s.value);
    engine->reset();
    return engine;
}

double largestStepFrom (const std::vector<double>& x, size_t from)
{
    double step = 0;
    for (size_t n = std::max<size_t> (from, 1); n < x.size(); ++n)
        step = std::max (step, std::abs (x[n] - x[n - 1]));
    return step;
}

/** A first-order high-pass at 20 Hz. */
std::vector<double> withoutInfrasound (std::vector<double> x)
{
    const double pole = std::exp (-2.0 * M_PI * 20.0 / blendRate);
    double previousIn = 0.0, previousOut = 0.0;
    for (auto& v : x)
    {
        previousOut = pole * (previousOut + v - previousIn);
        previousIn = v;
        v = previousOut;
    }
    return x;
}

double amplitude (const std::vector<double>& x, size_t from)
{
    double sum = 0;
    for (size_t n = from; n < x.size(); ++n)
        sum += x[n] * x[n];
    return std::sqrt (2.0 * sum / (double) (x.size() - from));
}
} // namespace

// At 0 % the output is the input, only delayed by the latency: whatever the processed path does,
// with the power off, the polarity inverted, the drive at full or Auto Level adding 30 dB.
TEST (Mix, AtZeroTheOutputIsTheInputDelayedByTheLatency)
{
    const std::vector<Value> wetPaths[] = {
        {},
        { { P::phase, 1.0f } },
        { { P::power, 0.0f }, { P::phase, 1.0f } },
        { { P::preGain, 1.0f }, { P::preDrive, 1.0f }, { P::hfGain, 1.0f }, { P::trim, 1.0f } },
        { { P::preGain, 0.0f }, { P::autoLevel, 1.0f }, { P::highPass, 1.0f }, { P::hpFreq, 1.0f } },
    };
    const auto x = pinkNoise (9600, -12.0, 3);
    for (const auto& wet : wetPaths)
    {
        auto settings = wet;
        settings.push_back ({ P::mix, 0.0f });
        const auto y = runEngine (*engineWith (settings), { x })[0];
        const auto yFloat = runEngine<float> (*engineWith (settings), { x })[0];
        for (size_t n = 0; n < x.size(); ++n)
        {
            const double expected = n < (size_t) MorvaneDsp::standardLatency ? 0.0 : x[n - MorvaneDsp::standardLatency];
            ASSERT_NEAR (y[n], expected, 1e-6) << "sample " << n << " of setting " << (&wet - wetPaths);
            ASSERT_NEAR (yFloat[n], expected, 1e-6) << "sample " << n << " of setting " << (&wet - wetPaths);
        }
    }
}

// The dry signal is exactly as late as the processed one: at 50 % the lightest setting, level
// matched, lands on the mean of the dry and the processed amplitude at every frequency. A dry
// path a sample early or late would cut a notch tens of dB deep near the top of the band.
TEST (Mix, HalfwayTheBlendIsTheMeanOfDryAndProcessedAcrossTheBand)
{
    const std::vector<Value> lightest = { { P::preGain, 0.0f }, { P::autoLevel, 1.0f } };
    for (double f = 20.0; f <= 20000.0 * 1.001; f *= std::pow (2.0, 1.0 / 3.0))
    {
        const int length = (int) (blendRate * std::max (0.2, 20.0 / f));
        const auto x = sine (f, 0.1, blendRate, length);
        double at[3];
        for (int k = 0; k < 3; ++k)
        {
            auto settings = lightest;
            settings.push_back ({ P::mix, 0.5f * k });
            at[k] = amplitude (runEngine (*engineWith (settings), { x })[0], (size_t) length / 2);
        }
        EXPECT_NEAR (20 * std::log10 (at[1] / (0.5 * (at[0] + at[2]))), 0.0, 0.5) << f << " Hz";
    }
}

// Every control glides: changed while a tone plays, none makes the output step further between
// two samples than the tone itself does before or after the change. A high-pass swept across the
// tone turns its phase as it passes, bending the tone's pitch for the sweep's 50 ms: a fifth more
// slope, not a click (a corner that jumped would ring far beyond it).
TEST (GainStaging, EveryControlChangesWithoutAStep)
{
    const struct
    {
        const char* what;
        std::vector<Value> before;
        Value change;
        double allowance = 1.05;
    } cases[] = {
        { "Auto Level on at full gain", { { P::preGain, 1.0f } }, { P::autoLevel, 1.0f } },
        { "Auto Level off at the least gain", { { P::preGain, 0.0f }, { P::autoLevel, 1.0f } }, { P::autoLevel, 0.0f } },
        { "Mix to dry with the polarity inverted", { { P::phase, 1.0f } }, { P::mix, 0.0f } },
        { "Mix to wet, driven", { { P::preGain, 0.75f }, { P::preDrive, 1.0f }, { P::mix, 0.0f } }, { P::mix, 1.0f } },
        { "GAIN up, level matched", { { P::preGain, 0.0f }, { P::autoLevel, 1.0f } }, { P::preGain, 1.0f } },
        { "CRANK up, level matched", { { P::preGain, 0.75f }, { P::autoLevel, 1.0f } }, { P::preDrive, 1.0f } },
        { "SHELF up, level matched", { { P::hfGain, 0.0f }, { P::autoLevel, 1.0f } }, { P::hfGain, 1.0f } },
        { "high-pass in, level matched", { { P::hpFreq, 1.0f }, { P::autoLevel, 1.0f } }, { P::highPass, 1.0f } },
        { "HP FREQ up across the tone", { { P::highPass, 1.0f }, { P::hpFreq, 0.25f } }, { P::hpFreq, 1.0f }, 1.25 },
        { "TRIM up", {}, { P::trim, 1.0f } },
        { "polarity", {}, { P::phase, 1.0f } },
        { "power off with the polarity inverted", { { P::phase, 1.0f } }, { P::power, 0.0f } },
    };
    const int settled = (int) (0.5 * blendRate);
    const auto tone = sine (200.0, 0.1, blendRate, settled);
    for (const auto& c : cases)
    {
        auto engine = engineWith (c.before);
        const auto before = runEngine (*engine, { tone })[0];
        engine->parameterChanged (c.change.index, c.change.value);
        const auto during = runEngine (*engine, { tone })[0];
        const auto after = runEngine (*engine, { tone })[0];
        const double ownStep = std::max (largestStepFrom (before, settled / 2), largestStepFrom (after, 0));
        EXPECT_LE (largestStepFrom (during, 0), c.allowance * ownStep) << c.what;
    }
}

// Auto Level follows the settings as they glide: turning GAIN and CRANK up from their defaults
// into hard clipping with the shelf full up stays about as loud all the way, and so does GAIN
// falling 30 dB. A correction that glided straight to its end would let the clipped signal
// through some 30 dB too loud for the first tenth of a second. The programme has nothing below
// 20 Hz, as music has not: the coupling capacitors remember content below a few hertz at the
// level it came at, and a 30 dB correction brings that memory up as a subsonic swell for a
// tenth of a second.
TEST (GainStaging, AutoLevelStaysLevelWhileTheDriveGlidesIntoClipping)
{
    const int window = (int) (0.01 * blendRate);
    const auto loudestWindow = [window] (const std::vector<double>& y) {
        double loudest = 0;
        for (size_t start = 0; start + (size_t) window <= y.size(); start += (size_t) window)
            loudest = std::max (loudest,
                                amplitude (std::vector<double> (y.begin() + (long) start, y.begin() + (long) start + window), 0));
        return loudest;
    };
    const auto x = withoutInfrasound (pinkNoise ((int) (0.5 * blendRate), -21.0, 5));
    for (const std::vector<Value>& jump :
         { std::vector<Value> { { P::preGain, 1.0f }, { P::preDrive, 1.0f }, { P::hfGain, 1.0f } },
           std::vector<Value> { { P::preGain, 0.0f } },
           std::vector<Value> { { P::preDrive, 1.0f }, { P::highPass, 1.0f }, { P::hpFreq, 1.0f } } })
    {
        auto engine = engineWith ({ { P::autoLevel, 1.0f } });
        const auto before = runEngine (*engine, { x })[0];
        for (const auto& v : jump)
            engine->parameterChanged (v.index, v.value);
        const auto during = runEngine (*engine, { x })[0];
        const auto after = runEngine (*engine, { x })[0];
        const double steady = std::max (
            loudestWindow (std::vector<double> (before.begin() + (long) before.size() / 2, before.end())), loudestWindow (after));
        EXPECT_LT (20 * std::log10 (loudestWindow (during) / steady), 3.0) << "jump of " << jump.size() << " settings";
    }
}
