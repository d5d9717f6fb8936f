#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kestrune
{
/** A level display fed by the editor's timer with values in 0..1; to a screen reader a
    read-only indicator of its level in per cent. */
class Meter : public juce::Component
{
public:
    /** Shows v clamped to 0..1; repaints unless v is (approximately) the value already held. */
    virtual void setValue (double v);
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    double value = 0.0;
};

/** A meter drawn from a strip of frames in one column, frame 0 at the top. */
class ImageMeter : public Meter
{
public:
    ImageMeter (const juce::String& stripName, int frames, juce::Rectangle<int> bounds);
    ~ImageMeter() override = default;

    void paint (juce::Graphics& g) override;

    /** The frame that the current value shows. */
    int currentFrame() const { return (int) ((double) (float) (numFrames - 1) * value); }

    juce::Image filmStrip;
    int numFrames = 0;
    int frameWidth = 0;
    int frameHeight = 0;
};

/** A clip indicator that the editor's timer lights while its meter value is at least 1. */
class ClipLamp : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;

    bool lit = false;
};

} // namespace Kestrune
