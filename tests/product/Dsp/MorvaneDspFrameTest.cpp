#include "product/Processor/MorvaneParameters.h"
#include "tests/support/EngineRunner.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kestrune;
using namespace Kestrune::Testing;
namespace P = Kestrune::MorvaneParameters;

namespace
{
struct PreparedEngine : ::testing::Test
{
    MorvaneDsp engine;
    void SetUp() override { engine.prepareToPlay (48000, 64, 2, 2); }
};

/** The output of a fresh engine at 48 kHz, stereo, with these values set and taking effect at
    once, for x in both channels. */
std::vector<std::vector<double>> freshOutput (const std::vector<std::pair<int, float>>& values, const std::vector<double>& x)
{
    MorvaneDsp engine;
    engine.prepareToPlay (48000, 64, 2, 2);
    for (const auto& [index, value] : values)
        engine.parameterChanged (index, value);
    engine.reset();
    return runEngine (engine, { x, x });
}

/** 20 log10 of a level, as the lamp's value holds it: 60 dB onto 1. */
double lampDb (double lampValue)
{
    return 60.0 * (lampValue - 1.0);
}
} // namespace

TEST (MorvaneDspLatency, ImpulseIsExactly32LateAtEveryRate)
{
    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        MorvaneDsp engine;
        engine.prepareToPlay (rate, 64, 1, 1);
        const auto x = impulse (512, 10);

        const auto processed = runEngine (engine, { x })[0];
        EXPECT_EQ (indexOfPeak (processed), 42u) << rate << " Hz, power on";

        setImmediately (engine, P::power, 0.0f);
        const auto dry = runEngine (engine, { x })[0];
        for (size_t n = 0; n < dry.size(); ++n)
            ASSERT_EQ (dry[n], n == 42 ? 1.0 : 0.0) << rate << " Hz, power off, sample " << n;
    }
}

TEST_F (PreparedEngine, PowerOffIsTheDryDelayAndSilencesTheMeter)
{
    const auto x = noise (0.8, 24000);
    engine.parameterChanged (P::power, 0.0f);
    EXPECT_EQ (engine.getMeterValue (0), 0.0);

    // After ten time constants of the 50 ms crossfade only the dry delay is left.
    const auto y = runEngine (engine, { x, x }, 100);
    EXPECT_NEAR (y[0].back(), x[x.size() - 33], 1e-4);
    setImmediately (engine, P::power, 0.0f);
    const auto exact = runEngine (engine, { x, x }, 100);
    for (size_t n = 32; n < x.size(); ++n)
        ASSERT_EQ (exact[1][n], x[n - 32]);
    EXPECT_EQ (engine.getMeterValue (0), 0.0);
}

TEST_F (PreparedEngine, MeterHasInstantAttackAndA15msRelease)
{
    const auto loud = sine (1000, 0.5, 48000, 480);
    const auto y = runEngine (engine, { loud, loud }, 480);
    const double decay = std::exp (-1.0 / (0.015 * 48000));
    double expected = 0.0;
    for (size_t n = 0; n < loud.size(); ++n)
        expected = std::max (std::max (std::abs (y[0][n]), std::abs (y[1][n])), decay * expected);
    EXPECT_EQ (engine.getMeterValue (0), MorvaneDsp::lampValue (expected));

    // The processed path is 32 samples late: the meter starts falling once the tone has left it.
    runEngine (engine, { std::vector<double> (64), std::vector<double> (64) });
    const double before = lampDb (engine.getMeterValue (0));
    runEngine (engine, { std::vector<double> (720), std::vector<double> (720) }); // 15 ms of silence
    EXPECT_NEAR (lampDb (engine.getMeterValue (0)) - before, 20.0 * std::log10 (std::exp (-1.0)), 0.01);
}

