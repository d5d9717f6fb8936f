/*
 * Draws a two-state button from an embedded film strip, picking the frame by column and state, and
 * lets the keyboard focus and press it.
 */
#include "framework/gui/Toggle.h"

#include "framework/gui/KeyboardControl.h"
#include "resources/EmbeddedResources.h"

namespace Kestrune
{
Toggle::Toggle (const juce::String& stripName, juce::Rectangle<int> bounds, bool) : juce::ToggleButton (juce::String())
{
    filmStrip = Resources::image (Resources::Table::plugin, stripName.toRawUTF8());
    if (filmStrip.isValid())
    {
        frameWidth = filmStrip.getWidth();
        // A fresh strip is one column of two rows, so each frame is half its height.
        frameHeight = filmStrip.getHeight() / 2;
    }
    setBounds (bounds);
    KeyboardControl::takeFocus (*this);
}

void Toggle::setNumColumns (int count)
{
    if (count == numColumns || count < 1)
        return;
    numColumns = count;
    // For a 300-pixel strip and 3 columns each frame is 100 wide; counts below 1 are refused
    // above, which keeps this division away from zero.
    frameWidth = filmStrip.isValid() ? filmStrip.getWidth() / count : 0;
}

void Toggle::setColumn (int index)
{
    if (index == column)
        return;
    column = index;
    repaint();
}

void Toggle::paint (juce::Graphics& g)
{
    if (frameHeight <= 0)
        return;
    g.drawImage (filmStrip, 0, 0, getWidth(), getHeight(), column * frameWidth, currentRow() * frameHeight, frameWidth,
                 frameHeight);
    if (hasKeyboardFocus (false))
        KeyboardControl::drawFocusMark (g, getLocalBounds().toFloat());
}

bool Toggle::keyPressed (const juce::KeyPress& key)
{
    return KeyboardControl::pressByKey (*this, key);
}

} // namespace Kestrune
