#pragma once

#include <juce_core/juce_core.h>

namespace Kestrune::Analyze
{
/** The factory presets as an HTML table for the manual: one row a preset, one column a
    parameter in host order, each cell the value text a host shows. */
juce::String presetTableHtml();

} // namespace Kestrune::Analyze
