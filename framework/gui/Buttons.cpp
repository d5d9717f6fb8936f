/*
 * Push buttons that the keyboard can reach. ImageButton draws one frame of a one-column film strip
 * stretched to its bounds. TransparentButton draws only the focus mark. Both hand Return and Space
 * to KeyboardControl::pressByKey.
 */
#include "framework/gui/Buttons.h"

#include "framework/gui/KeyboardControl.h"

namespace Kestrune
{
ImageButton::ImageButton (const juce::Image& picture, int frames, juce::Rectangle<int> bounds) : juce::Button ("ImageButton")
{
    setBounds (bounds);
    setImage (picture, frames);
    KeyboardControl::takeFocus (*this);
}

void ImageButton::setImage (const juce::Image& picture, int frames)
{
    numFrames = frames;
    filmStrip = picture;
    // The frame size is zero when the picture is invalid or frames is 0, and paintButton then
    // draws nothing. Example: a 40×160 strip with 2 frames gives 40×80 frames.
    frameWidth = picture.isValid() && frames > 0 ? picture.getWidth() : 0;
    frameHeight = picture.isValid() && frames > 0 ? picture.getHeight() / frames : 0;
    repaint();
}

void ImageButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (frameHeight <= 0)
        return;
    // The source rectangle starts currentFrame() frame heights down the strip and is scaled to the
    // whole button.
    g.drawImage (filmStrip, 0, 0, getWidth(), getHeight(), 0, currentFrame() * frameHeight, frameWidth, frameHeight);
    if (hasKeyboardFocus (false))
        KeyboardControl::drawFocusMark (g, getLocalBounds().toFloat());
}

bool ImageButton::keyPressed (const juce::KeyPress& key)
{
    return KeyboardControl::pressByKey (*this, key);
}

TransparentButton::TransparentButton (const juce::String& name) : juce::Button (name)
{
    KeyboardControl::takeFocus (*this);
}

void TransparentButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (hasKeyboardFocus (false))
        KeyboardControl::drawFocusMark (g, getLocalBounds().toFloat());
}

bool TransparentButton::keyPressed (const juce::KeyPress& key)
{
    return KeyboardControl::pressByKey (*this, key);
}

} // namespace Kestrune