TEST (MorvaneDspLamp, MapsMinus60To0dBFSOnto0To1)
{
    const struct
    {
        double level, value;
    } cases[] = { { 1.0, 1.0 }, { 0.001, 0.0 }, { 2.0, 1.10034333 }, { 0.0, -4.21785326 }, { 0.1, 2.0 / 3.0 } };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (MorvaneDsp::lampValue (c.level), c.value, 1e-5) << c.level;
        EXPECT_EQ (MorvaneDsp::lampValue (c.level), (double) (float) MorvaneDsp::lampValue (c.level)) << "single precision";
    }
    MorvaneDsp engine;
    engine.prepareToPlay (48000, 64, 1, 1);
    runEngine (engine, { sine (1000, 0.5, 48000, 480) });
    EXPECT_GT (engine.getMeterValue (0), 0.5);
    EXPECT_EQ (engine.getMeterValue (1), 0.0) << "the engine has one meter";
}

// While the host bypasses, only the dry delay runs: when processing resumes, every other state
// is where it was, and the lamp has held its level.
TEST (MorvaneDspFrame, BypassFreezesTheProcessedPathAndTheMeter)
{
    const auto x = noise (0.5, 256), z = noise (0.4, 512, 7);
    const auto run = [&] (bool bypassInBetween) {
        MorvaneDsp engine;
        engine.prepareToPlay (48000, 64, 2, 2);
        engine.parameterChanged (P::preGain, 0.8f);
        runEngine (engine, { x, x });
        const double lamp = engine.getMeterValue (0);
        if (bypassInBetween)
        {
            // The same samples again, so that the dry delay ends as it began.
            std::vector<float> left (256), right (256);
            for (size_t n = 0; n < 256; ++n)
                left[n] = right[n] = (float) x[n];
            float* channels[] = { left.data(), right.data() };
            engine.processBypassedFloat (256, channels, channels);
            EXPECT_EQ (engine.getMeterValue (0), lamp);
            for (size_t n = 32; n < 256; ++n)
                EXPECT_EQ (left[n], (float) x[n - 32]) << n;
            EXPECT_EQ (left[0], (float) x[256 - 32]) << "the dry delay continues across paths";
        }
        return runEngine (engine, { z, z });
    };
    EXPECT_EQ (run (true), run (false));
}

TEST (MorvaneDspFrame, ZeroChannelBlocksCountAsTimeAndNeverTouchTheBuffers)
{
    MorvaneDsp engine;
    engine.prepareToPlay (48000, 64, 0, 0);
    engine.parameterChanged (P::preDrive, 1.0f);
    for (int n : { 100, 0, -5 })
        engine.processFloat (n, nullptr, nullptr);
    EXPECT_EQ (engine.getMeterValue (0), MorvaneDsp::lampValue (0.0));
}

// The chain has a build for one channel and one for two side by side: each channel comes out the
// same from both, at every oversampling factor and while the parameters glide.
TEST (MorvaneDspFrame, EveryChannelCountProcessesEachChannelAlike)
{
    for (double rate : { 48000.0, 96000.0, 192000.0 })
    {
        const auto left = sine (110, 0.6, rate, 3000);
        const auto right = noise (0.3, 3000, 11);
        const auto run = [&] (const std::vector<std::vector<double>>& input) {
            MorvaneDsp engine;
            const int channels = (int) input.size();
            engine.prepareToPlay (rate, 256, channels, channels);
            engine.parameterChanged (P::preGain, 0.9f);
            engine.parameterChanged (P::preDrive, 0.7f);
            engine.parameterChanged (P::hfGain, 0.2f);
            engine.parameterChanged (P::highPass, 1.0f);
            return runEngine (engine, input, 100);
        };
        const auto mono = run ({ left });
        const auto stereo = run ({ left, right });
        const auto rightAlone = run ({ right });
        for (size_t n = 0; n < left.size(); ++n)
        {
            ASSERT_NEAR (stereo[0][n], mono[0][n], 1e-12) << rate << " Hz, sample " << n;
            ASSERT_NEAR (stereo[1][n], rightAlone[0][n], 1e-12) << rate << " Hz, sample " << n;
        }
    }
}

