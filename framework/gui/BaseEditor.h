#pragma once

#include "framework/gui/About.h"
#include "framework/gui/BarControls.h"
#include "framework/gui/Buttons.h"
#include "framework/gui/Knob.h"
#include "framework/gui/Meters.h"
#include "framework/gui/ParameterBinding.h"
#include "framework/gui/PresetBrowser.h"
#include "framework/gui/Toggle.h"
#include "framework/preferences/Preferences.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace Kestrune
{
class BaseProcessor;

/** The plug-in window every product shares: the panel picture above a black bottom bar with the
    maker's banner and the settings button, an invisible hotspot that shows the About panel, and
    registration of knobs, toggles (bound to parameters) and meters. A 41 ms timer feeds the
    meters and shows parameter changes made off the message thread. Its
    size is fixed by the panel picture; the interface-size preference scales whole windows. */
class BaseEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit BaseEditor (BaseProcessor& owner);
    ~BaseEditor() override;

    /** Shows the knob, takes ownership and binds it to the parameter of that index. */
    void addKnob (Knob* knob, int parameterIndex);
    /** Shows the toggle, takes ownership and binds it to the parameter of that index. */
    void addToggle (Toggle* toggle, int parameterIndex);
    /** Shows the meter, takes ownership and feeds it the engine's meter value of that index. */
    void addMeter (Meter* meter, int meterIndex);

    /** The order Tab goes through the panel's controls (the product's reading order of its
        panel); the bottom bar's follow, left to right. */
    void setReadingOrder (const std::vector<juce::Component*>& panelControls);

    /** Settings of the software rather than of the panel (the processing quality) sit in the
        bottom bar, right of the preset browser, in the order added: each shown, owned and bound
        to the parameter of that index. */
    void addBarSelector (BarSelector* selector, int parameterIndex);
    void addBarSwitch (BarSwitch* toggle, int parameterIndex);

    /** What the editor asks of the platform; tests put their own in. */
    struct Platform
    {
        std::function<void (const juce::URL&)> openUrl;
        std::function<void (const juce::File&)> openFile;
        std::function<void (const juce::String& title, const juce::String& text)> showMessage;
        /** Opens a popup at the mouse; calls back later with the chosen id, 0 when dismissed. */
        std::function<void (juce::PopupMenu popup, std::function<void (int)> chosen)> showPopup;
        /** Asks for a file to save into; calls back with it (an empty File when cancelled). */
        std::function<void (std::function<void (const juce::File&)>)> chooseSaveFile;
    };

    // The options menu (BaseEditorActions.cpp).
    /** Opens the menu at the mouse; the result reaches handleMenuChoice unless the editor is gone. */
    void showMenu();
    /** A preference item sets its preference; the other items run their action. */
    void handleMenuChoice (int id);
    void openUpdatePage();
    void openManual();
    void showPluginInfo();
    /** "Save Preset...": writes the values as a readable summary file (not a loadable preset;
        the browser's save does that). */
    void exportPresetSummary();
    /** The local copy of the manual (the first of manualLocations that exists, or none), and
        the web copy's address. */
    juce::File manualFile() const;
    juce::String manualUrl() const;
    /** The preset summary of the editor's controls as they stand. */
    juce::String presetSummaryText() const;
    /** Writes the summary over `file` atomically; says what failed when it could not. */
    juce::Result writePresetSummary (const juce::File& file) const;

    /** Reads the preferences from the settings file and applies them; the product editor calls
        it once its controls are added. */
    void loadPreferences();
    /** Knob style (vertical faders keep theirs), knob sensitivity and the process-wide interface
        scale, as the preferences say. */
    void applyPreferences (const Preferences& chosen);
    /** A preference chosen in the menu: applied, and stored in the settings file. */
    void choosePreference (const Preferences& chosen, Preferences::Key which);

    int getControlParameterIndex (juce::Component& component) override;
    /** Tab (Shift-Tab) from the window itself, before any control has the focus, goes to the
        first (last) control in reading order; every other key is left to the host. */
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    static constexpr int maxTitleLength = 100;

    /** How often the meters and the controls are brought up to date. */
    static constexpr int refreshIntervalMs = 41;

    BaseProcessor& processor;
    int footerHeight = 29;
    Preferences preferences;
    juce::File settingsFile;
    Platform platform;
    /** Where "Open Manual..." looks for a local copy, in order; tests put their own in. */
    juce::Array<juce::File> manualLocations;
    int editorWidth = 0;
    int editorHeight = 0;
    juce::ImageComponent background;
    ImageButton settingsButton { juce::Image(), 1, {} };
    TransparentButton aboutButton { "TransparentButton" };
    ImageButton bannerButton { juce::Image(), 1, {} };
    PresetBrowser presetBrowser;
    About about;
    juce::OwnedArray<Knob> knobs;
    juce::OwnedArray<Toggle> toggles;
    juce::OwnedArray<BarSelector> barSelectors;
    juce::OwnedArray<BarSwitch> barSwitches;
    struct BarItem
    {
        juce::Component* control;
        int width;
    };
    std::vector<BarItem> barItems;               // in the bar's order
    juce::OwnedArray<ParameterBinding> bindings; // after the controls: gone before them
    juce::HashMap<int, Meter*> meters { 101 };

private:
    void useSystemPlatform();
    std::unique_ptr<juce::LookAndFeel> barLook;

    std::unique_ptr<juce::FileChooser> chooser;

    template <typename Control>
    void bind (Control* control, int parameterIndex, juce::OwnedArray<Control>& controls);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BaseEditor)
};

} // namespace Kestrune
