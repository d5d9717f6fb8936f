/*
 * Tests the processor's parameters, programs, latency, Pre Gain to Trim link and audio handling
 * through MorvaneInstance, which wraps a processor and its engine. The instance provides helpers
 * to set a parameter by name, read its text and run buffers in blocks, optionally bypassed.
 * hostVisibleParameters lists the expected parameters in host order, each with its id, default
 * text, step count and meta flag. Each test builds its own instance, and tests that process audio
 * call prepareToPlay first.
 */
#include "tests/support/Gesture.h"
#include "tests/support/HostVisibleParameters.h"
#include "tests/support/MorvaneInstance.h"
#include "tests/support/Signals.h"
#include "product/Processor/MorvaneParameters.h"

#include <gtest/gtest.h>

#include <cmath>

using Kestrune::Testing::hostVisibleParameters;
using Kestrune::Testing::MorvaneInstance;
using Kestrune::Testing::numHostVisibleParameters;

TEST (MorvaneParameters, HostOrderNamesAndDefaultTexts)
{
    MorvaneInstance instance;
    const auto& parameters = instance.processor.getParameters();
    // The sizes must match before the loop indexes both lists at the same position.
    ASSERT_EQ (parameters.size(), numHostVisibleParameters);
    for (int i = 0; i < numHostVisibleParameters; ++i)
    {
        const auto& expected = hostVisibleParameters[i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        EXPECT_EQ (p->getParameterID(), expected.id);
        EXPECT_EQ (p->getName (100), expected.id);
        EXPECT_EQ (p->getCurrentValueAsText(), expected.defaultText) << expected.id;
        EXPECT_EQ (p->getLabel(), "");
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_EQ (p->isMetaParameter(), expected.isMeta) << expected.id;
        // expected.steps counts the intervals between positions, so a three-position selector has
        // 2 steps and reports 3. Continuous parameters report JUCE's default step count.
        EXPECT_EQ (p->getNumSteps(),
                   expected.steps > 0 ? expected.steps + 1 : juce::AudioProcessor::getDefaultNumParameterSteps())
            << expected.id;
    }
}

TEST (MorvaneProcessor, ReportsItsLatencyBeforeTheFirstPreparation)
{
    MorvaneInstance instance;
    // The latency is already 32 samples before any prepareToPlay, which equals the Standard
    // quality's prepared latency checked below.
    EXPECT_EQ (instance.processor.getLatencySamples(), 32);
}

TEST (MorvaneProcessor, ThePreparedLatencyIsThatOfTheQualityItWillRunAt)
{
    // Hosts read the latency after preparing: it is the chosen quality's, and High's while the
    // host renders if Render Quality asks for it.
    const auto latencyWith = [] (const char* quality, const char* renderQuality, bool rendering) {
        MorvaneInstance instance;
        instance.set ("Quality", instance.parameter ("Quality")->getValueForText (quality));
        instance.set ("Render Quality", instance.parameter ("Render Quality")->getValueForText (renderQuality));
        instance.processor.setNonRealtime (rendering);
        instance.processor.prepareToPlay (44100, 512);
        return instance.processor.getLatencySamples();
    };
    const int standard = latencyWith ("Standard", "As Quality", false);
    EXPECT_EQ (standard, 32);
    EXPECT_LT (latencyWith ("Eco", "As Quality", false), standard);
    const int high = latencyWith ("High", "As Quality", false);
    EXPECT_GT (high, standard);
    // Render Quality only matters while the host renders offline. Eco with Render Quality High
    // keeps Eco's latency in real time, but rendering with it gives High's latency.
    EXPECT_EQ (latencyWith ("Eco", "As Quality", true), latencyWith ("Eco", "As Quality", false));
    EXPECT_EQ (latencyWith ("Eco", "High", false), latencyWith ("Eco", "As Quality", false));
    EXPECT_EQ (latencyWith ("Eco", "High", true), high);
}

TEST (MorvaneParameters, IndicesMapToIdsAndValues)
{
    MorvaneInstance instance;
    // The index is the order hosts list the parameters in; a switch reaches the engine as 0 or 1,
    // a selector as its nearest position (of three: 0, 0.5, 1).
    for (int i = 0; i < numHostVisibleParameters; ++i)
    {
        const auto& expected = hostVisibleParameters[i];
        EXPECT_EQ (instance.processor.parameterId (i), expected.id);
        instance.set (expected.id, 0.7f);
        // For 0.7: a three-position selector gives round(1.4) / 2 = 0.5, a switch gives round(0.7)
        // / 1 = 1, and a continuous parameter stays at 0.7.
        const float position = expected.steps > 0 ? std::round (0.7f * (float) expected.steps) / (float) expected.steps : 0.7f;
        EXPECT_EQ (instance.processor.engineValue (i), position) << expected.id;
    }
}

TEST (MorvaneParameters, ValueTexts)
{
    MorvaneInstance instance;
    const struct
    {
        const char* id;
        float value;
        const char* text;
    } cases[] = {
        { "Pre Gain", 0, "18.00 dB" },
        { "Pre Gain", 0.25f, "33.00 dB" },
        { "Pre Gain", 1, "78.00 dB" },
        { "Trim", 0, "-30.0 dB" },
        { "Trim", 0.25f, "-15.0 dB" },
        { "Trim", 1, "30.00 dB" },
        { "Trim", 0.49f, "-0.60 dB" },
        { "HF Gain", 0, "-15.0 dB" },
        { "HF Gain", 0.25f, "-7.50 dB" },
        { "HF Gain", 1, "15.00 dB" },
        { "Pre Drive", 0.25f, "2.00" },
        { "Pre Drive", 0.5f, "3.00" },
        { "Pre Drive", 1, "5.00" },
        { "HP Freq", 0, "0.0 Hz" },
        { "HP Freq", 0.25f, "40.0 Hz" },
        { "HP Freq", 0.6f, "112.0 Hz" },
        { "HP Freq", 1, "320.0 Hz" },
        { "HP Freq", 0.976705f, "305.1 Hz" },
        { "Trim", 0.317827f, "-10.9 dB" },
        { "HF Gain", 0.825909f, "9.78 dB" },
        { "Pre Drive", 0.50956f, "3.04" },
        { "Pre Gain", 0.595f, "53.70 dB" },
        { "Pre Gain", 0.54f, "50.40 dB" },
        { "Trim", 0.46f, "-2.40 dB" },
        { "HF Gain", 0.545f, "1.35 dB" },
        { "Mix", 0.35f, "35 %" },
        { "Mix", 1, "100 %" },
        { "Mix", 0, "0 %" },
        { "Auto Level", 1, "On" },
        { "Auto Level", 0, "Off" },
    };
    // The cases fit linear ranges: Pre Gain spans 18 to 78 dB, so 0.25 gives 18 + 0.25 × 60 = 33;
    // Trim spans -30 to 30 dB, and HF Gain -15 to 15 dB. For HP Freq, 0.25 gives 40 Hz and 0.6
    // gives 112 Hz. Negative decibels with two digits before the point show one decimal fewer, as
    // in -30.0 against -0.60.
    for (const auto& c : cases)
        EXPECT_EQ (instance.parameter (c.id)->getText (c.value, 3), c.text) << c.id << " at " << c.value;
}

TEST (MorvaneParameters, TextParsing)
{
    MorvaneInstance instance;
    const struct
    {
        const char* id;
        const char* typed;
        float value;
        const char* shown;
    } cases[] = {
        { "Trim", "-12", 0.3f, "-12.0 dB" },
        { "Pre Gain", "100", 1.0f, "78.00 dB" },
        { "Pre Gain", "48 dB", 0.5f, "48.00 dB" },
        { "Pre Gain", "  48", 0.5f, "48.00 dB" },
        { "HP Freq", "80", 0.5f, "80.0 Hz" },
        { "HP Freq", "160 Hz", 0.75f, "160.0 Hz" },
        { "HP Freq", "112", 0.6f, "112.0 Hz" },
        { "HP Freq", "20 Hz", 0.125f, "20.0 Hz" },
        { "HP Freq", "400", 1.0f, "320.0 Hz" },
        { "HP Freq", "-5", 0.0f, "0.0 Hz" },
        { "Pre Drive", "3", 0.5f, "3.00" },
        { "HF Gain", "garbage", 0.5f, "0.00 dB" },
        { "Phase", "On", 1.0f, "On" },
        { "Mix", "35 %", 0.35f, "35 %" },
        { "Mix", "120", 1.0f, "100 %" },
        { "Auto Level", "On", 1.0f, "On" },
    };
    for (const auto& c : cases)
    {
        auto* p = instance.parameter (c.id);
        // Typed text is parsed back into a value. "-12" on Trim gives (-12 + 30) / 60 = 0.3, and
        // units or leading spaces are accepted. Out-of-range numbers such as 400 Hz or 120 % are
        // held at the range's end, and "garbage" on HF Gain gives 0.5, its 0 dB middle.
        const float value = p->getValueForText (c.typed);
        EXPECT_NEAR (value, c.value, 1e-6) << c.id << " typed " << c.typed;
        p->setValueNotifyingHost (value);
        EXPECT_EQ (p->getCurrentValueAsText(), c.shown) << c.id << " typed " << c.typed;
    }
}

TEST (MorvaneParameters, EveryTextReadsBackAsTheValueThatWroteIt)
{
    // What a host shows, typed back in (its text entry, the renderer's --text, CLAP's
    // text_to_value), lands on the same text and within the text's last digit of the value.
    MorvaneInstance instance;
    constexpr float textResolution = 3.4e-3f; // one last digit (texts are cut, not rounded) of "-10.0 dB" on HF Gain's 30 dB
    constexpr float wholePercent = 5.01e-3f;  // half a percent (and a float's rounding): Mix shows whole ones
    for (auto* p : instance.processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (parameter, nullptr);
        for (int k = 0; k <= 400; ++k)
        {
            // Passing k / 400 through convertFrom0to1 and back moves it to a value the parameter
            // can actually hold. This samples 401 points per parameter.
            const float value = parameter->convertTo0to1 (parameter->convertFrom0to1 ((float) k / 400.0f));
            const auto text = parameter->getText (value, 0);
            const float read = juce::jlimit (0.0f, 1.0f, parameter->getValueForText (text));
            EXPECT_EQ (parameter->getText (read, 0), text) << parameter->getName (64) << " at " << value;
            // A switch's or a selector's text names its position, which its value holds from half
            // way to the one before up to half way to the next.
            const int positions = parameter->getNumSteps();
            const float shownValue =
                parameter->isDiscrete() ? std::round (value * (float) (positions - 1)) / (float) (positions - 1) : value;
            const float resolution = parameter->getParameterID() == "Mix" ? wholePercent : textResolution;
            EXPECT_NEAR (read, shownValue, parameter->isDiscrete() ? 0.0f : resolution)
                << parameter->getName (64) << " at " << value << " shown as " << text;
        }
    }
}

TEST (MorvanePresets, ProgramsAndTheirValues)
{
    MorvaneInstance instance;
    EXPECT_EQ (instance.processor.getNumPrograms(), 6);
    const char* names[] = { "Default", "Subtle Scream", "Scary Sweet", "Dull Noise", "Killing Spree", "Tiny Monster" };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (instance.processor.getProgramName (i), names[i]);
        EXPECT_EQ (instance.processor.preset (i).number, i);
        // Each preset's number is its index, and it holds one value for every parameter.
        EXPECT_EQ (instance.processor.preset (i).numValues, Kestrune::MorvaneParameters::count);
    }
    EXPECT_EQ (instance.processor.getCurrentProgram(), 0);

    instance.processor.prepareToPlay (48000, 256);
    const std::vector<double> silence (256);
    instance.run ({ silence, silence }, 256);
    instance.processor.setCurrentProgram (4);
    // Program 4 puts Pre Gain and Trim at opposite ends of their ranges, 78 dB and -30 dB.
    EXPECT_EQ (instance.text ("Pre Gain"), "78.00 dB");
    EXPECT_EQ (instance.text ("Trim"), "-30.0 dB");
    instance.processor.setCurrentProgram (5);
    EXPECT_EQ (instance.text ("High pass"), "On");
    EXPECT_EQ (instance.text ("HP Freq"), "305.1 Hz");
}

