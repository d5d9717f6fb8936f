#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace Kestrune::Resources
{
/** The images held by a Windows .ico or macOS .icns file whose members are PNG-compressed,
    decoded; empty when the bytes are neither. */
std::vector<juce::Image> iconImages (const void* data, size_t size);

} // namespace Kestrune::Resources
