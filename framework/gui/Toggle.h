#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kestrune
{
/** A two-state switch drawn from a strip of two rows (on, off; or off, on when `inverted`) and
    `numColumns` columns, of which `column` is shown; Tab reaches it, and it shows the focus mark
    while focused. */
class Toggle : public juce::ToggleButton
{
public:
    Toggle (const juce::String& stripName, juce::Rectangle<int> bounds, bool = false);
    ~Toggle() override = default;

    void setNumColumns (int count);
    void setColumn (int index);
    void paint (juce::Graphics& g) override;
    /** Return and Space switch it, as a click does. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** The strip row that the current state shows: 0 top, 1 bottom. */
    int currentRow() const { return (getToggleState() != inverted) ? 0 : 1; }

    bool inverted = false;
    juce::Image filmStrip;
    int frameWidth = 0;
    int frameHeight = 0;
    int numColumns = 1;
    int column = 0;
};

} // namespace Kestrune
