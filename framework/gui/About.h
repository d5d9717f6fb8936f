#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kestrune
{
/** The credits card with the version text. It stands behind the panel picture until brought to
    the front; any click on it sends it back. */
class About : public juce::Component
{
public:
    About();
    ~About() override = default;

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** True while the card stands in front of every sibling. */
    bool isShown() const;

    juce::Label versionLabel;
    juce::ImageComponent aboutImage { "AboutBackground" };
    juce::String versionText;

private:
    void letterVersion();
};

} // namespace Kestrune
