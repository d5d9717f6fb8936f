/*
 * Tests CircularBuffer, which stores twice its length in samples per channel. After every push,
 * the newest length samples lie contiguously after the previous write position. oldest returns the
 * sample pushed length pushes ago, and clear zeroes the data and the write position. realloc
 * replaces the buffer with a zeroed one that keeps the replaced buffer as its single predecessor.
 */
#include "framework/dsp/CircularBuffer.h"

#include <gtest/gtest.h>

using Kestrune::DSP::CircularBuffer;

TEST (CircularBuffer, NewestSamplesLieContiguouslyAfterEveryPush)
{
    CircularBuffer buffer (2, 5);
    for (int n = 1; n <= 13; ++n)
    {
        const int p = buffer.writePositions[1];
        buffer.push (1, n);
        // The window p+1 .. p+length holds the last five pushes, oldest first.
        for (int i = 0; i < 5; ++i)
        {
            // For push n, the window holds pushes n-4 to n. At n = 2 that is 0, 0, 0, 1, 2, with
            // slots before the first push still zero.
            const double expected = n - 4 + i;
            EXPECT_EQ (buffer.data[1][p + 1 + i], expected > 0 ? expected : 0.0) << "after push " << n;
        }
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (buffer.data[0][i], 0.0) << "other channel untouched";
}

TEST (CircularBuffer, OldestIsTheSamplePushedLengthPushesAgo)
{
    CircularBuffer buffer (1, 32);
    for (int n = 0; n < 100; ++n)
    {
        EXPECT_EQ (buffer.oldest (0), n >= 32 ? n - 32 : 0.0);
        buffer.push (0, n);
    }
    buffer.clear();
    EXPECT_EQ (buffer.writePositions[0], 0);
    EXPECT_EQ (buffer.oldest (0), 0.0);
}

TEST (CircularBuffer, ReallocationKeepsExactlyOnePredecessor)
{
    auto slot = std::make_unique<CircularBuffer>();
    EXPECT_EQ (slot->numChannels, 0);
    EXPECT_EQ (slot->length, 0);

    for (int i = 0; i < 3; ++i)
    {
        auto* before = slot.get();
        // Each realloc makes the old buffer the new one's predecessor and drops the one before it,
        // so the chain is never more than one deep.
        CircularBuffer::realloc (slot, 2, 33 + i);
        EXPECT_EQ (slot->previous.get(), before);
        ASSERT_NE (slot->previous, nullptr);
        EXPECT_EQ (slot->previous->previous, nullptr);
        EXPECT_EQ (slot->length, 33 + i);
        EXPECT_EQ (slot->numChannels, 2);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 2 * slot->length; ++k)
                ASSERT_EQ (slot->data[c][k], 0.0);
    }
}
