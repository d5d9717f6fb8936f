#include "framework/base_processor/ParameterLink.h"
#include "tests/support/SpyProcessor.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Kestrune;

namespace
{
struct LinkFixture : ::testing::Test
{
    Testing::SpyProcessor processor { 2, 0 };
    ParameterLink link { processor.parameterState, "P0", "P1" };

    /** A change as the editor makes it: inside a gesture. */
    void move (int index, float value)
    {
        auto* parameter = processor.parameterState.getParameter ("P" + juce::String (index));
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }
    float value (int index) { return processor.value (index); }
};
} // namespace

TEST_F (LinkFixture, EnabledLinkMovesTheOtherOppositely)
{
    link.enabled = true;
    move (0, 0.6f);
    EXPECT_NEAR (value (1), 0.4f, 1e-6);
    move (0, 0.55f);
    EXPECT_NEAR (value (1), 0.45f, 1e-6);
    move (1, 0.35f); // works both ways
    EXPECT_NEAR (value (0), 0.65f, 1e-6);
}

TEST_F (LinkFixture, CouplesFromThePreviousChangeNotFromEnabling)
{
    move (0, 0.7f);
    EXPECT_EQ (value (1), 0.5f);
    link.enabled = true;
    move (0, 0.8f);
    EXPECT_NEAR (value (1), 0.4f, 1e-6);
}

TEST_F (LinkFixture, ClampedPartnerDoesNotRecoverItsOffset)
{
    move (1, 0.05f);
    link.enabled = true;
    move (0, 0.6f);
    EXPECT_EQ (value (1), 0.0f);
    move (0, 0.5f);
    EXPECT_NEAR (value (1), 0.1f, 1e-6);
    EXPECT_FALSE (link.updating);
}

TEST_F (LinkFixture, ChangesFromOtherThreadsAreRecordedNotCoupled)
{
    link.enabled = true;
    std::thread automation ([this] { move (0, 0.7f); });
    automation.join();
    EXPECT_EQ (value (1), 0.5f);
    EXPECT_NEAR (link.lastValues[0].load(), 0.7f, 1e-6);
    move (0, 0.8f); // a gesture couples from where the automation left it
    EXPECT_NEAR (value (1), 0.4f, 1e-6);
}

TEST_F (LinkFixture, ChangesOutsideAGestureAreRecordedNotCoupled)
{
    // A value a host sets, delivered on the message thread after the fact, is no user's move.
    link.enabled = true;
    processor.parameterState.getParameter ("P1")->setValueNotifyingHost (0.2f);
    EXPECT_EQ (value (0), 0.5f);
    move (1, 0.3f); // a gesture couples from where the host left it
    EXPECT_NEAR (value (0), 0.4f, 1e-6);
}

TEST (ParameterLink, DestroyedLinkNoLongerListens)
{
    Testing::SpyProcessor processor { 2, 0 };
    {
        ParameterLink link { processor.parameterState, "P0", "P1" };
        link.enabled = true;
    }
    // With a dangling listener this would call into freed memory.
    processor.parameterState.getParameter ("P0")->setValueNotifyingHost (0.9f);
    EXPECT_EQ (processor.value (1), 0.5f);
}
