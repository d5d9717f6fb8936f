#include "framework/formats/EmbeddedEditor.h"

namespace Kestrune::Formats
{
EmbeddedEditor::EmbeddedEditor (juce::AudioProcessor& p, ResizeRequest resizeRequest)
    : processor (p), onResize (std::move (resizeRequest)), editor (p.createEditorIfNeeded())
{
    if (editor == nullptr)
        return;
    frame.setOpaque (true);
    frame.addAndMakeVisible (*editor);
    fitFrame();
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

void* EmbeddedEditor::nativeWindow() const
{
    return frame.getWindowHandle();
}

namespace
{
/** The size menu's scale, applied by JUCE to every window. */
double interfaceScale()
{
    return juce::Desktop::getInstance().getGlobalScaleFactor();
}

/** The scale the desktop itself reports (Xft.dpi), which JUCE applies on top. */
double desktopScale()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display != nullptr && display->scale > 0.0 ? display->scale / interfaceScale() : 1.0;
}

/** Screen pixels per unit of the frame. */
double windowScale()
{
    return interfaceScale() * desktopScale();
}
} // namespace

juce::Rectangle<int> EmbeddedEditor::size() const
{
    return { juce::roundToInt (frame.getWidth() * windowScale()), juce::roundToInt (frame.getHeight() * windowScale()) };
}

void EmbeddedEditor::setSize (int width, int height)
{
    if (editor == nullptr)
        return;
    const juce::ScopedValueSetter<bool> fromHost (applyingHostSize, true);
    const auto scale = interfaceScale() * hostScale;
    editor->setSize (juce::roundToInt (width / scale), juce::roundToInt (height / scale));
    fitFrame();
    reported = size();
}

bool EmbeddedEditor::setHostScale (double scale)
{
    if (! (scale >= minHostScale && scale <= maxHostScale)) // NaN too
        return false;
    hostScale = scale;
    if (editor == nullptr)
        return true;
    // The host's scale stands for the desktop's: JUCE already draws at the scale the desktop
    // reports, so the editor adds only what the host asks beyond it.
    editor->setScaleFactor ((float) (scale / desktopScale()));
    fitFrame();
    if (frame.isOnDesktop())
        reportSize();
    return true;
}

void EmbeddedEditor::fitFrame()
{
    const auto drawn = editor->getBoundsInParent();
    frame.setSize (drawn.getRight(), drawn.getBottom());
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

void EmbeddedEditor::setVisible (bool visible)
{
    frame.setVisible (visible);
}

void EmbeddedEditor::componentMovedOrResized (juce::Component&, bool, bool resized)
{
    if (! resized || editor == nullptr)
        return;
    fitFrame();
    reportSize();
}

} // namespace Kestrune::Formats
