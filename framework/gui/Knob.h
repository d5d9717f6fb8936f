#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Kestrune
{
/** A rotary control drawn from a film strip of `numFrames` frames in one column. A right-button
    press and release run the handlers before the slider's own handling, so a right-button drag
    moves the knob like a left-button drag. Tab reaches it; the keys turn it
    (KeyboardControl::turnByKey) and it shows the focus mark while focused. */
class Knob : public juce::Slider
{
public:
    /** A knob showing a strip from the product's resource table, looked up by name. */
    Knob (const juce::String& stripName, int frames, juce::Rectangle<int> bounds, bool = false);
    /** A knob showing the given strip (a drawn one, for instance). */
    Knob (juce::Image strip, int frames, juce::Rectangle<int> bounds);
    ~Knob() override = default;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

    /** The frame that the current value shows. */
    int currentFrame() const;

    std::function<void()> onRightButtonDown;
    std::function<void()> onRightButtonUp;
    juce::Rectangle<int> imageBounds;
    juce::Image filmStrip;
    int numFrames = 0;
    int frameWidth = 0;
    int frameHeight = 0;
};

} // namespace Kestrune
