/*
 * Exercises BaseProcessor through the test SpyProcessor, whose engine records each delivered
 * (index, value) pair and each bypassed block. The delivery tests pin down when parameter values
 * reach the engine: after a move past a threshold, all at once after a changed preparation, and
 * not during bypass. The remaining tests cover sample-rate comparison, the program guard and index
 * clamping, accepted bus layouts, latency reporting and fixed capability answers.
 */
#include "framework/ProductInfo.h"
#include "tests/support/SpyProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Kestrune;
using Kestrune::Testing::SpyProcessor;

namespace
{
struct PreparedSpy : SpyProcessor
{
    // Each test starts prepared at 48 kHz with 512-sample blocks.
    PreparedSpy() { prepareToPlay (48000.0, 512); }
};

std::vector<int> deliveredIndices (const Testing::SpyDsp& engine)
{
    std::vector<int> indices;
    for (auto& [index, value] : engine.delivered)
        indices.push_back (index);
    return indices;
}
} // namespace

TEST (BaseProcessorDelivery, NothingMovedDeliversNothing)
{
    PreparedSpy processor;
    // Two blocks with no parameter moves show that the first preparation does not force a
    // delivery.
    processor.processOneBlock();
    processor.processOneBlock();
    EXPECT_TRUE (processor.engine.delivered.empty());
}

TEST (BaseProcessorDelivery, MovesBelowTheThresholdAreNotDelivered)
{
    PreparedSpy processor;
    auto* parameter = processor.parameterState.getParameter ("P3");

    // A move of 0.00005 from 0.5 is held back.
    parameter->setValueNotifyingHost (0.50005f);
    processor.processOneBlock();
    EXPECT_TRUE (processor.engine.delivered.empty());

    // Measured from the value last delivered (0.5), not from the last one set.
    parameter->setValueNotifyingHost (0.5002f);
    processor.processOneBlock();
    // 0.5002 is 0.0002 away from 0.5, enough to deliver; index 3 is the parameter named P3.
    ASSERT_EQ (processor.engine.delivered.size(), 1u);
    EXPECT_EQ (processor.engine.delivered[0].first, 3);
    EXPECT_FLOAT_EQ (processor.engine.delivered[0].second, 0.5002f);
}

TEST (BaseProcessorDelivery, ChangedPreparationForcesEveryParameterInIndexOrder)
{
    PreparedSpy processor;
    processor.processOneBlock();

    processor.prepareToPlay (48000.0, 256); // new block size
    processor.processOneBlock();
    // The spy has eight parameters, so a forced delivery sends indices 0 to 7 in order.
    EXPECT_EQ (deliveredIndices (processor.engine), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7 }));

    processor.engine.delivered.clear();
    processor.processOneBlock();
    EXPECT_TRUE (processor.engine.delivered.empty()) << "the force lasts one block";
}

TEST (BaseProcessorDelivery, IdenticalPreparationForcesNothing)
{
    PreparedSpy processor;
    processor.processOneBlock();

    // One unit in the last place above 48000 still counts as the same rate, so nothing is forced;
    // 44100 is a real change and forces all eight.
    const double sameRateButLastBit = std::nextafter (48000.0, 1e9);
    processor.prepareToPlay (sameRateButLastBit, 512);
    processor.processOneBlock();
    EXPECT_TRUE (processor.engine.delivered.empty());

    processor.prepareToPlay (44100.0, 512);
    processor.processOneBlock();
    EXPECT_EQ (processor.engine.delivered.size(), 8u);
}

TEST (BaseProcessorDelivery, BypassedBlocksDeliverNothingUntilProcessingResumes)
{
    PreparedSpy processor;
    processor.processOneBlock();
    processor.parameterState.getParameter ("P5")->setValueNotifyingHost (0.9f);

    juce::AudioBuffer<float> buffer (2, 16);
    juce::MidiBuffer midi;
    // The change to P5 made before the bypassed block is held, not lost: the next processed block
    // delivers it alone.
    processor.processBlockBypassed (buffer, midi);
    EXPECT_EQ (processor.engine.bypassed, 1);
    EXPECT_TRUE (processor.engine.delivered.empty());

    processor.processOneBlock();
    EXPECT_EQ (deliveredIndices (processor.engine), (std::vector<int> { 5 }));
}

