// The editor's actions: the options menu and what its items do, the maker's banner.
#include "framework/base_processor/BaseProcessor.h"
#include "framework/base_processor/SwitchParameter.h"
#include "framework/gui/BaseEditor.h"
#include "framework/gui/DesktopOpener.h"
#include "framework/files/AtomicFile.h"
#include "framework/gui/ManualLocations.h"
#include "framework/gui/Menu.h"
#include "framework/gui/PluginReport.h"
#include "framework/gui/PresetSummary.h"
#include "framework/ProductInfo.h"

namespace Kestrune
{
// Fills the platform hooks and the preset browser's dialogs with the desktop's own popups, link
// and file openers, message and question boxes, text prompts and a save chooser. All of them are
// asynchronous, so each answer arrives later through its callback.
void BaseEditor::useSystemPlatform()
{
    platform.showPopup = [this] (juce::PopupMenu popup, std::function<void (int)> chosen) {
        // Opened from the keyboard: under the settings button, where the focus is, not at the mouse.
        auto options = juce::PopupMenu::Options();
        // A click never gives the settings button the focus (its constructor calls takeFocus), so
        // it holds the focus only when reached by Tab.
        if (settingsButton.hasKeyboardFocus (false))
            options = options.withTargetComponent (settingsButton);
        popup.showMenuAsync (options, std::move (chosen));
    };
    platform.openUrl = [] (const juce::URL& url) { openWithDesktop (url.toString (true)); };
    platform.openFile = [] (const juce::File& file) { openWithDesktop (file.getFullPathName()); };
    platform.showMessage = [this] (const juce::String& title, const juce::String& text) {
        juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, title, text, this, nullptr);
    };
    presetBrowser.showMessage = [this] (const juce::String& title, const juce::String& text) {
        platform.showMessage (title, text);
    };
    presetBrowser.askForText = [this] (const juce::String& title, const juce::StringArray& labels,
                                       std::function<void (juce::StringArray)> done) {
        // The window is handed to the modal state with deletion on dismissal (the last argument,
        // true), so no code here frees it.
        auto* window = new juce::AlertWindow (title, {}, juce::MessageBoxIconType::NoIcon, this);
        for (const auto& label : labels)
            window->addTextEditor (label, {}, label);
        window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        window->enterModalState (true, juce::ModalCallbackFunction::create ([window, labels, done] (int result) {
                                     juce::StringArray answers;
                                     // Result 1 is OK or Return; Cancel or Escape gives 0, and
                                     // done then gets an empty list. On OK the answers follow the
                                     // order of labels.
                                     if (result == 1)
                                         for (const auto& label : labels)
                                             answers.add (window->getTextEditorContents (label));
                                     done (answers);
                                 }),
                                 true);
    };
    presetBrowser.confirm = [this] (const juce::String& question, std::function<void (bool)> done) {
        // done gets true for OK (a non-zero result) and false for Cancel.
        juce::NativeMessageBox::showOkCancelBox (
            juce::MessageBoxIconType::QuestionIcon, productInfo().name, question, this,
            juce::ModalCallbackFunction::create ([done] (int result) { done (result != 0); }));
    };
    platform.chooseSaveFile = [this] (std::function<void (const juce::File&)> done) {
    // Linux's native choosers are programs (zenity, kdialog) a plug-in may not start inside
    // its host: JUCE's own browser is drawn in the editor instead.
#if JUCE_LINUX
        constexpr bool useNativeChooser = false;
#else
        constexpr bool useNativeChooser = true;
#endif
        // The chooser is kept in a member so it lives on while launchAsync waits; a later request
        // replaces it. It starts in the user's documents folder.
        chooser = std::make_unique<juce::FileChooser> (
            "Save Preset...", juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "*.h", useNativeChooser);
        chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [done] (const juce::FileChooser& fc) { done (fc.getResult()); });
    };
}

