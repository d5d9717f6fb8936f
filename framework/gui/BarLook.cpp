/*
 * Builds the bottom bar's look and feel: the bar colours for combo boxes, text buttons and popup
 * menus, every font taken from the embedded glyph outlines, and the keyboard focus mark drawn over
 * buttons and combo boxes. One typeface is loaded per look and reused for all its text.
 */
#include "framework/gui/BarLook.h"

#include "framework/gui/KeyboardControl.h"
#include "resources/EmbeddedResources.h"

namespace Kestrune
{
namespace
{
class BarLook : public juce::LookAndFeel_V4
{
public:
    BarLook() : face (Resources::outlineTypeface (Resources::Table::common, "source_sans_pro_glyphs"))
    {
        using namespace BarColours;
        // Colour ids of the combo box, text button and popup menu, each paired with one of the bar
        // colours.
        const std::pair<int, juce::Colour> colours[] = {
            { juce::ComboBox::backgroundColourId, dark },
            { juce::ComboBox::outlineColourId, edge },
            { juce::ComboBox::textColourId, ink },
            { juce::ComboBox::arrowColourId, ink },
            { juce::TextButton::buttonColourId, dark },
            { juce::TextButton::buttonOnColourId, edge },
            { juce::TextButton::textColourOffId, ink },
            { juce::TextButton::textColourOnId, juce::Colours::white },
            { juce::PopupMenu::backgroundColourId, dark },
            { juce::PopupMenu::textColourId, ink },
            { juce::PopupMenu::headerTextColourId, ink.darker (0.3f) },
            { juce::PopupMenu::highlightedBackgroundColourId, edge },
        };
        for (const auto& [id, colour] : colours)
            setColour (id, colour);
    }

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override
    {
        // Whatever font is asked for, the embedded face is returned once it has loaded; only
        // without it does the usual lookup run.
        return face != nullptr ? face : juce::LookAndFeel_V4::getTypefaceForFont (font);
    }

    // The focus mark over the usual look, while the keyboard's focus is on the control.
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour, bool highlighted,
                               bool down) override
    {
        juce::LookAndFeel_V4::drawButtonBackground (g, button, colour, highlighted, down);
        // A button holds the focus itself, so its children are not counted.
        if (button.hasKeyboardFocus (false))
            KeyboardControl::drawFocusMark (g, button.getLocalBounds().toFloat());
    }
    void drawComboBox (juce::Graphics& g, int width, int height, bool down, int buttonX, int buttonY, int buttonW, int buttonH,
                       juce::ComboBox& box) override
    {
        juce::LookAndFeel_V4::drawComboBox (g, width, height, down, buttonX, buttonY, buttonW, buttonH, box);
        // true counts the box's child components too, such as its label, which can hold the focus
        // in place of the box.
        if (box.hasKeyboardFocus (true))
            KeyboardControl::drawFocusMark (g, box.getLocalBounds().toFloat());
    }

    // Fixed heights whatever the control's size: 13 for the bar's controls, 15 in popup menus.
    juce::Font getComboBoxFont (juce::ComboBox&) override { return lettering (13.0f); }
    juce::Font getTextButtonFont (juce::TextButton&, int) override { return lettering (13.0f); }
    juce::Font getPopupMenuFont() override { return lettering (15.0f); }

private:
    juce::Font lettering (float height) const
    {
        // Falls back to a default font of the same height if the glyph outlines could not be
        // loaded.
        return face != nullptr ? juce::Font (face).withHeight (height) : juce::Font (height);
    }

    juce::Typeface::Ptr face;
};
} // namespace

std::unique_ptr<juce::LookAndFeel> makeBarLook()
{
    // The caller owns the look; every control set to it must be cleared from it before it is
    // destroyed.
    return std::make_unique<BarLook>();
}

} // namespace Kestrune
