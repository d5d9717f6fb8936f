#include "product/Editor/MorvaneEditor.h"

#include "product/Editor/KnobArtwork.h"
#include "product/Editor/MorvaneLayout.h"
#include "product/Processor/MorvaneParameters.h"
#include "product/Processor/MorvaneProcessor.h"

namespace Kestrune
{
// Defined here, with the editor, so that a program linking the shared code without drawing
// anything can define it itself and leave the editor and its artwork out (as the command-line tools do).
juce::AudioProcessorEditor* MorvaneProcessor::createEditor()
{
    return new MorvaneEditor (*this);
}

MorvaneEditor::MorvaneEditor (MorvaneProcessor& owner) : BaseEditor (owner)
{
    namespace P = MorvaneParameters;
    namespace L = MorvaneLayout;

    const auto addSwitch = [this] (const char* strip, juce::Rectangle<int> bounds, int columns, int parameter) {
        auto* toggle = new Toggle (strip, bounds);
        toggle->inverted = true; // the strips hold the unlit look on top
        toggle->setNumColumns (columns);
        toggle->setColumn (0);
        addToggle (toggle, parameter);
    };
    addSwitch ("ButtonHP_png", L::highPassSwitch, 2, P::highPass);
    addSwitch ("ButtonPhase_png", L::phaseSwitch, 2, P::phase);
    addSwitch ("ButtonHP_png", L::autoLevelSwitch, 2, P::autoLevel); // the same amber lamp
    addSwitch ("ButtonIn_png", L::powerSwitch, 1, P::power);

    const auto addRotary = [this] (const char* strip, juce::Rectangle<int> bounds, int parameter, bool linksGainAndTrim) {
        auto* knob = new Knob (KnobArtwork::strip (strip), KnobArtwork::framesPerStrip, bounds);
        if (linksGainAndTrim)
        {
            knob->onRightButtonDown = [this] { setLinked (true); };
            knob->onRightButtonUp = [this] { setLinked (false); };
        }
        addKnob (knob, parameter);
    };
    addRotary ("KnobLeft_png", L::preGainKnob, P::preGain, true);
    addRotary ("KnobLeft_png", L::preDriveKnob, P::preDrive, false);
    addRotary ("KnobRightA_png", L::hfGainKnob, P::hfGain, false);
    addRotary ("KnobRightB_png", L::trimKnob, P::trim, true);
    addRotary ("KnobCenter_png", L::hpFreqKnob, P::hpFreq, false);
    addRotary ("KnobMix_png", L::mixKnob, P::mix, false);

    auto* lamp = new ImageMeter ("SignalLED_png", 15, L::signalLamp);
    lamp->setTitle ("Signal lamp");
    addMeter (lamp, 0);

    // How the software runs, not a control of the channel: in the bar.
    addBarSelector (new BarSelector ({ "ECO", "STD", "HIGH" }, L::qualityWidth), P::quality);
    addBarSwitch (new BarSwitch ("HQ RENDER", L::renderQualityWidth), P::renderQuality);

    aboutButton.setBounds (L::logoHotspot);
    // Tab reads the panel as the eye does, left to right, the knob above the switches first.
    const auto control = [this] (int parameter) { return findChildWithID (processor.parameterId (parameter)); };
    setReadingOrder ({ control (P::mix), control (P::preGain), control (P::preDrive), control (P::hpFreq), control (P::highPass),
                       control (P::phase), control (P::autoLevel), control (P::power), control (P::hfGain), control (P::trim),
                       &aboutButton });
    about.versionLabel.setTopLeftPosition (editorWidth - 200, 30);
    loadPreferences();
}

MorvaneEditor::~MorvaneEditor()
{
    // A window closed during a right-button drag must not leave gain and trim coupled for
    // later automation.
    setLinked (false);
}

void MorvaneEditor::setLinked (bool linked)
{
    if (auto* link = static_cast<MorvaneProcessor&> (processor).link.get())
        link->enabled = linked;
}

} // namespace Kestrune
