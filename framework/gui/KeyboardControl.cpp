/*
 * Keyboard helpers shared by the controls. takeFocus makes a control reachable by Tab and
 * drawFocusMark draws its ring. turnByKey and pressByKey turn keys into slider moves and button
 * clicks, and return false for the keys they leave to the host.
 */
#include "framework/gui/KeyboardControl.h"

#include "framework/gui/BarLook.h"

namespace Kestrune::KeyboardControl
{
namespace
{
constexpr double arrowStepsAcross = 100.0, fineDivision = 10.0, pageSteps = 10.0;
constexpr float markThickness = 2.0f, markCorner = 4.0f;
} // namespace

void drawFocusMark (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    // The amber ring is inset by half its thickness so its stroke stays inside the bounds. The
    // thin dark line just inside it keeps the ring visible on light panels.
    const auto ring = bounds.reduced (markThickness / 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawRoundedRectangle (ring.reduced (markThickness), markCorner, 1.0f);
    g.setColour (BarColours::lit);
    g.drawRoundedRectangle (ring, markCorner, markThickness);
}

bool turnByKey (juce::Slider& slider, const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Combinations with Command, Ctrl or Alt go to the host unchanged.
    if (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;
    const double lo = slider.getMinimum(), hi = slider.getMaximum();
    const double interval = slider.getInterval();
    // Example: a 0–1 slider with no interval steps by 0.01, by 0.001 with Shift, and by 0.1 per
    // page. A slider with interval 1 steps by 1, and Shift changes nothing.
    const double step = interval > 0.0 ? interval : (hi - lo) / arrowStepsAcross;
    const double arrow = interval <= 0.0 && mods.isShiftDown() ? step / fineDivision : step;
    const int code = key.getKeyCode();

    double target = slider.getValue();
    if (code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey)
        target += arrow;
    else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
        target -= arrow;
    else if (code == juce::KeyPress::pageUpKey)
        target += pageSteps * step;
    else if (code == juce::KeyPress::pageDownKey)
        target -= pageSteps * step;
    else if (code == juce::KeyPress::homeKey)
        target = lo;
    else if (code == juce::KeyPress::endKey)
        target = hi;
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        target = slider.getDoubleClickReturnValue();
    else
        return false;
    // The target is clamped to the range and sent synchronously, so listeners see it before this
    // returns.
    slider.setValue (juce::jlimit (lo, hi, target), juce::sendNotificationSync);
    return true;
}

bool pressByKey (juce::Button& button, const juce::KeyPress& key)
{
    // Any modifier, Shift included, leaves the key to the host.
    if (key.getModifiers().isAnyModifierKeyDown()
        || (key.getKeyCode() != juce::KeyPress::returnKey && key.getKeyCode() != juce::KeyPress::spaceKey))
        return false;
    button.triggerClick();
    return true;
}

void takeFocus (juce::Component& control)
{
    control.setWantsKeyboardFocus (true);
    control.setMouseClickGrabsKeyboardFocus (false); // the mark is for the keyboard's focus
}

} // namespace Kestrune::KeyboardControl
