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

    std::vector<double> targets() const { return glideTargets (engine); }
};
} // namespace

TEST_F (PreparedEngine, TimeConstantsAt48k)
{
    for (double coeff : { engine.power.glide.coeff, engine.drive.glide.coeff, engine.tone.glide.coeff })
        EXPECT_NEAR (coeff, 0.000416579873, 1e-12);
    EXPECT_NEAR (engine.meter.decay, 0.998612075, 1e-9);
    EXPECT_EQ (engine.latencySamples, 32);
    EXPECT_EQ (engine.inputTransformer.inverseSampleRate, 1.0 / 48000);
}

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
    double expected = 0.0;
    for (size_t n = 0; n < loud.size(); ++n)
        expected = std::max (std::max (std::abs (y[0][n]), std::abs (y[1][n])), engine.meter.decay * expected);
    EXPECT_EQ (engine.meter.level, expected);

    // The processed path is 32 samples late: the meter starts falling once the tone has left it.
    runEngine (engine, { std::vector<double> (64), std::vector<double> (64) });
    const double before = engine.meter.level;
    runEngine (engine, { std::vector<double> (720), std::vector<double> (720) }); // 15 ms of silence
    EXPECT_NEAR (engine.meter.level / before, std::exp (-1.0), 1e-3);
}

TEST_F (PreparedEngine, MeterValueMapsMinus60To0dBFSOnto0To1)
{
    const struct
    {
        double level, value;
    } cases[] = { { 1.0, 1.0 }, { 0.001, 0.0 }, { 2.0, 1.10034333 }, { 0.0, -4.21785326 }, { 0.1, 2.0 / 3.0 } };
    for (const auto& c : cases)
    {
        engine.meter.level = c.level;
        engine.meter.publish();
        EXPECT_NEAR (engine.getMeterValue (0), c.value, 1e-5) << c.level;
        EXPECT_EQ (engine.getMeterValue (0), (double) (float) engine.getMeterValue (0)) << "single precision";
        EXPECT_EQ (engine.getMeterValue (1), 0.0);
    }
}

TEST_F (PreparedEngine, BypassFreezesTheProcessedPathAndTheMeter)
{
    const auto x = noise (0.5, 256);
    runEngine (engine, { x, x });
    const double level = engine.meter.level;
    const double flux = engine.inputTransformer.flux[0];
    const double shelf = engine.tone.shelfState[0][1];

    std::vector<float> left (256), right (256);
    for (size_t n = 0; n < 256; ++n)
        left[n] = right[n] = (float) x[n];
    float* channels[] = { left.data(), right.data() };
    engine.processBypassedFloat (256, channels, channels);

    EXPECT_EQ (engine.meter.level, level);
    EXPECT_EQ (engine.inputTransformer.flux[0], flux);
    EXPECT_EQ (engine.tone.shelfState[0][1], shelf);
    for (size_t n = 32; n < 256; ++n)
        ASSERT_EQ (left[n], (float) x[n - 32]);
    EXPECT_EQ (left[0], (float) x[256 - 32]) << "the dry delay continues across paths";
}

