#include "framework/gui/BaseEditor.h"

#include "framework/gui/BarLook.h"
#include "framework/gui/ManualLocations.h"

#include "framework/ProductInfo.h"
#include "framework/preferences/SettingsFile.h"
#include "framework/base_processor/BaseProcessor.h"
#include "resources/EmbeddedResources.h"

namespace Kestrune
{
BaseEditor::BaseEditor (BaseProcessor& owner)
    : juce::AudioProcessorEditor (owner), processor (owner), settingsFile (SettingsFile::location()), presetBrowser (owner),
      barLook (makeBarLook())
{
    setOpaque (true);
    useSystemPlatform();
    manualLocations =
        Kestrune::manualLocations (productInfo().name, juce::File::getSpecialLocation (juce::File::currentExecutableFile),
                                   juce::File (productInfo().buildTree));

    const auto panel = Resources::image (Resources::Table::plugin, "Background_png");
    editorWidth = panel.getWidth() / 2;
    editorHeight = panel.getHeight() / 2 + footerHeight;
    // The size is fixed; saying so up front lets a wrapper that fills its window (the Standalone
    // maximised) be refused at once, instead of resizing, being put back by resized() and
    // trying again through the window system, round after round.
    setResizeLimits (editorWidth, editorHeight, editorWidth, editorHeight);
    setBounds (0, 0, editorWidth, editorHeight);

    // Tab goes round the controls inside the window; a screen reader reads it by its name. A
    // click on the panel gives the window the keyboard, so that Tab starts there.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setWantsKeyboardFocus (true);
    setTitle (productInfo().name);

    addAndMakeVisible (background);
    background.addMouseListener (this, false);
    background.setImage (panel);
    background.setAccessible (false); // a picture: the controls on it speak for themselves

    addAndMakeVisible (bannerButton);
    bannerButton.setImage (Resources::image (Resources::Table::common, "banner_png"), 2);
    bannerButton.onClick = [this] { platform.openUrl (juce::URL (productInfo().homePage)); };
    bannerButton.setTitle (juce::String (productInfo().manufacturer) + " website");

    addAndMakeVisible (settingsButton);
    settingsButton.setImage (Resources::image (Resources::Table::common, "settings_png"), 2);
    settingsButton.onClick = [this] { showMenu(); };
    settingsButton.setTitle ("Options");

    aboutButton.setBounds (115, 105, 75, 75);
    addAndMakeVisible (aboutButton);
    // The hotspot shows the credits, and from the keyboard (the card takes no focus) hides them.
    aboutButton.onClick = [this] { about.isShown() ? about.toBack() : about.toFront (false); };
    aboutButton.setTitle ("About " + juce::String (productInfo().name));

    addAndMakeVisible (presetBrowser);

    // The About panel waits behind the opaque panel picture until it is brought to the front.
    addAndMakeVisible (about);
    about.toBack();
    about.setAccessible (false); // the credits card, read where it is shown: the manual
}

void BaseEditor::setReadingOrder (const std::vector<juce::Component*>& panelControls)
{
    // The panel's controls as the product lists them, then the bar's from left to right.
    int order = 1;
    for (auto* control : panelControls)
        control->setExplicitFocusOrder (order++);
    bannerButton.setExplicitFocusOrder (order++);
    presetBrowser.setExplicitFocusOrder (order++);
    for (const auto& item : barItems)
        item.control->setExplicitFocusOrder (order++);
    settingsButton.setExplicitFocusOrder (order++);
}

BaseEditor::~BaseEditor()
{
    stopTimer();
    for (const auto& item : barItems)
        item.control->setLookAndFeel (nullptr);
    for (juce::HashMap<int, Meter*>::Iterator i (meters); i.next();)
        delete i.getValue();
    meters.clear();
}

void BaseEditor::loadPreferences()
{
    applyPreferences (SettingsFile::load (SettingsFile::readLocation()));
}

void BaseEditor::applyPreferences (const Preferences& chosen)
{
    preferences = chosen;
    const auto style =
        chosen.knobMode == Preferences::KnobMode::circular ? juce::Slider::Rotary : juce::Slider::RotaryHorizontalVerticalDrag;
    for (auto* knob : knobs)
    {
        if (knob->getSliderStyle() != juce::Slider::LinearVertical)
            knob->setSliderStyle (style);
        knob->setMouseDragSensitivity (chosen.dragPixels());
    }
    juce::Desktop::getInstance().setGlobalScaleFactor (chosen.interfaceScale());
}

void BaseEditor::choosePreference (const Preferences& chosen, Preferences::Key which)
{
    applyPreferences (chosen);
    // Only this preference is written over what the file holds now, so that a choice made
    // meanwhile in another editor is not undone.
    SettingsFile::store (settingsFile, chosen, which);
}

template <typename Control>
void BaseEditor::bind (Control* control, int parameterIndex, juce::OwnedArray<Control>& controls)
{
    if (control == nullptr)
        return;
    addAndMakeVisible (control);
    controls.add (control);
    // The ID is how the host query and the preset summary find the control's parameter.
    control->setComponentID (processor.parameterId (parameterIndex));
    if (auto* parameter = processor.parameterState.getParameter (control->getComponentID()))
    {
        bindings.add (new ParameterBinding (*parameter, *control));
        control->setTitle (parameter->getName (maxTitleLength)); // what a screen reader calls it, as hosts do
    }
    if (! isTimerRunning())
        startTimer (refreshIntervalMs);
}

void BaseEditor::addKnob (Knob* knob, int parameterIndex)
{
    bind (knob, parameterIndex, knobs);
}

void BaseEditor::addToggle (Toggle* toggle, int parameterIndex)
{
    bind (toggle, parameterIndex, toggles);
}

void BaseEditor::addBarSelector (BarSelector* selector, int parameterIndex)
{
    bind (selector, parameterIndex, barSelectors);
    selector->stepByPosition();
    barItems.push_back ({ selector, selector->preferredWidth });
    selector->setLookAndFeel (barLook.get());
    resized();
}

void BaseEditor::addBarSwitch (BarSwitch* toggle, int parameterIndex)
{
    bind (toggle, parameterIndex, barSwitches);
    barItems.push_back ({ toggle, toggle->preferredWidth });
    toggle->setLookAndFeel (barLook.get());
    resized();
}

void BaseEditor::addMeter (Meter* meter, int meterIndex)
{
    if (meter == nullptr)
        return;
    addAndMakeVisible (meter);
    if (auto* previous = meters[meterIndex]; previous != nullptr && previous != meter)
        delete previous;
    meters.set (meterIndex, meter);
    if (! isTimerRunning())
        startTimer (refreshIntervalMs);
}

int BaseEditor::getControlParameterIndex (juce::Component& component)
{
    const auto id = component.getComponentID();
    if (id.isEmpty())
        return -1;
    if (auto* parameter = processor.parameterState.getParameter (id))
        return parameter->getParameterIndex();
    return -1;
}

bool BaseEditor::keyPressed (const juce::KeyPress& key)
{
    if (! key.isKeyCode (juce::KeyPress::tabKey) || ! hasKeyboardFocus (false))
        return false;
    const auto traverser = createKeyboardFocusTraverser();
    auto controls = traverser->getAllComponents (this);
    if (controls.empty())
        return false;
    (key.getModifiers().isShiftDown() ? controls.back() : controls.front())->grabKeyboardFocus();
    return true;
}

void BaseEditor::mouseUp (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        showMenu();
}

void BaseEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void BaseEditor::resized()
{
    // The window keeps its size and place whatever the host asks.
    setBounds (0, 0, editorWidth, editorHeight);
    const int w = editorWidth, h = editorHeight, f = footerHeight;
    background.setBounds (0, 0, w, h - f);
    bannerButton.setBounds (2, h - f + 2, 171, 27);
    // The drop-down itself at (w - 500, h - 28, 120 x 20), its buttons on either side.
    presetBrowser.setBounds (w - 522, h - 28, 290, 20);
    settingsButton.setBounds (w - 46, h - 28, 23, 27);
    // The bar's settings between the browser and the settings button, 4 pixels apart.
    int x = w - 226;
    for (const auto& item : barItems)
    {
        item.control->setBounds (x, h - 28, item.width, 20);
        x += item.width + 4;
    }
    about.setBounds (0, 0, w, h - f);
}

void BaseEditor::timerCallback()
{
    presetBrowser.refresh();
    for (auto* binding : bindings)
        binding->refresh();
    for (juce::HashMap<int, Meter*>::Iterator i (meters); i.next();)
        i.getValue()->setValue (processor.engine().getMeterValue (i.getKey()));
}

} // namespace Kestrune
