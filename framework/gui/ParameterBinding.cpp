/*
 * Keeps one parameter and one slider or button in step, both ways. Control changes arrive through
 * the slider and button callbacks and go to setFromControl, which writes them inside a host
 * gesture. Parameter changes come back through parameterValueChanged or the editor's calls to
 * refresh. refresh sets the control with showing true, so the echo from the control is ignored.
 * The destructor detaches from whichever control was bound.
 */
#include "framework/gui/ParameterBinding.h"

namespace Kestrune
{
ParameterBinding::ParameterBinding (juce::RangedAudioParameter& p, juce::Slider& knob) : parameter (p), slider (&knob)
{
    const auto& range = parameter.getNormalisableRange();
    // The knob takes the parameter's own range, so the slider works in plain values while the
    // parameter stores normalised ones.
    knob.setNormalisableRange ({ range.start, range.end, range.interval, range.skew, range.symmetricSkew });
    knob.valueFromTextFunction = [&p] (const juce::String& text) {
        return (double) p.convertFrom0to1 (p.getValueForText (text));
    };
    knob.textFromValueFunction = [&p] (double value) { return p.getText (p.convertTo0to1 ((float) value), 0); };
    // A double-click returns to the default, converted from its 0..1 form to the plain value.
    knob.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()));
    // shown starts at -1, which no normalised value equals, so this first call always sets the
    // control. It runs before the listeners are attached.
    refresh();
    knob.addListener (this);
    parameter.addListener (this);
}

ParameterBinding::ParameterBinding (juce::RangedAudioParameter& p, juce::Button& toggle) : parameter (p), button (&toggle)
{
    refresh();
    toggle.addListener (this);
    parameter.addListener (this);
}

ParameterBinding::~ParameterBinding()
{
    parameter.removeListener (this);
    if (slider != nullptr)
        slider->removeListener (this);
    if (button != nullptr)
        button->removeListener (this);
}

void ParameterBinding::refresh()
{
    const float value = parameter.getValue();
    // Uses exact comparison. A value already shown is skipped, so the editor's timer can call this
    // cheaply and often.
    if (value == shown)
        return;
    shown = value;
    // While this setter is alive, the synchronous control callbacks reach setFromControl with
    // showing true and return. This keeps the parameter from being written back with its own
    // value.
    const juce::ScopedValueSetter<bool> fromParameter (showing, true);
    const float plain = parameter.convertFrom0to1 (value);
    if (slider != nullptr)
        slider->setValue (plain, juce::sendNotificationSync);
    if (button != nullptr)
        button->setToggleState (plain >= 0.5f, juce::sendNotificationSync);
}

void ParameterBinding::parameterValueChanged (int, float)
{
    // Any other thread is left alone: the editor's timer picks the value up.
    if (juce::Thread::getCurrentThreadId() == editorThread)
        refresh();
}

void ParameterBinding::sliderValueChanged (juce::Slider*)
{
    setFromControl (parameter.convertTo0to1 ((float) slider->getValue()));
}

void ParameterBinding::sliderDragStarted (juce::Slider*)
{
    dragging = true;
    parameter.beginChangeGesture();
}

void ParameterBinding::sliderDragEnded (juce::Slider*)
{
    dragging = false;
    parameter.endChangeGesture();
}

void ParameterBinding::buttonClicked (juce::Button*)
{
    setFromControl (parameter.convertTo0to1 (button->getToggleState() ? 1.0f : 0.0f));
}

void ParameterBinding::setFromControl (float value)
{
    // A value equal to the parameter's current one is also dropped, so a click that changes
    // nothing opens no gesture.
    if (showing || parameter.getValue() == value)
        return;
    if (dragging)
        return parameter.setValueNotifyingHost (value); // inside the drag's gesture
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (value);
    parameter.endChangeGesture();
}

} // namespace Kestrune
