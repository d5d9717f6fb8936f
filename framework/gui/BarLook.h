#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Kestrune
{
/** The look of the bottom bar's small controls (the preset browser, the bar selectors and
    switches): light text on dark grey, lettered from the embedded glyph outlines so that no
    system font is ever looked up. */
std::unique_ptr<juce::LookAndFeel> makeBarLook();

/** The bar's colours, for controls that draw themselves. */
namespace BarColours
{
inline const juce::Colour dark { 0xff1c1d1f }, edge { 0xff3a3c40 }, ink { 0xffd9d5c9 }, lit { 0xffe0a02a };
}

} // namespace Kestrune