// The chain works through a block in chunks, the decimation a chunk behind: how the host cuts
// the signal into blocks must not change a single sample.
TEST (MorvaneDspFrame, BlockSizesGiveTheSameSamples)
{
    for (double rate : { 48000.0, 96000.0, 192000.0 })
        for (int channels : { 1, 2 })
        {
            std::vector<std::vector<double>> input { sine (110, 0.6, rate, 2000) };
            if (channels == 2)
                input.push_back (noise (0.3, 2000, 5));
            const auto run = [&] (int block) {
                MorvaneDsp engine;
                engine.prepareToPlay (rate, 512, channels, channels);
                engine.parameterChanged (P::preGain, 0.9f);
                engine.parameterChanged (P::hfGain, 0.2f);
                return runEngine (engine, input, block);
            };
            const auto expected = run (64);
            for (int block : { 1, 7, 32, 33, 100, 512 })
                EXPECT_EQ (run (block), expected) << rate << " Hz, " << channels << " channels, blocks of " << block;
        }
}

// Blocks that start where the glides have come to rest skip their steps: the samples must stay
// exactly those of stepping every sample (one block for the whole signal), through the glides
// and after them.
TEST (MorvaneDspFrame, TheGlideEndsExactlyAsSteppingEverySampleWould)
{
    const auto x = sine (220, 0.3, 48000, 48000 * 3);
    const auto run = [&] (int block) {
        MorvaneDsp engine;
        engine.prepareToPlay (48000, (int) x.size(), 1, 1);
        engine.parameterChanged (P::preGain, 1.0f);
        engine.parameterChanged (P::trim, 0.8f);
        engine.parameterChanged (P::hpFreq, 1.0f);
        engine.parameterChanged (P::highPass, 1.0f);
        return runEngine (engine, { x }, block)[0];
    };
    const auto expected = run ((int) x.size());
    for (int block : { 1, 512, 4096 })
        EXPECT_EQ (run (block), expected) << "blocks of " << block;
}

TEST_F (PreparedEngine, UnknownIndicesChangeNothing)
{
    for (int index : { -1, (int) P::count, (int) P::count + 1, 1000 })
        engine.parameterChanged (index, 0.9f);
    const auto x = noise (0.5, 2000);
    EXPECT_EQ (runEngine (engine, { x, x }), freshOutput ({}, x));
}

// Preparing again for the same rate, block size and channels keeps the settings, brings the
// glides to them and clears the audio; any change of the three starts from the defaults.
TEST (MorvaneDspFrame, APreparationKeepsTheSettingsOnlyWhenNothingChanged)
{
    const auto x = sine (50, 0.9, 48000, 4800);
    const auto y = noise (0.5, 2000);
    const struct
    {
        int blockSize;
        double rate;
        bool keepsSettings;
    } cases[] = { { 64, 48000, true }, { 128, 48000, false }, { 64, 44100, false }, { 64, std::nan (""), false } };
    for (const auto& c : cases)
    {
        MorvaneDsp engine;
        engine.prepareToPlay (48000, 64, 2, 2);
        engine.parameterChanged (P::preGain, 0.8f);
        engine.parameterChanged (P::hfGain, 0.1f);
        runEngine (engine, { x, x });
        engine.prepareToPlay (c.rate, c.blockSize, 2, 2);

        MorvaneDsp fresh;
        fresh.prepareToPlay (c.rate, c.blockSize, 2, 2);
        if (c.keepsSettings)
        {
            fresh.parameterChanged (P::preGain, 0.8f);
            fresh.parameterChanged (P::hfGain, 0.1f);
            fresh.reset();
        }
        EXPECT_EQ (runEngine (engine, { y, y }), runEngine (fresh, { y, y })) << c.blockSize << ", " << c.rate << " Hz";
        EXPECT_EQ (engine.preparedBlockSize(), c.blockSize);
    }
}
