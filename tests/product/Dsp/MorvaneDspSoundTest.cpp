/*
 * Checks what the engine does to sound: each preset's output against a double-precision reference
 * model in every instruction-set build and both precisions, the float path against the double
 * path, the unit each stage receives, the shelf model's numbers, trim and phase, switch crossfades
 * and the bound under heavy drive. Tests drive either a full MorvaneInstance or a bare MorvaneDsp
 * through the runner helpers and compare outputs sample by sample, exactly or within a stated
 * tolerance. The local helpers build the input and measure level and the largest sample-to-sample
 * jump.
 */
#include "framework/dsp/FilterDesign.h"
#include "product/Dsp/ShelfModel.h"
#include "product/Processor/MorvanePresets.h"
#include "product/Processor/MorvaneParameters.h"
#include "tests/support/EngineRunner.h"
#include "tests/support/MorvaneInstance.h"
#include "tests/support/ReferenceModel.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <cmath>

using namespace Kestrune;
using namespace Kestrune::Testing;
namespace P = Kestrune::MorvaneParameters;
namespace bq = Kestrune::DSP::biquad;

namespace
{
/** A test signal that exercises level, low and high frequencies: sine sweeps and noise. */
std::vector<double> programme (double rate, int length, double phase)
{
    // The 110 Hz tone loads the low end and the drive, the noise covers the whole band, and the 5
    // kHz tone sits where the shelf acts; the noise seed follows the phase, so channels built with
    // phases 0 and 0.3 get different noise.
    auto x = sine (110, 0.6, rate, length, phase);
    const auto hiss = noise (0.2, length, (uint32_t) (phase * 1000) + 7);
    const auto high = sine (5000, 0.15, rate, length);
    for (size_t n = 0; n < x.size(); ++n)
        x[n] += hiss[n] + high[n];
    return x;
}

// Starts at `from` so that the opening transient and the glides are left out; `from` must be below
// x.size(), and callers pass 4800 or 20000 into signals of 9600 or 24000 samples.
double rms (const std::vector<double>& x, size_t from)
{
    double sum = 0;
    for (size_t n = from; n < x.size(); ++n)
        sum += x[n] * x[n];
    return std::sqrt (sum / (double) (x.size() - from));
}

// A sine of amplitude A at f Hz and rate r moves at most A·2πf/r per sample, e.g. 0.5·2π·100/48000
// ≈ 0.0065, so a result well above that marks a click.
double largestStep (const std::vector<double>& x)
{
    double step = 0;
    for (size_t n = 1; n < x.size(); ++n)
        step = std::max (step, std::abs (x[n] - x[n - 1]));
    return step;
}
} // namespace

// Every preset, mono and stereo, at four rates (4x, 2x and 1x oversampling): the processor's
// single-precision output agrees
// with a naive double-precision evaluation of the equations to 1e-6 at every sample, and the
// double-precision path to 1e-9.
TEST (MorvaneSound, AgreesWithTheReferenceModel)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (int channels : { 1, 2 })
            for (const auto& preset : MorvanePresets::table)
            {
                const int length = 6000;
                std::vector<std::vector<double>> input;
                for (int c = 0; c < channels; ++c)
                    input.push_back (programme (rate, length, 0.3 * c));

                // The reference works one frame at a time on two slots; for mono the second slot
                // is filled with 0 and never read back.
                ReferenceModel reference (rate, channels, ReferenceModel::valuesOf (preset));
                auto expected = input;
                for (int n = 0; n < length; ++n)
                {
                    double frame[2] = { input[0][(size_t) n], channels > 1 ? input[1][(size_t) n] : 0.0 };
                    reference.processFrame (frame);
                    for (int c = 0; c < channels; ++c)
                        expected[(size_t) c][(size_t) n] = frame[c];
                }

                // Every build of the loops this processor can run, in both precisions.
                using Build = MorvaneDsp::InstructionSet;
                constexpr auto baseline = Build::baseline, avx2 = Build::avx2, avx512 = Build::avx512;
                for (const auto& [build, doublePrecision] :
                     { std::pair { baseline, false }, std::pair { avx2, false }, std::pair { avx512, false },
                       std::pair { baseline, true }, std::pair { avx2, true }, std::pair { avx512, true } })
                {
                    // A new instance for each build and precision, so that no filter or glide
                    // state carries over from the previous run.
                    MorvaneInstance instance;
                    instance.engine.useInstructionSet (build);
                    // Requesting a build the processor lacks leaves a different one active, which
                    // this comparison detects.
                    if (instance.engine.instructionSet() != build)
                        continue; // not on this processor
                    instance.setLayout (channels);
                    instance.apply (preset);
                    instance.processor.setProcessingPrecision (doublePrecision ? juce::AudioProcessor::doublePrecision
                                                                               : juce::AudioProcessor::singlePrecision);
                    instance.processor.prepareToPlay (rate, 512);
                    const auto output = doublePrecision ? instance.run<double> (input, 512) : instance.run<float> (input, 512);

                    // Float output is rounded to single precision at every sample, so it can only
                    // be held to about 1e-6.
                    const double tolerance = doublePrecision ? 1e-9 : 1e-6;
                    double worst = 0;
                    for (int c = 0; c < channels; ++c)
                        for (int n = 0; n < length; ++n)
                            worst =
                                std::max (worst, std::abs (output[(size_t) c][(size_t) n] - expected[(size_t) c][(size_t) n]));
                    EXPECT_LT (worst, tolerance) << preset.name << ", " << channels << " channels, " << rate << " Hz, "
                                                 << (doublePrecision ? "double" : "float") << ", build " << (int) build;
                }
            }
}

