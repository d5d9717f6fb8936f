#include "framework/gui/Meters.h"

#include "framework/dsp/Approximately.h"
#include "resources/EmbeddedResources.h"

namespace Kestrune
{

void Meter::setValue (double v)
{
    if (DSP::approximatelyEqual (value, v))
        return;
    value = juce::jlimit (0.0, 1.0, v);
    repaint();
}

ImageMeter::ImageMeter (const juce::String& stripName, int frames, juce::Rectangle<int> bounds)
{
    setBounds (bounds);
    value = 0.0;
    numFrames = frames;
    filmStrip = Resources::image (Resources::Table::plugin, stripName.toRawUTF8());
    if (filmStrip.isValid() && frames > 0)
    {
        frameWidth = filmStrip.getWidth();
        frameHeight = filmStrip.getHeight() / frames;
    }
}

void ImageMeter::paint (juce::Graphics& g)
{
    if (frameHeight <= 0)
        return;
    g.drawImage (filmStrip, 0, 0, getWidth(), getHeight(), 0, currentFrame() * frameHeight, frameWidth, frameHeight);
}

void ClipLamp::paint (juce::Graphics& g)
{
    g.setColour (lit ? juce::Colour (0xffff3020) : juce::Colour (0xff3a1210));
    g.fillEllipse (getLocalBounds().toFloat().reduced (1.0f));
}

} // namespace Kestrune
