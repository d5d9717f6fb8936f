#pragma once

#include "framework/preferences/Preferences.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace Kestrune
{
class BaseEditor;

/** The editor's options menu: three sub-menus that map onto the user's interface preferences
    (which the editor holds, applies and stores) and five actions. */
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

    /** The popup for the preferences: three sub-menus with the current values ticked, then the
        actions. */
    static juce::PopupMenu buildPopup (const Preferences& current);

    /** The item of each preference value, and the other way round: choosing item `id` changes
        `preferences` and says which one it changed (nothing for the action items). */
    static int itemFor (Preferences::KnobMode mode) noexcept { return KnobLinear + (int) mode; }
    static int itemFor (Preferences::KnobSensitivity sensitivity) noexcept { return SensitivityNormal + (int) sensitivity; }
    static int itemFor (Preferences::InterfaceSize size) noexcept { return SizeXS + (int) size; }
    static std::optional<Preferences::Key> choose (int id, Preferences& preferences) noexcept;

    /** Opens the popup at the mouse; the result reaches handleChoice unless the editor is gone. */
    void show();
    void handleChoice (int id);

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
    Platform platform;

private:
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE (Menu)
};

} // namespace Kestrune
