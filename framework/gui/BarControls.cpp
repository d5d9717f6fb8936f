/*
 * Paints the bottom bar's selectors and switches as rounded, lettered segments and gives them
 * keyboard focus and key handling. Both share one segment painter; a selector is a slider whose
 * value, stepped by position, picks which segment is lit.
 */
#include "framework/gui/BarControls.h"

#include "framework/gui/BarLook.h"
#include "framework/gui/KeyboardControl.h"

namespace Kestrune
{
namespace
{
constexpr float corner = 3.0f, letteringHeight = 12.0f;

juce::Font lettering (juce::Component& c)
{
    // The look and feel is asked for a typeface; with the bar's look this is the embedded one.
    const auto face = c.getLookAndFeel().getTypefaceForFont (juce::Font (letteringHeight));
    return face != nullptr ? juce::Font (face).withHeight (letteringHeight) : juce::Font (letteringHeight);
}

void paintSegment (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, bool lit, const juce::Font& font)
{
    g.setColour (lit ? BarColours::edge : BarColours::dark);
    // Reduced by half a pixel so that the one-pixel outline lies inside the bounds.
    g.fillRoundedRectangle (area.reduced (0.5f), corner);
    g.setColour (BarColours::edge);
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
    g.setColour (lit ? BarColours::lit : BarColours::ink);
    g.setFont (font);
    g.drawText (text, area, juce::Justification::centred, false);
}
} // namespace

BarSelector::BarSelector (const juce::StringArray& positionLabels, int width)
    : juce::Slider (juce::Slider::LinearBar, juce::Slider::NoTextBox), preferredWidth (width), labels (positionLabels)
{
    stepByPosition();
    setSliderSnapsToMousePosition (true);
    setVelocityBasedMode (false);
    setScrollWheelEnabled (false);
    KeyboardControl::takeFocus (*this);
}

void BarSelector::stepByPosition()
{
    // With three labels the interval is 0.5, giving the values 0, 0.5 and 1; a single label gets
    // an interval of 1.
    setRange (0.0, 1.0, labels.size() > 1 ? 1.0 / (labels.size() - 1) : 1.0);
}

int BarSelector::position() const noexcept
{
    // A value of 0.5 with three labels gives round (0.5 * 2) = 1, the middle position.
    return juce::roundToInt (getValue() * (labels.size() - 1));
}

void BarSelector::paint (juce::Graphics& g)
{
    const auto font = lettering (*this);
    const auto bounds = getLocalBounds().toFloat();
    // Every position gets an equal share of the actual width, whatever preferredWidth says.
    const float width = bounds.getWidth() / (float) labels.size();
    for (int k = 0; k < labels.size(); ++k)
        paintSegment (g, bounds.withX (width * (float) k).withWidth (width), labels[k], k == position(), font);
    if (hasKeyboardFocus (false))
        KeyboardControl::drawFocusMark (g, bounds);
}

bool BarSelector::keyPressed (const juce::KeyPress& key)
{
    return KeyboardControl::turnByKey (*this, key);
}

BarSwitch::BarSwitch (const juce::String& label, int width) : juce::ToggleButton (label), preferredWidth (width)
{
    KeyboardControl::takeFocus (*this);
}

void BarSwitch::paintButton (juce::Graphics& g, bool, bool)
{
    // Only the toggle state picks the segment's colours; highlight and press are not shown.
    paintSegment (g, getLocalBounds().toFloat(), getButtonText(), getToggleState(), lettering (*this));
    if (hasKeyboardFocus (false))
        KeyboardControl::drawFocusMark (g, getLocalBounds().toFloat());
}

bool BarSwitch::keyPressed (const juce::KeyPress& key)
{
    return KeyboardControl::pressByKey (*this, key);
}

} // namespace Kestrune
