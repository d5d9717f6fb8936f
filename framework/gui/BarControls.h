#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kestrune
{
/** A selector in the bottom bar: its positions side by side, the chosen one lit. A slider
    underneath (0..1 in steps of one position), so that it binds to its parameter as a knob does:
    a click on a position chooses it, a drag moves through them. */
class BarSelector : public juce::Slider
{
public:
    /** `labels` name the positions, left to right; `width` is the whole selector's. */
    BarSelector (const juce::StringArray& labels, int width);

    int position() const noexcept;
    /** Steps the slider from position to position (once bound: the binding gives it the
        parameter's range, which keeps any value a host sets). */
    void stepByPosition();
    const int preferredWidth;

    void paint (juce::Graphics& g) override;
    /** The arrows move a position; Home and End go to the ends, Delete to the default. */
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    const juce::StringArray labels;
};

/** A two-position switch in the bottom bar: a lit label when on (a toggle button to a screen
    reader). */
class BarSwitch : public juce::ToggleButton
{
public:
    BarSwitch (const juce::String& label, int width);

    const int preferredWidth;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    /** Return and Space switch it. */
    bool keyPressed (const juce::KeyPress& key) override;
};

} // namespace Kestrune
