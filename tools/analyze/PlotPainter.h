#pragma once

#include "tools/analyze/Figure.h"

#include <juce_graphics/juce_graphics.h>

namespace Kestrune::Analyze
{
/** Draws a figure as an engineer expects a measurement plot: title and test signal on top,
    gridded axes with units (decades and their 2 and 5 on a log frequency axis), one colour a
    curve and a legend. */
juce::Image paint (const Figure& figure, int width = 1600, int height = 1000);

} // namespace Kestrune::Analyze
