/*
 * Implements the level meters. Meter holds a value clamped to 0..1 and presents it to screen
 * readers as a read-only progress bar. ImageMeter paints the film-strip frame selected by that
 * value. ClipLamp fills a circle whose colour depends on lit. The editor writes values through
 * setValue, which repaints only on a real change.
 */
#include "framework/gui/Meters.h"

#include "framework/dsp/Approximately.h"
#include "resources/EmbeddedResources.h"

namespace Kestrune
{
namespace
{
/** The level as a screen reader reads it; nothing can set it. */
class LevelValue : public juce::AccessibilityValueInterface
{
public:
    explicit LevelValue (const Meter& m) : meter (m) {}
    bool isReadOnly() const override { return true; }
    double getCurrentValue() const override { return meter.value; }
    void setValue (double) override {}
    void setValueAsString (const juce::String&) override {}
    // Rounds to whole per cent; for example, 0.374 reads "37 %".
    juce::String getCurrentValueAsString() const override { return juce::String (juce::roundToInt (meter.value * 100.0)) + " %"; }
    // The range is 0..1 with a step of 0.01, matching the whole-per-cent text.
    AccessibleValueRange getRange() const override { return { { 0.0, 1.0 }, 0.01 }; }

private:
    const Meter& meter;
};
} // namespace

void Meter::setValue (double v)
{
    // Skipping near-equal values avoids a repaint on every timer tick while the level holds
    // steady.
    if (DSP::approximatelyEqual (value, v))
        return;
    value = juce::jlimit (0.0, 1.0, v);
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> Meter::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::progressBar, juce::AccessibilityActions(),
        juce::AccessibilityHandler::Interfaces { std::make_unique<LevelValue> (*this) });
}

ImageMeter::ImageMeter (const juce::String& stripName, int frames, juce::Rectangle<int> bounds)
{
    setBounds (bounds);
    value = 0.0;
    numFrames = frames;
    filmStrip = Resources::image (Resources::Table::plugin, stripName.toRawUTF8());
    // Frames are stacked vertically. Each frame is the strip's full width and a 1/frames share of
    // its height, so a 64x6400 strip of 100 frames gives 64x64 frames. A missing image or zero
    // frames leaves the sizes at 0, which paint treats as nothing to draw.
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
    // Scales the selected frame's band of the strip to fill the whole component.
    g.drawImage (filmStrip, 0, 0, getWidth(), getHeight(), 0, currentFrame() * frameHeight, frameWidth, frameHeight);
}

void ClipLamp::paint (juce::Graphics& g)
{
    g.setColour (lit ? juce::Colour (0xffff3020) : juce::Colour (0xff3a1210));
    g.fillEllipse (getLocalBounds().toFloat().reduced (1.0f));
}

} // namespace Kestrune
