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
    return true;
}

void* EmbeddedEditor::nativeWindow() const { return frame.getWindowHandle(); }

juce::Rectangle<int> EmbeddedEditor::size() const { return frame.getLocalBounds(); }

void EmbeddedEditor::setSize (int width, int height)
{
    if (editor == nullptr)
        return;
    const juce::ScopedValueSetter<bool> fromHost (applyingHostSize, true);
    editor->setSize (width, height);
    frame.setSize (editor->getWidth(), editor->getHeight());
}

void EmbeddedEditor::setVisible (bool visible) { frame.setVisible (visible); }

void EmbeddedEditor::componentMovedOrResized (juce::Component&, bool, bool resized)
{
    if (! resized || editor == nullptr)
        return;
    frame.setSize (editor->getWidth(), editor->getHeight());
    if (! applyingHostSize && onResize)
        onResize (editor->getWidth(), editor->getHeight());
}

} // namespace Kestrune::Formats
