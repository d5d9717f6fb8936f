#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Kestrune
{
/** Why a parameter cannot read a typed value text, or empty when it can: a switch takes one of
    its choices exactly; a continuous parameter takes a finite number, optionally followed by
    the unit its value texts show ("48", "48 dB", "-1.5e1dB"). The renderer's --text and the
    hosts' text entry read values by this rule. */
juce::String checkValueText (const juce::RangedAudioParameter& parameter, const juce::String& text);

} // namespace Kestrune
