#pragma once

#include <cstdint>
#include <memory>

namespace Kestrune::DSP
{
/** Multichannel ring buffer of doubles that stores every sample twice.

    Pushing x writes it at p and at p + length, so the newest `length` samples always lie
    contiguously at p+1 .. p+length right after a push: filter windows are read without wrap
    tests. Before a push, the slot at p + length holds the sample pushed `length` pushes ago. */
class CircularBuffer
{
public:
    CircularBuffer() = default;
    CircularBuffer (int channels, int ringLength);
    ~CircularBuffer();

    CircularBuffer (const CircularBuffer&) = delete;
    CircularBuffer& operator= (const CircularBuffer&) = delete;

    /** Replaces the buffer held in `slot` by a new zeroed one of the given shape. The old buffer is
        retired, not freed: it stays alive as the new one's `previous` until the next replacement,
        which frees it. If allocation throws, `slot` keeps the buffer it held. */
    static void realloc (std::unique_ptr<CircularBuffer>& slot, int channels, int ringLength);

    /** Zeroes every sample and write position. */
    void clear() noexcept;

    /** The sample pushed `length` pushes ago on this channel (0 after a clear). */
    double oldest (int channel) const noexcept { return data[channel][writePositions[channel] + length]; }

    void push (int channel, double x) noexcept
    {
        auto c = cursor (channel);
        c.push (x);
        keep (channel, c);
    }

    /** One channel's storage and write position held in registers for the length of a block;
        `keep` writes the position back. Same push rule as the buffer itself. */
    struct Cursor
    {
        double* data;
        int32_t length;
        int32_t position;

        double oldest() const noexcept { return data[position + length]; }
        /** The `length` newest samples, oldest first, once a push has been made at `before`. */
        const double* windowAfterPushAt (int32_t before) const noexcept { return data + before + 1; }
        /** The `length` samples before a push: the oldest one last. */
        const double* windowBeforePush() const noexcept { return data + position + 1; }

        void push (double x) noexcept
        {
            data[position] = x;
            data[position + length] = x;
            if (++position == length)
                position = 0;
        }
    };

    Cursor cursor (int channel) noexcept { return { data[channel], length, writePositions[channel] }; }
    void keep (int channel, const Cursor& c) noexcept { writePositions[channel] = c.position; }

    int32_t numChannels = 0;
    int32_t length = 0;
    double** data = nullptr;
    int32_t* writePositions = nullptr;
    std::unique_ptr<CircularBuffer> previous;
};

} // namespace Kestrune::DSP