TEST (SampleRatesEqual, ComparesUpToTheLastBit)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Values one ulp apart, or 0 and the smallest denormal, compare equal; infinity equals itself,
    // while NaN equals nothing, not even NaN.
    const struct
    {
        double a, b;
        bool equal;
    } cases[] = {
        { 48000, 48000, true },
        { 48000, std::nextafter (48000.0, 0.0), true },
        { 48000, 48000.00001, false },
        { 0, std::numeric_limits<double>::denorm_min(), true },
        { inf, inf, true },
        { inf, 48000, false },
        { nan, nan, false },
        { nan, 48000, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (sampleRatesEqual (c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

TEST (BaseProcessorPrograms, FirstChangeAfterPreparationIsDropped)
{
    PreparedSpy processor;
    // Preparation arms the guard. The first program change is then dropped, leaving program 0 and
    // the default 0.5, and that change disarms the guard, so the repeat applies preset 2.
    EXPECT_TRUE (processor.isSessionProgramGuardArmed());
    processor.setCurrentProgram (2);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.value (0), 0.5f);
    EXPECT_FALSE (processor.isSessionProgramGuardArmed());

    processor.setCurrentProgram (2);
    EXPECT_EQ (processor.getCurrentProgram(), 2);
    EXPECT_FLOAT_EQ (processor.value (0), 0.3f);
}

TEST (BaseProcessorPrograms, ACallerThatChoosesBeforePlayingDisarmsTheGuard)
{
    PreparedSpy processor;
    // Disarming by hand lets the first change through.
    processor.disarmSessionProgramGuard();
    processor.setCurrentProgram (2);
    EXPECT_EQ (processor.getCurrentProgram(), 2);
    EXPECT_FLOAT_EQ (processor.value (0), 0.3f);
}

TEST (BaseProcessorPrograms, AfterTheFirstBlockChangesApplyAtOnce)
{
    PreparedSpy processor;
    // Processing a block also ends the guard, so program 1 applies at once.
    processor.processOneBlock();
    processor.setCurrentProgram (1);
    EXPECT_EQ (processor.getCurrentProgram(), 1);
    EXPECT_FLOAT_EQ (processor.value (7), 0.2f);
}

TEST (BaseProcessorPrograms, IndicesAreClampedIntoTheTable)
{
    PreparedSpy processor;
    processor.processOneBlock();
    const struct
    {
        int requested, applied;
    } cases[] = { { -1, 0 }, { 99, 2 }, { 1, 1 }, { 0, 0 } };
    for (const auto& c : cases)
    {
        processor.setCurrentProgram (c.requested);
        EXPECT_EQ (processor.getCurrentProgram(), c.applied) << c.requested;
    }
    EXPECT_EQ (processor.getProgramName (99), "Preset 2");
    EXPECT_EQ (processor.getProgramName (-5), "Preset 0");
}

TEST (BaseProcessorPrograms, WithoutPresetsProgramCallsAreHarmless)
{
    // A spy with no presets: program calls change nothing and report program 0 and an empty name.
    SpyProcessor processor (4, 0);
    processor.prepareToPlay (48000, 64);
    processor.processOneBlock();
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getNumPrograms(), 0);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), juce::String());
    EXPECT_EQ (processor.value (2), 0.5f);
}

// The same layout in and out, up to the product's channels (the example's: one).
TEST (BaseProcessorLayouts, OnlyMatchingLayoutsUpToTheProductsChannels)
{
    SpyProcessor processor;
    using Set = juce::AudioChannelSet;
    // Stereo is accepted just when the product declares at least two channels.
    const bool takesStereo = productInfo().maxChannels >= 2;
    const struct
    {
        Set in, out;
        bool accepted;
    } cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), takesStereo },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::createLCR(), Set::createLCR(), false },
    };
    // Mismatched, disabled and three-channel layouts are rejected whatever the product's channel
    // count.
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

namespace
{
struct LatencyListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Counts only notifications flagged as a latency change.
        latencyChanges += details.latencyChanged ? 1 : 0;
    }
    int latencyChanges = 0;
};
} // namespace

TEST (BaseProcessorLatency, ReportedOnceAfterTheFirstPreparation)
{
    SpyProcessor processor;
    LatencyListener listener;
    processor.addListener (&listener);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    processor.prepareToPlay (48000, 512);
    EXPECT_EQ (processor.getLatencySamples(), 32);
    // A second preparation with a different rate and block size is not reported again, giving one
    // change in total.
    processor.prepareToPlay (96000, 128);
    EXPECT_EQ (listener.latencyChanges, 1);
    processor.removeListener (&listener);
}

TEST (BaseProcessorCapabilities, FixedAnswers)
{
    SpyProcessor processor;
    // These answers do not depend on preparation: double precision, no tail, no MIDI, an editor,
    // the product's name and fixed bus names.
    EXPECT_TRUE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getName(), productInfo().name);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
}
