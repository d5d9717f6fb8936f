#include "framework/gui/Menu.h"

#include "framework/gui/BaseEditor.h"
#include "framework/gui/PluginReport.h"
#include "framework/gui/PresetSummary.h"
#include "framework/gui/ProductInfo.h"
#include "framework/base_processor/BaseProcessor.h"

namespace Kestrune
{
Menu::Menu (BaseEditor& owner) : editor (owner)
{
    platform.showPopup = [] (juce::PopupMenu popup, std::function<void (int)> chosen) {
        popup.showMenuAsync (juce::PopupMenu::Options(), std::move (chosen));
    };
    platform.openUrl = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
    platform.openFile = [] (const juce::File& file) { file.startAsProcess(); };
    platform.showMessage = [this] (const juce::String& title, const juce::String& text) {
        juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, title, text, &editor, nullptr);
    };
    platform.chooseSaveFile = [this] (std::function<void (const juce::File&)> done) {
        chooser = std::make_unique<juce::FileChooser> ("Save Preset...", juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "*.h", true);
        chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [done] (const juce::FileChooser& fc) { done (fc.getResult()); });
    };
}

Menu::~Menu() = default;

juce::PopupMenu Menu::buildPopup (const Preferences& current)
{
    juce::PopupMenu knobModes, sensitivities, sizes, popup;
    const int mode = itemFor (current.knobMode), sensitivity = itemFor (current.knobSensitivity), size = itemFor (current.interfaceSize);
    knobModes.addItem (KnobLinear, "Linear", true, mode == KnobLinear);
    knobModes.addItem (KnobCircular, "Circular", true, mode == KnobCircular);
    sensitivities.addItem (SensitivityNormal, "Normal", true, sensitivity == SensitivityNormal);
    sensitivities.addItem (SensitivityMedium, "Medium", true, sensitivity == SensitivityMedium);
    sensitivities.addItem (SensitivityLow, "Low", true, sensitivity == SensitivityLow);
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

void Menu::show()
{
    // The popup may outlive the editor; a late result for a closed editor is dropped.
    platform.showPopup (buildPopup (editor.preferences), [safe = juce::Component::SafePointer<BaseEditor> (&editor)] (int id) {
        if (safe != nullptr)
            safe->menu.handleChoice (id);
    });
}

void Menu::handleChoice (int id)
{
    // Picking the value already ticked applies it again and rewrites the file.
    auto chosen = editor.preferences;
    if (const auto key = choose (id, chosen))
        editor.choosePreference (chosen, *key);
    else if (id == CheckForUpdates)
        openUpdatePage();
    else if (id == OpenManual)
        openManual();
    else if (id == ShowAbout)
        editor.about.toFront (true);
    else if (id == PluginInfo)
        showPluginInfo();
    else if (id == SavePreset)
        savePreset();
}

void Menu::openUpdatePage()
{
    platform.openUrl (juce::URL (ProductInfo::updatePage()));
}

juce::File Menu::manualFile() const
{
#if JUCE_MAC
    const juce::File applications ("/Applications");
#else
    const auto applications = juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory).getChildFile ("share/doc");
#endif
    return applications.getChildFile ("Kestrune").getChildFile ("Manuals").getChildFile (ProductInfo::name() + ".pdf");
}

juce::String Menu::manualUrl() const
{
    return ProductInfo::manualPrefix() + ProductInfo::name() + "_Manual.pdf";
}

void Menu::openManual()
{
    const auto local = manualFile();
    if (local.exists())
        platform.openFile (local);
    else
        platform.openUrl (juce::URL (manualUrl()));
}

void Menu::showPluginInfo()
{
    platform.showMessage (ProductInfo::name(), pluginReport (editor.processor, currentHostFacts()));
}

juce::String Menu::presetSummaryText() const
{
    std::vector<SummaryLine> lines;
    for (auto* knob : editor.knobs)
        lines.push_back ({ knob->getComponentID(), false, knob->getValue(), 0, {} });
    for (auto* toggle : editor.toggles)
    {
        SummaryLine line { toggle->getComponentID(), true, 0.0, toggle->getToggleState() ? 1 : 0, {} };
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (editor.processor.parameterState.getParameter (line.parameterId)))
            line.choiceText = choice->choices[line.state];
        lines.push_back (line);
    }
    return presetSummary (ProductInfo::name(), lines);
}

void Menu::writePresetSummary (const juce::File& file) const
{
    // One write through a temporary file beside the target replaces the old content at once.
    file.replaceWithText (presetSummaryText(), false, false, nullptr);
}

void Menu::savePreset()
{
    platform.chooseSaveFile ([safe = juce::Component::SafePointer<BaseEditor> (&editor)] (const juce::File& file) {
        if (safe == nullptr || file == juce::File())
            return;
        safe->menu.writePresetSummary (file);
    });
}

} // namespace Kestrune