// The blocks after the glide has come to rest run a loop of their own: every switch and control
// away from its default, long enough for the glide to end, against the reference model, in every
// build of the loops.
TEST (MorvaneSound, AgreesWithTheReferenceModelOnceTheGlideHasEnded)
{
    // Every switch is on and every control off its default, so no stage is passed through
    // untouched in the loop after the glide.
    auto values = ReferenceModel::defaults();
    values[P::power] = 1.0f;
    values[P::highPass] = 1.0f;
    values[P::phase] = 1.0f;
    values[P::preGain] = 0.8f;
    values[P::trim] = 0.3f;
    values[P::hfGain] = 0.7f;
    values[P::preDrive] = 0.6f;
    values[P::hpFreq] = 0.25f;
    values[P::autoLevel] = 1.0f;
    values[P::mix] = 0.7f;
    for (double rate : { 48000.0, 96000.0, 192000.0 })
    {
        const int length = (int) (2.5 * rate);
        const std::vector<std::vector<double>> input { programme (rate, length, 0.0), programme (rate, length, 0.3) };
        ReferenceModel reference (rate, 2, values);
        auto expected = input;
        for (int n = 0; n < length; ++n)
        {
            double frame[2] = { input[0][(size_t) n], input[1][(size_t) n] };
            reference.processFrame (frame);
            expected[0][(size_t) n] = frame[0];
            expected[1][(size_t) n] = frame[1];
        }

        using Build = MorvaneDsp::InstructionSet;
        for (Build build : { Build::baseline, Build::avx2, Build::avx512 })
        {
            MorvaneDsp engine;
            engine.useInstructionSet (build);
            if (engine.instructionSet() != build)
                continue; // not on this processor
            engine.prepareToPlay (rate, 512, 2, 2);
            // The values arrive through parameterChanged with no reset, so the engine glides
            // towards them and the later blocks run after the glide has ended.
            for (int i = 0; i < P::count; ++i)
                engine.parameterChanged (i, values[(size_t) i]);
            const auto output = runEngine<double> (engine, input, 512);

            double worst = 0;
            for (size_t c = 0; c < 2; ++c)
                for (size_t n = 0; n < (size_t) length; ++n)
                    worst = std::max (worst, std::abs (output[c][n] - expected[c][n]));
            // Only the double path is checked here, at the same 1e-9 tolerance as in the test
            // above.
            EXPECT_LT (worst, 1e-9) << rate << " Hz, build " << (int) build;
        }
    }
}

TEST (MorvaneSound, FloatPathIsTheDoublePathRoundedToFloat)
{
    const auto x = programme (48000, 3000, 0.1);
    // The input is rounded to float first, so that both engines receive exactly the same samples.
    std::vector<double> xf (x.size());
    for (size_t n = 0; n < x.size(); ++n)
        xf[n] = (double) (float) x[n];

    MorvaneDsp a, b;
    for (auto* engine : { &a, &b })
    {
        engine->prepareToPlay (48000, 100, 1, 1);
        engine->parameterChanged (P::preGain, 0.9f);
        engine->parameterChanged (P::preDrive, 0.7f);
    }
    const auto single = runEngine<float> (a, { xf }, 100)[0];
    const auto twice = runEngine<double> (b, { xf }, 100)[0];
    for (size_t n = 0; n < x.size(); ++n)
        ASSERT_EQ (single[n], (double) (float) twice[n]) << n;
}