TEST (MorvaneLink, GainAndTrimMoveByOpposedDecibels)
{
    // As the editor moves a knob: one gesture.
    MorvaneInstance instance;
    instance.processor.link->enabled = true;
    // With the link on, a gesture that moves Pre Gain from 0.5 to 0.6 raises it from 48 to 54 dB,
    // so Trim falls by the same 6 dB, from 0 to -6.
    Kestrune::Testing::setAsGesture (instance.processor, Kestrune::MorvaneParameters::preGain, 0.6f);
    EXPECT_EQ (instance.text ("Pre Gain"), "54.00 dB");
    EXPECT_EQ (instance.text ("Trim"), "-6.00 dB");
    instance.set ("Pre Gain", 0.55f); // automation, outside a gesture, moves only its own
    EXPECT_EQ (instance.text ("Trim"), "-6.00 dB");
    instance.processor.link->enabled = false;
    Kestrune::Testing::setAsGesture (instance.processor, Kestrune::MorvaneParameters::preGain, 0.5f);
    // With the link off, even a gesture moves only Pre Gain, so Trim keeps -6 dB.
    EXPECT_EQ (instance.text ("Trim"), "-6.00 dB");
}

TEST (MorvaneProcessor, BypassIsTheInputDelayedAndAutomationArrivesAfterwards)
{
    MorvaneInstance instance;
    instance.processor.prepareToPlay (48000, 64);
    const auto x = Kestrune::Testing::noise (0.5, 640);
    // In a bypassed run the output is the input delayed by the 32-sample latency. The first 32
    // samples are zero, and the rest match the input once rounded to float precision.
    const auto y = instance.run ({ x, x }, 64, true);
    for (int n = 0; n < 640; ++n)
        ASSERT_EQ (y[1][(size_t) n], n >= 32 ? (double) (float) x[(size_t) n - 32] : 0.0) << n;

    // A value automated during bypass arrives with the first processed block: the output is that
    // of an instance that got it just before that block.
    instance.set ("Pre Drive", 1.0f);
    instance.run ({ x, x }, 64, true);
    MorvaneInstance reference;
    reference.processor.prepareToPlay (48000, 64);
    // The reference runs the same two bypassed blocks and only then receives Pre Drive. Both
    // instances therefore share the same history, and they must produce identical output from the
    // first processed block.
    reference.run ({ x, x }, 64, true);
    reference.run ({ x, x }, 64, true);
    reference.set ("Pre Drive", 1.0f);
    EXPECT_EQ (instance.run ({ x, x }, 64), reference.run ({ x, x }, 64));
}

