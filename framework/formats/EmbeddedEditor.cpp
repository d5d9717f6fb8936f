#include "framework/formats/EmbeddedEditor.h"

namespace Kestrune::Formats
{
EmbeddedEditor::EmbeddedEditor (juce::AudioProcessor& p, ResizeRequest resizeRequest)
    : processor (p), onResize (std::move (resizeRequest)), editor (p.createEditorIfNeeded())
{
    if (editor == nullptr)
        return;
    frame.setOpaque (true);
    frame.setSize (editor->getWidth(), editor->getHeight());
    frame.addAndMakeVisible (*editor);
    editor->addComponentListener (this);
}

EmbeddedEditor::~EmbeddedEditor()
{
    if (editor == nullptr)
        return;
    editor->removeComponentListener (this);
    processor.editorBeingDeleted (editor.get());
    editor.reset();
    frame.removeFromDesktop();
}

bool EmbeddedEditor::attachTo (void* parentWindow)
{
    if (editor == nullptr || parentWindow == nullptr)
        return false;
    frame.setVisible (false);
    frame.removeFromDesktop();
    frame.addToDesktop (0, parentWindow);
    frame.setVisible (true);
    reported = size();
    return true;
}

void* EmbeddedEditor::nativeWindow() const { return frame.getWindowHandle(); }

namespace
{
float interfaceScale() { return juce::Desktop::getInstance().getGlobalScaleFactor(); }
} // namespace

juce::Rectangle<int> EmbeddedEditor::size() const
{
    return { juce::roundToInt ((float) frame.getWidth() * interfaceScale()), juce::roundToInt ((float) frame.getHeight() * interfaceScale()) };
}

void EmbeddedEditor::setSize (int width, int height)
{
    if (editor == nullptr)
        return;
    const juce::ScopedValueSetter<bool> fromHost (applyingHostSize, true);
    editor->setSize (juce::roundToInt ((float) width / interfaceScale()), juce::roundToInt ((float) height / interfaceScale()));
    frame.setSize (editor->getWidth(), editor->getHeight());
    reported = size();
}

void EmbeddedEditor::dispatchMessages()
{
    messages.dispatch();
    reportSize();
}

void EmbeddedEditor::reportSize()
{
    if (editor == nullptr || applyingHostSize || size() == reported)
        return;
    reported = size();
    if (onResize)
        onResize (reported.getWidth(), reported.getHeight());
}

void EmbeddedEditor::setVisible (bool visible) { frame.setVisible (visible); }

void EmbeddedEditor::componentMovedOrResized (juce::Component&, bool, bool resized)
{
    if (! resized || editor == nullptr)
        return;
    frame.setSize (editor->getWidth(), editor->getHeight());
    reportSize();
}

} // namespace Kestrune::Formats
