#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Kestrune::MorvaneLayout
{
/** Logical size of the panel picture; every picture is stored at twice this size. */
constexpr int panelWidth = 1158;
constexpr int panelHeight = 237;
constexpr int pictureScale = 2;

// Control rectangles in the editor, logical pixels. The four switches stand in a row centred
// under the FREQ knob; the left column holds the lamp and the MIX knob.
inline const juce::Rectangle<int> highPassSwitch { 482, 165, 50, 54 };
inline const juce::Rectangle<int> phaseSwitch { 531, 165, 50, 54 };
inline const juce::Rectangle<int> autoLevelSwitch { 580, 165, 50, 54 };
inline const juce::Rectangle<int> powerSwitch { 629, 165, 50, 54 };
inline const juce::Rectangle<int> preGainKnob { 152, 37, 148, 148 };
inline const juce::Rectangle<int> preDriveKnob { 316, 37, 148, 148 };
inline const juce::Rectangle<int> hfGainKnob { 693, 37, 148, 148 };
inline const juce::Rectangle<int> trimKnob { 865, 37, 148, 148 };
inline const juce::Rectangle<int> hpFreqKnob { 525, 44, 110, 109 };
inline const juce::Rectangle<int> mixKnob { 52, 102, 76, 76 };
inline const juce::Rectangle<int> signalLamp { 79, 44, 22, 22 };
inline const juce::Rectangle<int> logoHotspot { 1030, 50, 40, 150 };
// The bottom bar's QUALITY selector and HQ RENDER switch, right of the presets.
constexpr int qualityWidth = 102;
constexpr int renderQualityWidth = 72;

/** Pointer angle of a knob frame (0..1 of its travel), in radians clockwise from straight up.
    Knobs sweep 288 degrees from lower left to lower right, the toolkit's default rotary arc;
    the SHELF knob's strip is turned half a revolution, from upper right through straight down
    to upper left, so that its zero mark sits at the bottom. */
constexpr double knobSweep = 1.6 * 3.141592653589793;
constexpr double knobStart = -0.8 * 3.141592653589793;

inline double pointerAngle (double travel, bool turnedHalfway = false)
{
    return knobStart + knobSweep * travel + (turnedHalfway ? 3.141592653589793 : 0.0);
}

} // namespace Kestrune::MorvaneLayout
