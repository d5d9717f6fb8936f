#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Kestrune::Tools
{
/** Writes beside the target, then moves over it: the target is either as it was or complete. */
inline bool replaceFileAtomically (const juce::File& target, const void* data, size_t size)
{
    juce::TemporaryFile temporary (target);
    return temporary.getFile().replaceWithData (data, size) && temporary.overwriteTargetFileWithTemporary();
}

inline bool writeTextAtomically (const juce::File& target, const juce::String& text)
{
    return replaceFileAtomically (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

inline juce::MemoryBlock pngBytes (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

inline bool writePngAtomically (const juce::File& target, const juce::Image& image)
{
    const auto bytes = pngBytes (image);
    return replaceFileAtomically (target, bytes.getData(), bytes.getSize());
}

} // namespace Kestrune::Tools
