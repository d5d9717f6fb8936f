#pragma once

#include "framework/preferences/Preferences.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace Kestrune
{
/** The editor's options menu: its items and their ids, the popup built from the preferences, and
    which preference each of the first eleven items sets. The editor holds, applies and stores the
    preferences and carries out the five actions. */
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

    /** The popup for the preferences: three sub-menus with the current values ticked, then the
        actions. */
    static juce::PopupMenu buildPopup (const Preferences& current);

    /** The item of each preference value, and the other way round: choosing item `id` changes
        `preferences` and says which one it changed (nothing for the action items). */
    static int itemFor (Preferences::KnobMode mode) noexcept { return KnobLinear + (int) mode; }
    static int itemFor (Preferences::KnobSensitivity sensitivity) noexcept { return SensitivityNormal + (int) sensitivity; }
    static int itemFor (Preferences::InterfaceSize size) noexcept { return SizeXS + (int) size; }
    static std::optional<Preferences::Key> choose (int id, Preferences& preferences) noexcept;

    Menu() = delete;
};

} // namespace Kestrune
