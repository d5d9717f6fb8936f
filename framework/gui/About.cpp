#include "framework/gui/About.h"

#include "framework/ProductInfo.h"
#include "resources/EmbeddedResources.h"

#include <cmath>

namespace Kestrune
{
About::About() : juce::Component ("About")
{
    setOpaque (true);
    aboutImage.addMouseListener (this, false);
    addAndMakeVisible (aboutImage);

    versionText = "VERSION " + juce::String (productInfo().version) + " BUILD " + juce::String (productInfo().buildNumber);
    versionLabel.setText (versionText, juce::dontSendNotification);
    letterVersion();
    addAndMakeVisible (versionLabel);
}

// Lettered from the embedded glyph outlines: a typeface made from the font file would have the
// toolkit scan every font installed on the system first (50 ms with a hundred fonts, seconds
// with thousands). The letters are the same, pixel for pixel.
void About::letterVersion()
{
    const auto face = Resources::outlineTypeface (Resources::Table::common, "source_sans_pro_glyphs");
    const auto small = face != nullptr ? juce::Font (face).withHeight (14.0f) : juce::Font (14.0f);
    const auto large = face != nullptr ? juce::Font (face).withHeight (16.0f) : juce::Font (16.0f);
    versionLabel.setSize ((int) std::ceil (large.getStringWidthFloat (versionText)), 14);
    versionLabel.setFont (small);
}

void About::mouseUp (const juce::MouseEvent&)
{
    auto* parent = getParentComponent();
    if (parent == nullptr || parent->getIndexOfChildComponent (this) == 0)
        return;
    toBack();
}

void About::paint (juce::Graphics& g)
{
    // The card's picture is decoded the first time the card is shown; behind the opaque panel
    // nothing of it is seen, and most sessions never show it.
    if (! aboutImage.getImage().isValid() && isShown())
        aboutImage.setImage (Resources::image (Resources::Table::plugin, "About_png"));
    g.fillAll (juce::Colours::black);
}

void About::resized()
{
    aboutImage.setBounds (getLocalBounds());
    versionLabel.setBounds (getWidth() - versionLabel.getWidth() - 115, 115, versionLabel.getWidth(), versionLabel.getHeight());
}

bool About::isShown() const
{
    auto* parent = getParentComponent();
    return parent != nullptr && parent->getIndexOfChildComponent (this) == parent->getNumChildComponents() - 1;
}

} // namespace Kestrune