TEST (MorvaneProcessor, ABufferWithFewerChannelsThanPreparedIsLeftAlone)
{
    MorvaneInstance instance;
    instance.processor.prepareToPlay (48000, 64);
    const auto x = Kestrune::Testing::noise (0.5, 64);
    // With one channel against the prepared layout, the double and float runs must agree on that
    // channel, and a bypassed run still returns all 64 samples.
    EXPECT_EQ (instance.run ({ x }, 64)[0], instance.run<float> ({ x }, 64)[0]);
    EXPECT_EQ (instance.run ({ x }, 64, true)[0].size(), 64u);
}

TEST (MorvaneProcessor, MonoAndStereoLayoutsPrepareTheEngine)
{
    for (int channels : { 1, 2 })
    {
        MorvaneInstance instance;
        // setLayout picks mono or stereo before preparation; the engine must then be prepared with
        // that many inputs and outputs. The rate and block size are kept in atomics that can be
        // read back here.
        instance.setLayout (channels);
        instance.processor.prepareToPlay (44100, 128);
        EXPECT_EQ (instance.engine.preparedInputs(), channels);
        EXPECT_EQ (instance.engine.preparedOutputs(), channels);
        EXPECT_EQ (instance.processor.getLatencySamples(), 32);
        EXPECT_EQ (instance.processor.preparedSampleRate.load(), 44100.0);
        EXPECT_EQ (instance.processor.preparedBlockSize.load(), 128);
    }
}
