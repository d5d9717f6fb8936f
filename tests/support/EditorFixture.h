/*
 * A gtest fixture that opens the product editor on a real Instance's processor. The settings
 * folder and the user preset folder are deleted before and after each test. Every platform action
 * of the editor and its preset browser is replaced by a recorder: opened URLs, opened files and
 * messages collect in string arrays. Dialogs that answer later only keep their completion
 * callback, so a test plays the user by calling it. Helpers find knobs and toggles by component ID
 * and build synthetic mouse events.
 */
#pragma once

#include "framework/gui/BaseEditor.h"
#include "framework/preferences/SettingsFile.h"
#include "framework/ProductInfo.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace Kestrune::Testing
{
/** A product editor on a real processor (an instance of `Instance`: the product's own, or the
    framework's example), with the settings file and the user presets removed before and after
    and every platform action of the menu recorded instead of run. */
template <typename Instance>
struct EditorFixtureOf : ::testing::Test
{
    // Declared before owner, so members are destroyed in reverse order and the processor outlives
    // its editor.
    Instance instance;
    std::unique_ptr<juce::AudioProcessorEditor> owner;
    // A non-owning view of owner's editor as a BaseEditor.
    BaseEditor* editor = nullptr;

    juce::StringArray openedUrls, openedFiles, messages;
    // Each holds the latest completion callback only; a new request replaces the one before, and
    // nothing happens until the test calls it.
    std::function<void (const juce::File&)> pendingSave;
    std::function<void (int)> pendingPopup;
    std::function<void (juce::StringArray)> pendingAnswers;
    std::function<void (bool)> pendingConfirmation;

    static juce::File settings() { return SettingsFile::location(); }

    void SetUp() override
    {
        // The whole folder holding the settings file is removed, not just the file.
        settings().getParentDirectory().deleteRecursively();
        UserPresetStore::folderFor (productInfo().name).deleteRecursively();
        openEditor();
    }

    void TearDown() override
    {
        // The editor is destroyed before the folders are deleted. The global scale goes back to 1
        // so that a test which changes it does not affect the next one.
        owner.reset();
        settings().getParentDirectory().deleteRecursively();
        UserPresetStore::folderFor (productInfo().name).deleteRecursively();
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }

    // Can be called again to reopen the editor: reset destroys the previous editor before the new
    // one is stored.
    void openEditor()
    {
        owner.reset (instance.processor.createEditor());
        editor = dynamic_cast<BaseEditor*> (owner.get());
        record (*editor);
    }

    void record (BaseEditor& e)
    {
        // toString (false) records the URL without its parameters.
        e.platform.openUrl = [this] (const juce::URL& url) { openedUrls.add (url.toString (false)); };
        e.platform.openFile = [this] (const juce::File& file) { openedFiles.add (file.getFullPathName()); };
        e.platform.showMessage = [this] (const juce::String& title, const juce::String& text) {
            messages.add (title + "|" + text);
        };
        e.platform.chooseSaveFile = [this] (std::function<void (const juce::File&)> done) { pendingSave = done; };
        // The menu itself is dropped; a test answers by calling pendingPopup with an item ID.
        e.platform.showPopup = [this] (juce::PopupMenu, std::function<void (int)> chosen) { pendingPopup = chosen; };
        // The preset browser shares the same recorder, so its messages also land in messages.
        e.presetBrowser.showMessage = e.platform.showMessage;
        e.presetBrowser.askForText = [this] (const juce::String&, const juce::StringArray&,
                                             std::function<void (juce::StringArray)> done) { pendingAnswers = done; };
        e.presetBrowser.confirm = [this] (const juce::String&, std::function<void (bool)> done) { pendingConfirmation = done; };
    }

    // A linear search by component ID that gives null when no knob matches; toggle below works the
    // same way.
    Knob* knob (const juce::String& id)
    {
        for (auto* k : editor->knobs)
            if (k->getComponentID() == id)
                return k;
        return nullptr;
    }

    Toggle* toggle (const juce::String& id)
    {
        for (auto* t : editor->toggles)
            if (t->getComponentID() == id)
                return t;
        return nullptr;
    }

    // Reads the first meter, so meters must not be empty; the cast gives null if that meter is not
    // an ImageMeter.
    ImageMeter* lamp() { return dynamic_cast<ImageMeter*> (editor->meters[0]); }
};

/** A mouse event on a component, with the given buttons held. */
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                                    juce::Point<float> downAt, bool dragged = false)
{
    // The component is both the event and originating component, and the event time and mouse-down
    // time are both now. Pressure is 1, orientation, rotation and tilts are 0, and the click count
    // is 1.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, downAt, now, 1,
                             dragged);
}

} // namespace Kestrune::Testing
