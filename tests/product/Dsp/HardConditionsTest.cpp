// What hosts and users throw at the plug-in: broken and extreme input, odd block sizes, loud
// presets, automation and state changes from other threads while audio runs.
#include "product/Processor/MorvanePresets.h"
#include "tests/support/MorvaneInstance.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using namespace Kestrune;
using namespace Kestrune::Testing;

namespace
{
bool allFinite (const std::vector<std::vector<double>>& y)
{
    for (const auto& channel : y)
        for (double v : channel)
            if (! std::isfinite (v))
                return false;
    return true;
}

} // namespace

TEST (HardConditions, BrokenAndExtremeInputNeverCrashAndPreparationCleansUp)
{
    const int length = 4800;
    std::vector<double> square ((size_t) length), denormal ((size_t) length, 1e-310), dc ((size_t) length, 1.0);
    for (int n = 0; n < length; ++n)
        square[(size_t) n] = (n / 100) % 2 ? 1.0 : -1.0;
    auto withNaN = sine (440, 0.5, 48000, length);
    withNaN[100] = notANumber;
    auto withInf = sine (440, 0.5, 48000, length);
    withInf[100] = infinite;
    auto allNaN = std::vector<double> ((size_t) length, notANumber);

    const struct
    {
        const char* name;
        std::vector<double> signal;
    } cases[] = {
        { "NaN sample", withNaN },
        { "infinite sample", withInf },
        { "all NaN", allNaN },
        { "full-scale square", square },
        { "DC", dc },
        { "denormals", denormal },
    };
    const auto clean = sine (220, 0.3, 48000, 2400);
    for (const auto& preset : { MorvanePresets::table[0], MorvanePresets::table[5] })
        for (const auto& c : cases)
        {
            MorvaneInstance instance;
            instance.apply (preset);
            for (bool doublePrecision : { false, true })
            {
                instance.processor.prepareToPlay (48000, 256);
                const auto y = doublePrecision ? instance.run<double> ({ c.signal, c.signal }, 256)
                                               : instance.run<float> ({ c.signal, c.signal }, 256);
                EXPECT_TRUE (allFinite (y)) << c.name;
            }

            // A new preparation clears every state: the output is as clean as a fresh instance's.
            instance.processor.prepareToPlay (48000, 256);
            const auto after = instance.run ({ clean, clean }, 256);
            MorvaneInstance fresh;
            for (int i = 0; i < MorvaneParameters::count; ++i)
                fresh.set (fresh.processor.parameterId (i), instance.parameter (instance.processor.parameterId (i))->getValue());
            fresh.processor.prepareToPlay (48000, 256);
            fresh.run ({ clean, clean }, 256); // the values arrive and settle as in the used instance
            fresh.processor.prepareToPlay (48000, 256);
            EXPECT_TRUE (allFinite (after)) << preset.name << ", " << c.name;
            EXPECT_EQ (after, fresh.run ({ clean, clean }, 256)) << preset.name << ", " << c.name;
        }
}

TEST (HardConditions, NonFiniteAndAbsurdSamplesEnterAsSilence)
{
    // Without this, one NaN would leave the processed path muted (and thumping) until the next
    // preparation, and one finite sample of 1e4 ducked the output for about 2 s (3.4e38: over
    // 9 s) while the coupling filters held it. Now each is exactly a zero sample. The bound
    // (+60 dBFS) is far above anything real, and a sample right at it still counts.
    const double bound = maxInputMagnitude;
    const struct
    {
        double sample;
        bool silenced;
    } cases[] = {
        { notANumber, true },
        { infinite, true },
        { -infinite, true },
        { bound * 1.0000001, true },
        { -1e4, true },
        { 1e20, true },
        { (double) std::numeric_limits<float>::max(), true },
        { std::numeric_limits<double>::max(), true },
        { bound, false },
        { -bound, false },
        { 16.0, false },
    };
    for (const auto& c : cases)
    {
        auto x = sine (440, 0.5, 48000, 9600);
        auto zeroed = x;
        x[100] = c.sample;
        zeroed[100] = 0.0;
        MorvaneInstance a, b;
        a.processor.prepareToPlay (48000, 128);
        b.processor.prepareToPlay (48000, 128);
        const auto y = a.run<double> ({ x, x }, 128);
        EXPECT_TRUE (allFinite (y)) << c.sample;
        EXPECT_EQ (y == b.run<double> ({ zeroed, zeroed }, 128), c.silenced) << c.sample;
    }
}

