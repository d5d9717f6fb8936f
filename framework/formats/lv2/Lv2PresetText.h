#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Kestrune
{
class BaseProcessor;
}

namespace Kestrune::Formats::Lv2
{
/** A Turtle decimal: shortest round trip, always with a point, independent of the locale. */
juce::String turtleNumber (float value);
/** A Turtle string literal, every character that must be escaped escaped. */
juce::String turtleString (const juce::String& text);

/** The prefixes a preset's description uses. */
inline constexpr const char* presetPrefixes = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                                              "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                                              "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n\n";

/** A preset as lilv reads it: `subject` (a URI in angle brackets) is a pset:Preset of the plug-in,
    with its label and every parameter's port value, from `controlValues` (in control units, in
    parameter order). */
juce::String presetTurtle (const juce::String& subject, const juce::String& label, const BaseProcessor& processor,
                           const std::vector<float>& controlValues);

} // namespace Kestrune::Formats::Lv2
