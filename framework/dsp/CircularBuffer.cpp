#include "framework/dsp/CircularBuffer.h"

#include <algorithm>

namespace Kestrune::DSP
{
CircularBuffer::CircularBuffer (int channels, int ringLength)
{
    // Build into owning holders first, so that a failed allocation frees what was already taken.
    auto positions = std::make_unique<int32_t[]> ((size_t) channels);
    auto pointers = std::make_unique<double*[]> ((size_t) channels);
    std::fill (pointers.get(), pointers.get() + channels, nullptr);

    struct Guard
    {
        double** p;
        int n;
        ~Guard()
        {
            if (p != nullptr)
                for (int c = 0; c < n; ++c)
                    delete[] p[c];
        }
    } guard { pointers.get(), channels };

    for (int c = 0; c < channels; ++c)
        pointers[(size_t) c] = new double[2 * (size_t) ringLength]();

    guard.p = nullptr;
    numChannels = channels;
    length = ringLength;
    data = pointers.release();
    writePositions = positions.release();
    std::fill (writePositions, writePositions + channels, 0);
}

CircularBuffer::~CircularBuffer()
{
    for (int c = 0; c < numChannels; ++c)
        delete[] data[c];
    delete[] data;
    delete[] writePositions;
}

void CircularBuffer::realloc (std::unique_ptr<CircularBuffer>& slot, int channels, int ringLength)
{
    if (slot != nullptr)
        slot->previous.reset();

    auto replacement = std::make_unique<CircularBuffer> (channels, ringLength);
    replacement->previous = std::move (slot);
    slot = std::move (replacement);
}

void CircularBuffer::clear() noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        std::fill (data[c], data[c] + 2 * length, 0.0);
        writePositions[c] = 0;
    }
}

} // namespace Kestrune::DSP
