#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Kestrune
{
class BaseEditor;

/** The editor's options menu and the keeper of the user's interface preferences (knob mode,
    knob sensitivity, interface size), which persist in the per-user settings file. */
class Menu
{
public:
    enum MenuChoice
    {
        KnobLinear = 1,
        KnobCircular,
        SensitivityNormal,
        SensitivityMedium,
        SensitivityLow,
        SizeXS,
        SizeS,
        SizeM,
        SizeL,
        SizeXL,
        SizeXXL,
        CheckForUpdates,
        OpenManual,
        ShowAbout,
        PluginInfo,
        SavePreset
    };

    /** What the menu asks of the platform; tests put their own in. */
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

    explicit Menu (BaseEditor& owner);
    virtual ~Menu();

    /** The popup for the current choices: three ticked sub-menus, then the actions. */
    juce::PopupMenu buildPopup() const;
    /** Opens the popup at the mouse; the result reaches handleChoice unless the editor is gone. */
    void show();
    void handleChoice (int id);

    void setKnobMode (MenuChoice choice);
    void setKnobSensitivity (MenuChoice choice);
    void setUiSize (MenuChoice choice);
    /** Writes one preference ("knob_mode", "knob_sensitivity" or "gui_size") to the file. */
    void saveSetting (const juce::String& key);
    void loadSettings();

    void openUpdatePage();
    void openManual();
    void showPluginInfo();
    void savePreset();

    /** Where a local copy of the manual is looked for, and the web copy's address. */
    juce::File manualFile() const;
    juce::String manualUrl() const;

    /** The preset summary of the editor's controls as they stand. */
    juce::String presetSummaryText() const;
    void writePresetSummary (const juce::File& file) const;

    BaseEditor& editor;
    int knobMode = KnobLinear;
    int knobSensitivity = SensitivityNormal;
    int uiSize = SizeM;
    juce::DynamicObject::Ptr settings;
    juce::String settingsPath;
    Platform platform;

private:
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE (Menu)
};

} // namespace Kestrune
