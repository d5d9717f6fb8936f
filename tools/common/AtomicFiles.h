/*
 * Helpers that encode an image as PNG bytes in memory and write those bytes through the atomic
 * file replacement.
 */
#pragma once

#include "framework/files/AtomicFile.h"

#include <juce_graphics/juce_graphics.h>

namespace Kestrune::Tools
{
using Kestrune::replaceFileAtomically;
using Kestrune::writeTextAtomically;

inline juce::MemoryBlock pngBytes (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// Returns the replacement's own result.
inline juce::Result writePngAtomically (const juce::File& target, const juce::Image& image)
{
    const auto bytes = pngBytes (image);
    return replaceFileAtomically (target, bytes.getData(), bytes.getSize());
}

} // namespace Kestrune::Tools
