#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Kestrune
{
/** Why a parameter cannot read a typed value text, or empty when it can: a switch takes one of
    its choices exactly; a continuous parameter takes a finite number, optionally followed by
    the unit its value texts show ("48", "48 dB", "-1.5e1dB"). The renderer's --text and the
    hosts' text entry read values by this rule. */
juce::String checkValueText (const juce::RangedAudioParameter& parameter, const juce::String& text);

/** The same, and why the value is outside the parameter's range (its ends as their texts show
    them), where a value out of range is a mistake to tell rather than one to clamp: the
    renderer's --text, as its --set refuses values outside 0 to 1. */
juce::String checkValueTextInRange (const juce::RangedAudioParameter& parameter, const juce::String& text);

} // namespace Kestrune
