/*
 * A rotary slider drawn as one frame of a film strip, chosen from its value. It is reachable by
 * Tab and turned by keys through KeyboardControl. Right-button hooks run before the slider's own
 * mouse handling.
 */
#include "framework/gui/Knob.h"

#include "framework/gui/KeyboardControl.h"
#include "resources/EmbeddedResources.h"

namespace Kestrune
{
// Loads the strip by name from the embedded plug-in resources; the last argument is not used.
Knob::Knob (const juce::String& stripName, int frames, juce::Rectangle<int> bounds, bool)
    : Knob (Resources::image (Resources::Table::plugin, stripName.toRawUTF8()), frames, bounds)
{}

Knob::Knob (juce::Image strip, int frames, juce::Rectangle<int> bounds)
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
{
    numFrames = frames;
    filmStrip = std::move (strip);
    imageBounds = bounds;
    if (filmStrip.isValid() && numFrames > 0)
    {
        frameWidth = filmStrip.getWidth();
        frameHeight = filmStrip.getHeight() / numFrames;
    }
    setBounds (bounds);
    KeyboardControl::takeFocus (*this);
}

void Knob::mouseDown (const juce::MouseEvent& event)
{
    // The hook runs first, and the slider's own drag handling still follows.
    if (event.mods.isRightButtonDown() && onRightButtonDown)
        onRightButtonDown();
    juce::Slider::mouseDown (event);
}

void Knob::mouseUp (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() && onRightButtonUp)
        onRightButtonUp();
    juce::Slider::mouseUp (event);
}

int Knob::currentFrame() const
{
    const double lo = getMinimum(), hi = getMaximum();
    // Maps the value linearly onto frames 0 to numFrames−1 and truncates. With 64 frames over 0–1,
    // a value of 0.5 gives 63 × 0.5 = 31.5, so frame 31; the maximum gives frame 63.
    return (int) (((numFrames - 1) / (hi - lo)) * (getValue() - lo));
}

void Knob::paint (juce::Graphics& g)
{
    if (frameHeight <= 0)
        return;
    // The frame is drawn at the size of imageBounds, fixed at construction, not at the component's
    // current size.
    g.drawImage (filmStrip, 0, 0, imageBounds.getWidth(), imageBounds.getHeight(), 0, currentFrame() * frameHeight, frameWidth,
                 frameHeight);
    if (hasKeyboardFocus (false))
        KeyboardControl::drawFocusMark (g, getLocalBounds().toFloat());
}

bool Knob::keyPressed (const juce::KeyPress& key)
{
    return KeyboardControl::turnByKey (*this, key);
}

} // namespace Kestrune
