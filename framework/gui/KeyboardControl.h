#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kestrune::KeyboardControl
{
/** The mark a control shows while it has the keyboard focus: a ring in the lamp's amber, drawn
    inside the control's own bounds so that nothing outside it is painted over. */
void drawFocusMark (juce::Graphics& g, juce::Rectangle<float> bounds);

/** Turns a slider (a knob, a bar selector) by a key, as one change: the arrows by one step (a
    hundredth of the range, or a stepped parameter's step), with Shift by a tenth of that;
    Page Up and Page Down by ten steps; Home and End to the ends; Delete and Backspace to its
    default (the double-click value). False, with nothing changed, for any other key, which is
    then left for the host. */
bool turnByKey (juce::Slider& slider, const juce::KeyPress& key);

/** Presses a button (a click, which a switch's binding makes one host gesture) for Return or
    Space with no modifier; false for any other key, left for the host. */
bool pressByKey (juce::Button& button, const juce::KeyPress& key);

/** Makes a control reachable by Tab; a click does not focus it, so mouse users never see the
    mark. */
void takeFocus (juce::Component& control);

} // namespace Kestrune::KeyboardControl
