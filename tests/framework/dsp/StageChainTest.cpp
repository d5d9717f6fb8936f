#include "framework/dsp/ParameterRoutes.h"
#include "framework/dsp/StageChain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Kestrune;

namespace
{
/** What the stages of one chain did, in the order they did it. */
struct Chunk
{
    std::vector<std::string> log;
};

/** A stage that appends its number to every sample as a decimal digit, and records what it is
    asked to do. */
template <int number>
struct Adder
{
    double rate = 0.0;
    int channels = 0, skipped = 0, resets = 0;
    bool gliding = false;

    void prepare (const DSP::StageSetup& setup)
    {
        rate = setup.sampleRate;
        channels = setup.numChannels;
    }
    void reset() noexcept { ++resets; }
    bool isGliding() const noexcept { return gliding; }
    void skip (int n) noexcept { skipped += n; }

    template <int L, typename Frame, bool glides, typename C>
    auto kernel (C& chunk) noexcept
    {
        chunk.log.push_back ("kernel " + std::to_string (number) + " at " + std::to_string (L) + (glides ? ", gliding" : ""));
        return [] (Frame x, int) { return x * 10 + number; }; // the digits of the result tell the order
    }
};

struct Decimator : Adder<2>
{
    template <int L, bool eightLanes, typename Frame>
    void decimate (Frame* x, int length) noexcept
    {
        for (int i = 0; i < length; ++i)
            x[i] *= L; // stands for the decimation: visible in the result
    }
};

struct Reads0And1 : Adder<10>
{
    double first = 0.0, other = 0.0;
    void setFirst (double v) noexcept { first = v; }
    void setOther (double v) noexcept { other = v; }
    static constexpr DSP::ParameterRoute<Reads0And1> parameters[] = { { 0, &Reads0And1::setFirst },
                                                                      { 1, &Reads0And1::setOther } };
};
/** Reads parameter `index`. */
template <int index>
struct ReadsOne : Adder<20 + index>
{
    double value = 0.0;
    void setValue (double v) noexcept { value = v; }
    static constexpr DSP::ParameterRoute<ReadsOne> parameters[] = { { index, &ReadsOne::setValue } };
};
using Reads2 = ReadsOne<2>;
struct AlsoReads2 : Adder<30>
{
    void setValue (double) noexcept {}
    static constexpr DSP::ParameterRoute<AlsoReads2> parameters[] = { { 2, &AlsoReads2::setValue } };
};
using ReadsNothingThatExists = ReadsOne<7>;
/** Follows parameters 1 and `followed`, which other stages read, keeping the last value of each. */
template <int followed>
struct Follows1And : Adder<40>
{
    double heard[2] = {};
    void hearOther (double v) noexcept { heard[0] = v; }
    void hearFollowed (double v) noexcept { heard[1] = v; }
    static constexpr DSP::ParameterRoute<Follows1And> follows[] = { { 1, &Follows1And::hearOther },
                                                                    { followed, &Follows1And::hearFollowed } };
};

using Chain = DSP::StageChain<Adder<1>, Decimator, DSP::Decimation, Adder<3>>;
} // namespace

// The chain runs the kernels in their listed order; oversampled, the stages up to the mark, then
// the decimation over the chunk, then the rest; the sink takes each frame last.
TEST (StageChain, RunsTheStagesInOrderAroundTheDecimation)
{
    const struct
    {
        bool oversampled;
        double expected;
        std::vector<std::string> log;
    } cases[] = {
        { false, 500 + 123, { "kernel 1 at 1", "kernel 2 at 1", "kernel 3 at 1" } },
        { true, (50 + 12) * 4 * 10 + 3, { "kernel 1 at 4, gliding", "kernel 2 at 4, gliding", "kernel 3 at 4, gliding" } },
    };
    for (const auto& c : cases)
    {
        Chain chain;
        Chunk chunk;
        double frames[3] = { 0.5, 0.5, 0.5 };
        std::vector<double> sunk;
        const auto sink = [&sunk] (double x, int) {
            sunk.push_back (x);
            return x;
        };
        if (c.oversampled)
            chain.run<4, false, true> (frames, 3, chunk, sink);
        else
            chain.run<1, false, false> (frames, 3, chunk, sink);
        std::sort (chunk.log.begin(), chunk.log.end()); // the kernels are made in no set order
        EXPECT_EQ (chunk.log, c.log);
        EXPECT_EQ (sunk, std::vector<double> (3, c.expected));
        EXPECT_EQ (frames[2], c.expected);
    }
}