void BaseEditor::showMenu()
{
    // The popup may outlive the editor; a late result for a closed editor is dropped.
    platform.showPopup (Menu::buildPopup (preferences), [safe = juce::Component::SafePointer<BaseEditor> (this)] (int id) {
        // The SafePointer turns null once the editor is deleted.
        if (safe != nullptr)
            safe->handleMenuChoice (id);
    });
}

void BaseEditor::handleMenuChoice (int id)
{
    // Picking the value already ticked applies it again and rewrites the file.
    auto chosen = preferences;
    // Menu::choose edits only the copy, so preferences change only through choosePreference. An id
    // that is neither a preference item nor one of the actions below does nothing.
    if (const auto key = Menu::choose (id, chosen))
        choosePreference (chosen, *key);
    else if (id == Menu::CheckForUpdates)
        openUpdatePage();
    else if (id == Menu::OpenManual)
        openManual();
    else if (id == Menu::ShowAbout)
        about.toFront (true);
    else if (id == Menu::PluginInfo)
        showPluginInfo();
    else if (id == Menu::SavePreset)
        exportPresetSummary();
}

void BaseEditor::openUpdatePage()
{
    // Goes through platform.openUrl, so tests can see the update address without starting a
    // browser.
    platform.openUrl (juce::URL (productInfo().updatePage));
}

juce::File BaseEditor::manualFile() const
{
    return firstExisting (manualLocations);
}

juce::String BaseEditor::manualUrl() const
{
    // The address is the prefix, the product name, then "_Manual.pdf": a prefix P and a name X
    // give "PX_Manual.pdf".
    return juce::String (productInfo().manualPrefix) + productInfo().name + "_Manual.pdf";
}

void BaseEditor::openManual()
{
    const auto local = manualFile();
    // When no location exists, manualFile returns something that is not a file, so the web copy is
    // opened instead.
    if (local.existsAsFile())
        platform.openFile (local);
    else
        platform.openUrl (juce::URL (manualUrl()));
}

void BaseEditor::showPluginInfo()
{
    // The report is built from the processor and the current host facts and shown under the
    // product's name.
    platform.showMessage (productInfo().name, pluginReport (processor, currentHostFacts()));
}

juce::String BaseEditor::presetSummaryText() const
{
    // Knobs come first, then toggles, each in the order they were added. A control's component ID
    // serves as its parameter id.
    std::vector<SummaryLine> lines;
    for (auto* knob : knobs)
        lines.push_back ({ knob->getComponentID(), false, knob->getValue(), 0, {} });
    for (auto* toggle : toggles)
    {
        // A toggle's state is recorded as 1 when on and 0 when off.
        SummaryLine line { toggle->getComponentID(), true, 0.0, toggle->getToggleState() ? 1 : 0, {} };
        // For a SwitchParameter the state also picks its text: an on toggle takes texts[1]. Other
        // parameters give null here, so choiceText stays empty.
        if (auto* onOff = dynamic_cast<SwitchParameter*> (processor.parameterState.getParameter (line.parameterId)))
            line.choiceText = onOff->texts[line.state];
        lines.push_back (line);
    }
    return presetSummary (productInfo().name, lines);
}

juce::Result BaseEditor::writePresetSummary (const juce::File& file) const
{
    // Written beside the target and moved over it: the old file stays whole if anything fails.
    return writeTextAtomically (file, presetSummaryText());
}

void BaseEditor::exportPresetSummary()
{
    platform.chooseSaveFile ([safe = juce::Component::SafePointer<BaseEditor> (this)] (const juce::File& file) {
        // An empty File means the chooser was cancelled, and a null pointer means the editor has
        // closed; in both cases nothing is written.
        if (safe == nullptr || file == juce::File())
            return;
        // On failure the user sees the reason the write gave.
        if (const auto written = safe->writePresetSummary (file); written.failed())
            safe->platform.showMessage ("Save Preset", "The preset could not be saved.\n\n" + written.getErrorMessage());
    });
}

} // namespace Kestrune
