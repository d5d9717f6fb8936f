#include "framework/dsp/CircularBuffer.h"

#include <algorithm>
#include <new>

namespace Kestrune::DSP
{
namespace
{
// Aligned for the widest vector loads, so that windows starting on a multiple of the vector's
// length load without splitting cache lines.
constexpr std::align_val_t storageAlignment { 64 };

double* allocateZeroed (size_t count)
{
    auto* p = static_cast<double*> (::operator new[] (count * sizeof (double), storageAlignment));
    std::fill (p, p + count, 0.0);
    return p;
}

void release (double* p) noexcept
{
    if (p != nullptr)
        ::operator delete[] (p, storageAlignment);
}
} // namespace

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
                    release (p[c]);
        }
    } guard { pointers.get(), channels };

    for (int c = 0; c < channels; ++c)
        pointers[(size_t) c] = allocateZeroed (2 * (size_t) ringLength);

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
        release (data[c]);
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
