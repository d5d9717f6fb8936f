/*
 * Extracts the images from an icon file. iconImages checks the leading bytes for the ICO or ICNS
 * signature and hands off to the matching walker. decode bounds-checks each member before JUCE's
 * image loaders see it.
 */
#include "resources/IconReader.h"

#include <cstring>

namespace Kestrune::Resources
{
namespace
{
juce::Image decode (const uint8_t* bytes, size_t available, size_t offset, size_t length)
{
    // Written as a subtraction after offset is checked, so offset + length cannot overflow.
    if (offset > available || length > available - offset)
        return {};
    return juce::ImageFileFormat::loadFrom (bytes + offset, length);
}

std::vector<juce::Image> icoImages (const uint8_t* b, size_t size)
{
    std::vector<juce::Image> images;
    const int count = (int) juce::ByteOrder::littleEndianShort (b + 4);
    // Stops at the declared count or at the first 16-byte directory entry that would run past the
    // buffer.
    for (int i = 0; i < count && 6 + 16 * (size_t) (i + 1) <= size; ++i)
    {
        const auto* entry = b + 6 + 16 * i;
        images.push_back (
            decode (b, size, juce::ByteOrder::littleEndianInt (entry + 12), juce::ByteOrder::littleEndianInt (entry + 8)));
    }
    return images;
}

std::vector<juce::Image> icnsImages (const uint8_t* b, size_t size)
{
    std::vector<juce::Image> images;
    const size_t total = juce::jmin ((size_t) juce::ByteOrder::bigEndianInt (b + 4), size);
    for (size_t at = 8; at + 8 <= total;)
    {
        const size_t length = juce::ByteOrder::bigEndianInt (b + at + 4);
        // A chunk shorter than its own 8-byte header would leave at stuck or make length - 8 wrap,
        // so the walk ends there.
        if (length < 8)
            break;
        images.push_back (decode (b, total, at + 8, length - 8));
        at += length;
    }
    return images;
}
} // namespace

std::vector<juce::Image> iconImages (const void* data, size_t size)
{
    const auto* b = static_cast<const uint8_t*> (data);
    if (b == nullptr || size < 8)
        return {};
    if (b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0)
        return icoImages (b, size);
    if (std::memcmp (b, "icns", 4) == 0)
        return icnsImages (b, size);
    return {};
}

} // namespace Kestrune::Resources