TEST (StageChain, EveryVerbReachesEveryStage)
{
    Chain chain;
    chain.prepare ({ 44100.0, 2 });
    chain.reset();
    chain.skip (100);
    EXPECT_FALSE (chain.isGliding());
    chain.get<Decimator>().gliding = true;
    EXPECT_TRUE (chain.isGliding());

    const auto check = [] (const auto& stage) {
        EXPECT_EQ (stage.rate, 44100.0);
        EXPECT_EQ (stage.channels, 2);
        EXPECT_EQ (stage.resets, 1);
        EXPECT_EQ (stage.skipped, 100);
    };
    check (chain.get<Adder<1>>());
    check (chain.get<Decimator>());
    check (chain.get<Adder<3>>());
}

TEST (StageChain, EachValueReachesTheStageThatReadsIt)
{
    DSP::StageChain<Adder<1>, Reads0And1, Reads2> chain;
    DSP::ParameterRoutes<3> routes;
    chain.addRoutes (routes);

    routes.set (1, 0.25);
    routes.set (2, 0.75);
    EXPECT_EQ (chain.get<Reads0And1>().other, 0.25);
    EXPECT_EQ (chain.get<Reads2>().value, 0.75);
    EXPECT_EQ (chain.get<Reads0And1>().first, 0.0);

    for (int index : { -1, 3, 1000 })
        routes.set (index, 0.5); // no stage reads it: nothing happens
    EXPECT_EQ (chain.get<Reads0And1>().first, 0.0);
}

// A stage whose work depends on another's settings hears them too, and the reader keeps them.
TEST (StageChain, AFollowerHearsWhatItFollowsAndTheReaderStillGetsIt)
{
    DSP::StageChain<Reads0And1, Follows1And<2>, Reads2> chain;
    static_assert (decltype (chain)::readsEachParameterOnce<3>(), "following is not reading");
    DSP::ParameterRoutes<3> routes;
    chain.addRoutes (routes);

    routes.set (1, 0.25);
    routes.set (2, 0.75);
    routes.set (0, 0.5);
    EXPECT_EQ (chain.get<Reads0And1>().other, 0.25);
    EXPECT_EQ (chain.get<Reads2>().value, 0.75);
    EXPECT_EQ (chain.get<Follows1And<2>>().heard[0], 0.25);
    EXPECT_EQ (chain.get<Follows1And<2>>().heard[1], 0.75);
    EXPECT_EQ (chain.get<Reads0And1>().first, 0.5);
}

// A parameter no stage reads, one that two stages read, or a stage reading one that does not
// exist would each be a silent fault; the chain's check (a static_assert in a product) says so.
TEST (StageChain, IncompleteOrDoubledTablesFailTheCheck)
{
    static_assert (DSP::StageChain<Reads0And1, Adder<1>, Reads2>::readsEachParameterOnce<3>());
    static_assert (! DSP::StageChain<Reads0And1>::readsEachParameterOnce<3>(), "missing");
    static_assert (! DSP::StageChain<Reads0And1, Reads2, AlsoReads2>::readsEachParameterOnce<3>(), "doubled");
    static_assert (! DSP::StageChain<Reads0And1, Reads2, ReadsNothingThatExists>::readsEachParameterOnce<3>(), "stray");
    static_assert (! DSP::StageChain<Reads0And1, Reads2, Follows1And<3>>::readsEachParameterOnce<3>(), "stray follower");
    static_assert (! DSP::StageChain<Reads0And1, Reads2, Follows1And<2>, Follows1And<0>>::readsEachParameterOnce<3>(),
                   "more followers of parameter 1 than the routes carry");
    SUCCEED();
}
