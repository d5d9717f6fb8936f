#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Kestrune::Artwork
{
/** The maker's emblem at a given pixel size; `folder` draws it on a folder. */
juce::Image paintIcon (int size, bool folder);

/** A Windows icon file holding one PNG-compressed image per size. */
juce::MemoryBlock makeIco (const std::vector<int>& sizes, bool folder);

/** A macOS icon family with PNG members from 16 to 1024 pixels. */
juce::MemoryBlock makeIcns();

} // namespace Kestrune::Artwork
