#include "framework/gui/Buttons.h"

namespace Kestrune
{
ImageButton::ImageButton (const juce::Image& picture, int frames, juce::Rectangle<int> bounds) : juce::Button ("ImageButton")
{
    setBounds (bounds);
    setImage (picture, frames);
}

void ImageButton::setImage (const juce::Image& picture, int frames)
{
    numFrames = frames;
    filmStrip = picture;
    frameWidth = picture.isValid() && frames > 0 ? picture.getWidth() : 0;
    frameHeight = picture.isValid() && frames > 0 ? picture.getHeight() / frames : 0;
    repaint();
}

void ImageButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (frameHeight <= 0)
        return;
    g.drawImage (filmStrip, 0, 0, getWidth(), getHeight(), 0, currentFrame() * frameHeight, frameWidth, frameHeight);
}

} // namespace Kestrune
