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
        auto& p = writePositions[channel];
        data[channel][p] = x;
        data[channel][p + length] = x;
        if (++p == length)
            p = 0;
    }

    /** Storage of one channel, 2 * length doubles. */
    double* channelData (int channel) noexcept { return data[channel]; }
    const double* channelData (int channel) const noexcept { return data[channel]; }

    int32_t numChannels = 0;
    int32_t length = 0;
    double** data = nullptr;
    int32_t* writePositions = nullptr;
    std::unique_ptr<CircularBuffer> previous;
};

} // namespace Kestrune::DSP