TEST (MorvaneDspFrame, ZeroChannelBlocksStillSmoothAndDecay)
{
    MorvaneDsp engine;
    engine.prepareToPlay (48000, 64, 0, 0);
    engine.parameterChanged (P::preDrive, 1.0f);
    engine.meter.level = 1.0;
    engine.processFloat (100, nullptr, nullptr);
    EXPECT_NEAR (engine.drive.glide.values[DriveStage::driveFactor], 5.0 - 4.0 * std::pow (1.0 - engine.drive.glide.coeff, 100),
                 1e-9);
    EXPECT_NEAR (engine.meter.level, std::pow (engine.meter.decay, 100), 1e-12);
    engine.processFloat (0, nullptr, nullptr);
    engine.processFloat (-5, nullptr, nullptr);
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

// Blocks that start where the glide has come to rest skip its steps; the values must stay exactly
// those of stepping every sample, through the glide and after it.
TEST (MorvaneDspFrame, TheGlideEndsExactlyAsSteppingEverySampleWould)
{
    MorvaneDsp engine;
    engine.useAvx2 = engine.useAvx512 = false; // the same arithmetic as this test's own steps
    engine.prepareToPlay (48000, 512, 1, 1);
    engine.parameterChanged (P::preGain, 1.0f);
    engine.parameterChanged (P::trim, 0.8f);
    engine.parameterChanged (P::hpFreq, 1.0f);
    auto stepped = glideValues (engine);
    const auto targets = glideTargets (engine);
    const double coeff = engine.drive.glide.coeff;
    const auto step = [&] (std::vector<double>& values) {
        for (size_t k = 0; k < values.size(); ++k)
            values[k] = (targets[k] - values[k]) * coeff + values[k];
    };
    std::vector<double> silence (512, 0.0);
    bool settled = false;
    for (int block = 0; block < 300; ++block) // 3.2 s
    {
        runEngine (engine, { silence }, 512);
        for (int n = 0; n < 512; ++n)
            step (stepped);
        ASSERT_EQ (glideValues (engine), stepped) << "block " << block;
        auto next = stepped;
        step (next);
        settled = next == stepped;
    }
    EXPECT_TRUE (settled) << "the glide comes to rest, so the blocks after it were skipped";
}

TEST (MorvaneDspFrame, EveryParameterReachesExactlyOneStage)
{
    MorvaneDsp engine;
    EXPECT_TRUE (engine.routes.isComplete());
}

TEST_F (PreparedEngine, UnknownIndicesChangeNothing)
{
    const auto before = targets();
    for (int index : { -1, 8, 9, 1000 })
        engine.parameterChanged (index, 0.9f);
    EXPECT_EQ (targets(), before);
}

TEST_F (PreparedEngine, UnchangedPreparationKeepsTargetsAndClearsAudio)
{
    engine.parameterChanged (P::preGain, 0.8f);
    const auto x = sine (50, 0.9, 48000, 4800);
    runEngine (engine, { x, x });
    const auto* up = engine.drive.oversampling().upsamplerHistory.get();
    const auto changedTargets = targets();

    engine.prepareToPlay (48000, 64, 2, 2);
    EXPECT_EQ (engine.drive.oversampling().upsamplerHistory.get(), up) << "nothing redesigned";
    EXPECT_EQ (targets(), changedTargets);
    EXPECT_EQ (glideValues (engine), changedTargets);
    EXPECT_EQ (engine.inputTransformer.flux[0], 0.0);
    EXPECT_EQ (engine.outputTransformer.couplingState[1], 0.0);
    EXPECT_EQ (engine.tone.highPassState[1][0], 0.0);
    EXPECT_EQ (engine.meter.level, 0.0);
    for (int k = 0; k < 2 * engine.drive.oversampling().downsamplerHistory->length; ++k)
        ASSERT_EQ (engine.drive.oversampling().downsamplerHistory->data[1][k], 0.0);
}

TEST_F (PreparedEngine, BlockSizeChangeIsAChangedPreparation)
{
    const auto defaults = targets();
    engine.parameterChanged (P::preGain, 0.8f);
    engine.parameterChanged (P::hfGain, 0.1f);
    engine.prepareToPlay (48000, 128, 2, 2);
    EXPECT_EQ (targets(), defaults);
    EXPECT_EQ (engine.blockSize, 128);
}

TEST (MorvaneDspFrame, ChangedPreparationsKeepOnePredecessorPerBuffer)
{
    MorvaneDsp engine;
    engine.prepareToPlay (44100, 64, 2, 2);
    engine.prepareToPlay (96000, 64, 2, 2);
    engine.prepareToPlay (192000, 64, 1, 1);
    const std::unique_ptr<DSP::CircularBuffer>* slots[] = { &engine.drive.oversampling().upsamplerHistory,
                                                            &engine.drive.oversampling().downsamplerHistory,
                                                            &engine.dryDelay.buffer };
    for (auto* slot : slots)
    {
        ASSERT_NE ((*slot)->previous, nullptr);
        EXPECT_EQ ((*slot)->previous->previous, nullptr);
        EXPECT_EQ ((*slot)->numChannels, 1);
    }
    // The decimator's window (32 L + 1) and the phases of the samples it runs behind (32 L),
    // rounded up to a multiple of L.
    EXPECT_EQ (engine.drive.oversampling().downsamplerHistory->length, 65);
    EXPECT_EQ (engine.drive.oversampling().downsamplerHistory->previous->length, 130);
}

TEST (MorvaneDspFrame, NaNSampleRateCountsAsAChange)
{
    MorvaneDsp engine;
    engine.prepareToPlay (48000, 64, 2, 2);
    auto* before = engine.dryDelay.buffer.get();
    engine.prepareToPlay (48000, 64, 2, 2);
    EXPECT_EQ (engine.dryDelay.buffer.get(), before);
    engine.prepareToPlay (std::nan (""), 64, 2, 2);
    EXPECT_NE (engine.dryDelay.buffer.get(), before);
}
