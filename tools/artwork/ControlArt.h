#pragma once

#include "tools/artwork/ArtPaint.h"

namespace Kestrune::Artwork
{
// The knobs are drawn by the plug-in itself, at run time (product/Editor/KnobArtwork.h).

/** A push switch with a lamp: two rows (top unlit, bottom lit), and with `darkColumn` a second
    column whose lamp stays dark. Frames are 100 x 109. */
juce::Image paintSwitchStrip (juce::Colour lamp, bool darkColumn);

/** The signal lamp: 15 frames of 44 x 44, dark green, 13 brighter greens, red. */
juce::Image paintSignalLamp();

/** The maker's banner button, 342 x 108: normal and pressed frames. */
juce::Image paintBanner (const Fonts& fonts);

/** The settings button, 46 x 108: normal and pressed frames. */
juce::Image paintSettingsButton();

} // namespace Kestrune::Artwork
