#pragma once

#include "tools/artwork/ArtPaint.h"

namespace Kestrune::Artwork
{
/** The device front, 2316 x 474: scales, labels, switch holes, lamp bezel, screws and logo. */
juce::Image paintBackground (const Fonts& fonts);

/** The credits card shown over the panel, 2316 x 474. */
juce::Image paintAbout (const Fonts& fonts);

} // namespace Kestrune::Artwork
