#include "framework/gui/BarLook.h"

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
        return face != nullptr ? face : juce::LookAndFeel_V4::getTypefaceForFont (font);
    }

    juce::Font getComboBoxFont (juce::ComboBox&) override { return lettering (13.0f); }
    juce::Font getTextButtonFont (juce::TextButton&, int) override { return lettering (13.0f); }
    juce::Font getPopupMenuFont() override { return lettering (15.0f); }

private:
    juce::Font lettering (float height) const
    {
        return face != nullptr ? juce::Font (face).withHeight (height) : juce::Font (height);
    }

    juce::Typeface::Ptr face;
};
} // namespace

std::unique_ptr<juce::LookAndFeel> makeBarLook()
{
    return std::make_unique<BarLook>();
}

} // namespace Kestrune
