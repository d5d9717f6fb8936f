#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kestrune
{
/** A push button drawn from a strip of frames in one column: frame 1 while held down, else 0.
    Return and Space press it; it shows the focus mark while focused. */
class ImageButton : public juce::Button
{
public:
    ImageButton (const juce::Image& picture, int frames, juce::Rectangle<int> bounds);
    ~ImageButton() override = default;

    void setImage (const juce::Image& picture, int frames);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** The frame shown for the button's current state. */
    int currentFrame() const { return isDown() ? 1 : 0; }

    juce::Image filmStrip;
    int numFrames = 0;
    int frameWidth = 0;
    int frameHeight = 0;
};

/** An invisible click target; only the focus mark shows where it is. */
class TransparentButton : public juce::Button
{
public:
    explicit TransparentButton (const juce::String& name);
    ~TransparentButton() override = default;

    void paintButton (juce::Graphics& g, bool, bool) override;
    bool keyPressed (const juce::KeyPress& key) override;
};

} // namespace Kestrune
