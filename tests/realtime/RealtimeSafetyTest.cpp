// The audio thread never allocates, frees or takes a lock: every processed and bypassed block,
// for every preset, with parameter deliveries and changes of every parameter.
#include "tests/realtime/AllocationHooks.h"
#include "product/Processor/MorvanePresets.h"
#include "tests/support/MorvaneInstance.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace Kestrune;
using namespace Kestrune::Testing;

namespace
{
// A stereo 256-sample buffer with the same noise on both channels, plus an empty MIDI buffer. One
// instance is reused for every call of a preset, so each block processes what the previous one
// left in place.
template <typename Sample>
struct Blocks
{
    juce::AudioBuffer<Sample> buffer { 2, 256 };
    juce::MidiBuffer midi;

    Blocks()
    {
        const auto x = noise (0.5, 256);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 256; ++n)
                buffer.setSample (c, n, (Sample) x[(size_t) n]);
    }
};

// The counts copied out before the watch that gathered them goes away.
struct Watched
{
    size_t allocations = 0, frees = 0, locks = 0;
};

template <typename Sample>
Watched processWatched (juce::AudioProcessor& processor, Blocks<Sample>& blocks, int count, bool bypassed)
{
    // The watch starts only after the caller's setup, so only the processBlock or
    // processBlockBypassed calls are counted.
    ScopedRealtimeWatch watch;
    for (int i = 0; i < count; ++i)
    {
        if (bypassed)
            processor.processBlockBypassed (blocks.buffer, blocks.midi);
        else
            processor.processBlock (blocks.buffer, blocks.midi);
    }
    return { watch.allocations(), watch.frees(), watch.locks() };
}
} // namespace

// Proves the hooks count what they should. A known run of one new, one malloc, their two frees,
// one lock and one write must give exact counts, so a zero in the preset tests means nothing
// happened.
TEST (RealtimeSafety, HooksSeeWhatTheyShouldSee)
{
    juce::CriticalSection lock;
    const auto exercise = [&] {
        void* p = ::operator new (16);
        // An empty asm statement that takes the pointer as input and clobbers memory stops the
        // compiler from removing the new/delete pair.
        asm volatile("" : : "r"(p) : "memory");
        ::operator delete (p);
        void* m = std::malloc (8);
        asm volatile("" : : "r"(m) : "memory");
        std::free (m);
        const juce::ScopedLock held (lock);
        [[maybe_unused]] const auto written = ::write (-1, "", 0);
    };
    exercise(); // resolves every symbol first, so lazy binding is not counted below

    ScopedRealtimeWatch watch;
    exercise();
    // Two allocations: operator new and malloc.
    EXPECT_EQ (watch.allocations(), 2u);
    EXPECT_EQ (watch.frees(), 2u);
    EXPECT_EQ (watch.locks(), 1u);
    EXPECT_EQ (watch.writes(), 1u);
}

// Each preset gets a fresh instance. Precision is set and the preset applied before prepareToPlay,
// so preparation sees both.
template <typename Sample>
void checkEveryPreset()
{
    for (const auto& preset : MorvanePresets::table)
    {
        MorvaneInstance instance;
        // The precision follows Sample, so the processBlock overload called matches the buffer
        // type.
        instance.processor.setProcessingPrecision (std::is_same_v<Sample, double> ? juce::AudioProcessor::doublePrecision
                                                                                  : juce::AudioProcessor::singlePrecision);
        instance.apply (preset);
        instance.processor.prepareToPlay (48000, 256);
        Blocks<Sample> blocks;

        // The first block delivers every changed value; later ones glide.
        auto watched = processWatched (instance.processor, blocks, 20, false);
        EXPECT_EQ (watched.allocations + watched.frees + watched.locks, 0u) << preset.name;

        // Every parameter moves, between blocks as automation does.
        for (auto* parameter : instance.processor.getParameters())
        {
            // Sets each normalized value to its mirror, so 0 becomes 1 and a switch flips.
            parameter->setValueNotifyingHost (1.0f - parameter->getValue());
            watched = processWatched (instance.processor, blocks, 2, false);
            EXPECT_EQ (watched.allocations + watched.frees + watched.locks, 0u)
                << preset.name << " after " << parameter->getName (64);
        }

        // A changed preparation forces every value through again.
        instance.processor.prepareToPlay (44100, 256);
        watched = processWatched (instance.processor, blocks, 4, false);
        EXPECT_EQ (watched.allocations + watched.frees + watched.locks, 0u) << preset.name << " after a new preparation";

        // The same prepared instance then runs eight bypassed blocks.
        watched = processWatched (instance.processor, blocks, 8, true);
        EXPECT_EQ (watched.allocations + watched.frees + watched.locks, 0u) << preset.name << " bypassed";
    }
}

TEST (RealtimeSafety, SinglePrecisionBlocksNeitherAllocateNorLock)
{
    checkEveryPreset<float>();
}
TEST (RealtimeSafety, DoublePrecisionBlocksNeitherAllocateNorLock)
{
    checkEveryPreset<double>();
}