TEST (HardConditions, EveryPresetStaysFiniteAndBelowPlus12dBFS)
{
    const auto left = pinkNoise (48000, -18.0, 1), right = pinkNoise (48000, -18.0, 2);
    for (const auto& preset : MorvanePresets::table)
    {
        MorvaneInstance instance;
        instance.apply (preset);
        instance.processor.prepareToPlay (48000, 512);
        const auto y = instance.run ({ left, right }, 512);
        ASSERT_TRUE (allFinite (y)) << preset.name;
        double peak = 0;
        for (const auto& channel : y)
            for (double v : channel)
                peak = std::max (peak, std::abs (v));
        EXPECT_LT (20 * std::log10 (peak), 12.0) << preset.name;
    }
}

TEST (HardConditions, BlocksLargerThanPreparedAndEmptyBlocks)
{
    MorvaneInstance instance;
    instance.processor.prepareToPlay (44100, 64);
    const auto x = noise (0.5, 10000);
    EXPECT_TRUE (allFinite (instance.run ({ x, x }, 10000)));
    EXPECT_TRUE (allFinite (instance.run ({ x, x }, 10000, true)));

    juce::AudioBuffer<float> empty (2, 0);
    juce::AudioBuffer<double> emptyDouble (2, 0);
    juce::MidiBuffer midi;
    instance.processor.processBlock (empty, midi);
    instance.processor.processBlock (emptyDouble, midi);
    instance.processor.processBlockBypassed (empty, midi);
    juce::AudioBuffer<float> noChannels (0, 128);
    instance.processor.processBlock (noChannels, midi);
    EXPECT_EQ (instance.processor.getLatencySamples(), 32);
}

// Automation and state changes from other threads while blocks are processed and the gain-trim
// link couples a gesture. Run this in the ThreadSanitizer build (see the README) to have every
// data race reported.
TEST (HardConditions, AutomationAndStateFromOtherThreadsWhileProcessing)
{
    MorvaneInstance instance;
    instance.processor.prepareToPlay (48000, 64);
    std::atomic<bool> running { true };

    std::thread automation ([&] {
        juce::Random random (7);
        auto parameters = instance.processor.getParameters();
        while (running)
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
    });
    std::thread state ([&] {
        juce::MemoryBlock chunk;
        while (running)
        {
            instance.processor.getStateInformation (chunk);
            instance.processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        }
    });

    const auto x = noise (0.5, 64);
    bool finite = true;
    for (int block = 0; block < 4000; ++block)
    {
        // A right-button drag on GAIN on this (the message) thread, now and then.
        instance.processor.link->enabled = (block / 100) % 2 == 0;
        instance.set ("Pre Gain", (float) (block % 50) / 50.0f);
        finite = finite && allFinite (instance.run ({ x, x }, 64));
    }
    running = false;
    automation.join();
    state.join();
    EXPECT_TRUE (finite);
}

TEST (HardConditions, EveryPositiveRateGivesFiniteBoundedOutput)
{
    // Rates a VST3 host may prepare at (it cannot be refused), and those CLAP validators try.
    const double rates[] = { 1.0,
                             10.0,
                             22.0,
                             50.0,
                             70.0,
                             100.0,
                             1000.0,
                             1234.5678,
                             8000.0,
                             12345.678,
                             22050.0,
                             45678.901,
                             123456.78,
                             384000.0,
                             768000.0,
                             1.0e7,
                             std::numeric_limits<double>::infinity() };
    const auto left = pinkNoise (4096, -6.0, 1), right = pinkNoise (4096, -6.0, 2);
    for (const auto& preset : MorvanePresets::table)
        for (double rate : rates)
        {
            MorvaneInstance instance;
            instance.apply (preset);
            instance.processor.prepareToPlay (rate, 256);
            const auto y = instance.run ({ left, right }, 256);
            EXPECT_TRUE (allFinite (y)) << preset.name << " at " << rate << " Hz";
            double peak = 0;
            for (const auto& channel : y)
                for (double v : channel)
                    peak = std::max (peak, std::abs (v));
            EXPECT_LT (20 * std::log10 (peak), 24.0) << preset.name << " at " << rate << " Hz";
        }
}
