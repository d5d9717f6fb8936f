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
    addAndMakeVisible (versionLabel);
}

// The version is lettered the first time the card is drawn in front (its label is drawn right
// after the card, in the same pass). Making the first typeface has the toolkit scan every font
// installed on the system (50 ms with a hundred fonts, seconds with thousands), and nothing
// else on the panel is text.
void About::letterVersion()
{
    if (versionLabel.getWidth() > 0)
        return;
    const auto face = Resources::typeface (Resources::Table::common, "source_sans_pro_otf");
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
    // The card's picture and lettering are made the first time the card is shown; behind the
    // opaque panel nothing of it is seen, and most sessions never show it.
    if (! aboutImage.getImage().isValid() && isShown())
    {
        aboutImage.setImage (Resources::image (Resources::Table::plugin, "About_png"));
        letterVersion();
    }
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