// Each row hands its stage the value in the unit its text shows, from the same scale: GAIN and
// TRIM in dB, CRANK as the factor, the high-pass corner in Hz (0 is off); the shelf's stage takes
// the potentiometer's position, and a switch its 0 or 1.
TEST (MorvaneSound, EveryStageTakesItsParameterInItsUnit)
{
    // GAIN maps 0 to 1 linearly onto 18 to 78 dB (0.5 gives 48), CRANK onto 1 to 5, and TRIM onto
    // −30 to +30 dB (0.75 gives −30 + 0.75·60 = 15); an hpFreq beyond 1 stays at 320 Hz and one
    // below 0 gives 0, which is off.
    const struct
    {
        P::Index index;
        float value;
        double expected;
    } cases[] = {
        { P::preGain, 0.0f, 18.0 },  { P::preGain, 0.5f, 48.0 }, { P::preGain, 1.0f, 78.0 }, { P::preDrive, 0.0f, 1.0 },
        { P::preDrive, 0.5f, 3.0 },  { P::preDrive, 1.0f, 5.0 }, { P::trim, 0.0f, -30.0 },   { P::trim, 0.75f, 15.0 },
        { P::hpFreq, 0.125f, 20.0 }, { P::hpFreq, 0.5f, 80.0 },  { P::hpFreq, 1.5f, 320.0 }, { P::hpFreq, -1.0f, 0.0 },
        { P::hfGain, 0.3f, 0.3f },   { P::power, 1.0f, 1.0 },    { P::highPass, 0.0f, 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (P::stageValue (P::rows[c.index], c.value), c.expected) << P::rows[c.index].id << " at " << c.value;
}

TEST (MorvaneSound, ShelfCircuitModel)
{
    const struct
    {
        double d, gain, corner, q;
    } cases[] = { { 0.0, 0.145299, 809.972, 0.665180 },
                  { 0.5, 1.0, 1044.1835140564244, 0.4349899288414989 },
                  { 1.0, 6.882353, 2124.901, 0.253554 } };
    // At d = 0.5 the shelf is flat (gain 1); the two ends have reciprocal gains, 1/0.145299 ≈
    // 6.8824, which is ±16.755 dB.
    for (const auto& c : cases)
    {
        const auto shelf = shelfModel (c.d);
        EXPECT_NEAR (shelf.gain, c.gain, 5e-7) << c.d;
        EXPECT_NEAR (shelf.omega / (2 * M_PI), c.corner, 5e-4) << c.d;
        EXPECT_NEAR (shelf.q, c.q, 5e-7) << c.d;
    }
    EXPECT_NEAR (20 * std::log10 (shelfModel (1.0).gain), 16.755, 5e-4);
    EXPECT_NEAR (20 * std::log10 (shelfModel (0.0).gain), -16.755, 5e-4);
}

TEST (MorvaneSound, TrimAndPhaseActOnTheProcessedSignalOnly)
{
    const auto x = sine (1000, 0.05, 48000, 9600);
    // Only power is set at once; trim and phase go through parameterChanged and therefore glide.
    const auto outputFor = [&] (float trim, float phase, float power) {
        MorvaneDsp engine;
        engine.prepareToPlay (48000, 64, 1, 1);
        engine.parameterChanged (P::trim, trim);
        engine.parameterChanged (P::phase, phase);
        setImmediately (engine, P::power, power);
        return runEngine (engine, { x })[0];
    };

    // A TRIM of 0.5 is 0 dB, the reference against which the −30 and +30 dB ends are measured; the
    // RMS skips the first 4800 samples, 0.1 s, so the glide is over.
    const auto neutral = outputFor (0.5f, 0, 1);
    EXPECT_NEAR (20 * std::log10 (rms (outputFor (0, 0, 1), 4800) / rms (neutral, 4800)), -30.0, 0.05);
    EXPECT_NEAR (20 * std::log10 (rms (outputFor (1, 0, 1), 4800) / rms (neutral, 4800)), 30.0, 0.05);

    const auto inverted = outputFor (0.5f, 1, 1);
    // A PHASE of 0.7 must not invert; the output must equal the neutral one exactly.
    const auto notInverted = outputFor (0.5f, 0.7f, 1);
    for (size_t n = 0; n < x.size(); ++n)
    {
        ASSERT_NEAR (inverted[n], -neutral[n], 1e-12) << n;
        ASSERT_EQ (notInverted[n], neutral[n]) << n;
    }

    // With power off at once, the output is the input delayed by exactly 32 samples, and PHASE has
    // no effect on it.
    const auto dryInverted = outputFor (0.5f, 1, 0);
    for (size_t n = 32; n < x.size(); ++n)
        ASSERT_EQ (dryInverted[n], x[n - 32]) << "the dry path is never inverted";
}

TEST (MorvaneSound, SwitchesCrossfadeWithoutASteps)
{
    // With the polarity inverted, an instant power switch would jump by twice the amplitude.
    const auto x = sine (100, 0.5, 48000, 24000);
    // The steepest slope of this 0.5-amplitude 100 Hz sine; a crossfade may exceed it by no more
    // than half.
    const double sineStep = 0.5 * 2 * M_PI * 100 / 48000;

    MorvaneDsp engine;
    engine.prepareToPlay (48000, 64, 1, 1);
    engine.parameterChanged (P::phase, 1.0f);
    runEngine (engine, { x });
    // Switching power off while PHASE is inverted crossfades from the inverted processed signal to
    // the dry delay.
    engine.parameterChanged (P::power, 0.0f);
    auto y = runEngine (engine, { x })[0];
    EXPECT_LT (largestStep (y), 1.5 * sineStep);
    // The last output sample is the input 33 samples before the end, that is the 32-sample delay.
    EXPECT_NEAR (y.back(), x[x.size() - 33], 1e-3) << "arrived at the dry signal";

    // A 320 Hz high-pass removes most of a 50 Hz tone.
    const auto low = sine (50, 0.5, 48000, 24000);
    MorvaneDsp filtered;
    filtered.prepareToPlay (48000, 64, 1, 1);
    // The corner is set and allowed to settle before the switch, so that the step being measured
    // comes from the switch alone.
    filtered.parameterChanged (P::hpFreq, 1.0f);
    runEngine (filtered, { low });
    filtered.parameterChanged (P::highPass, 1.0f);
    y = runEngine (filtered, { low })[0];
    EXPECT_LT (largestStep (y), 1.5 * 0.5 * 2 * M_PI * 50 / 48000);
    // From sample 20000 onwards the 50 Hz tone must come out at less than a tenth of its input
    // RMS.
    EXPECT_LT (rms (y, 20000), 0.1 * rms (low, 20000));
}

TEST (MorvaneSound, HighPassSwitchedOutHasNoEffect)
{
    const auto x = programme (48000, 4000, 0.4);
    MorvaneDsp a, b;
    a.prepareToPlay (48000, 64, 1, 1);
    b.prepareToPlay (48000, 64, 1, 1);
    // With the high-pass switched out, moving its corner to the top must not change a single
    // sample.
    b.parameterChanged (P::hpFreq, 1.0f);
    EXPECT_EQ (runEngine (a, { x }), runEngine (b, { x }));
}

// A full-scale 20 Hz sine at full gain drives both cores into saturation for seconds: the output
// stays finite and bounded (the shaper and the cores both clamp).
TEST (MorvaneSound, AFullScaleLowSineAtFullGainStaysBounded)
{
    MorvaneDsp engine;
    // 441 samples is 10 ms at 44.1 kHz, so the 200 blocks below run for 2 s.
    engine.prepareToPlay (44100, 441, 2, 2);
    setImmediately (engine, P::preGain, 1.0f);
    const auto x = sine (20, 1.0, 44100, 441);
    double largest = 0;
    for (int block = 0; block < 200; ++block)
        for (const auto& channel : runEngine (engine, { x, x }, 441))
            for (double y : channel)
            {
                ASSERT_TRUE (std::isfinite (y));
                largest = std::max (largest, std::abs (y));
            }
    // The output must stay below 4 and yet exceed 0.5; the lower bound only confirms that the
    // chain was really driven.
    EXPECT_LT (largest, 4.0);
    EXPECT_GT (largest, 0.5) << "the test must drive the chain hard";
}
