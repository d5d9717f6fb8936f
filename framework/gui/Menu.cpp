/*
 * Turns the preferences into the options popup, and turns a chosen item id back into a preference
 * change. The ids of each group are consecutive, so a preference value maps to its item by adding
 * the enum value to the group's first id. buildPopup uses that mapping to tick current values, and
 * choose uses it in reverse.
 */
#include "framework/gui/Menu.h"

namespace Kestrune
{
juce::PopupMenu Menu::buildPopup (const Preferences& current)
{
    juce::PopupMenu knobModes, sensitivities, sizes, popup;
    // Gives the item id that should carry the tick in each of the three sub-menus.
    const int mode = itemFor (current.knobMode), sensitivity = itemFor (current.knobSensitivity),
              size = itemFor (current.interfaceSize);
    knobModes.addItem (KnobLinear, "Linear", true, mode == KnobLinear);
    knobModes.addItem (KnobCircular, "Circular", true, mode == KnobCircular);
    sensitivities.addItem (SensitivityNormal, "Normal", true, sensitivity == SensitivityNormal);
    sensitivities.addItem (SensitivityMedium, "Medium", true, sensitivity == SensitivityMedium);
    sensitivities.addItem (SensitivityLow, "Low", true, sensitivity == SensitivityLow);
    // These texts are indexed by id - SizeXS, so they must stay in the order of the size ids. For
    // example, SizeL (9) gives index 3, "L (110%)".
    const char* sizeTexts[] = { "XS (80%)", "S (90%)", "M (100%)", "L (110%)", "XL (150%)", "XXL (200%)" };
    for (int id = SizeXS; id <= SizeXXL; ++id)
        sizes.addItem (id, sizeTexts[id - SizeXS], true, size == id);

    popup.addSubMenu ("Knob Mode", knobModes);
    popup.addSubMenu ("Knob Sensitivity", sensitivities);
    popup.addSubMenu ("GUI Size", sizes);
    popup.addSeparator();
    popup.addItem (CheckForUpdates, "Check for Updates...");
    popup.addItem (OpenManual, "Open Manual...");
    popup.addItem (ShowAbout, "About...");
    popup.addSeparator();
    popup.addItem (PluginInfo, "Plugin/DAW Info...");
    popup.addItem (SavePreset, "Save Preset...");
    return popup;
}

// Each group's id range is checked in turn, and the offset from the group's first id is cast back
// to the enum. For example, id 5 (SensitivityLow) sets knobSensitivity to value 2. Action ids and
// 0, which a dismissed PopupMenu returns, change nothing and give nullopt.
std::optional<Preferences::Key> Menu::choose (int id, Preferences& preferences) noexcept
{
    if (id >= KnobLinear && id <= KnobCircular)
    {
        preferences.knobMode = (Preferences::KnobMode) (id - KnobLinear);
        return Preferences::Key::knobMode;
    }
    if (id >= SensitivityNormal && id <= SensitivityLow)
    {
        preferences.knobSensitivity = (Preferences::KnobSensitivity) (id - SensitivityNormal);
        return Preferences::Key::knobSensitivity;
    }
    if (id >= SizeXS && id <= SizeXXL)
    {
        preferences.interfaceSize = (Preferences::InterfaceSize) (id - SizeXS);
        return Preferences::Key::interfaceSize;
    }
    return std::nullopt;
}

} // namespace Kestrune
