#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Kestrune
{
/** Keeps a knob or a toggle and its parameter in step, both ways. A drag is one host gesture; a
    change made any other way (a key, a screen reader setting the value) is a gesture of its own,
    so hosts record automation and undo alike for each. A change made on the message
    thread (the editor, a preset, a restore) shows at once; a change made elsewhere (a host's
    automation on its audio thread) shows at the editor's next `refresh()`. Nothing is done, posted
    or locked on the thread that made the change, so an open editor costs the audio thread
    nothing. */
class ParameterBinding : private juce::AudioProcessorParameter::Listener,
                         private juce::Slider::Listener,
                         private juce::Button::Listener
{
public:
    ParameterBinding (juce::RangedAudioParameter& parameter, juce::Slider& knob);
    ParameterBinding (juce::RangedAudioParameter& parameter, juce::Button& toggle);
    ~ParameterBinding() override;

    /** Shows the parameter's value if it moved since it was last shown; message thread. */
    void refresh();

private:
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    /** A value the control took (not one it was shown): to the parameter, as one gesture unless
        a drag's gesture is open. */
    void setFromControl (float value);

    juce::RangedAudioParameter& parameter;
    juce::Slider* slider = nullptr;
    juce::Button* button = nullptr;
    float shown = -1.0f;   // the normalised value the control shows; none yet
    bool showing = false;  // the control is being set from the parameter
    bool dragging = false; // inside a mouse gesture; other changes (keys, a screen reader) are one each
    // The editor's thread, where it was made: compared by id, because asking JUCE which thread
    // is the message thread takes a lock.
    const juce::Thread::ThreadID editorThread = juce::Thread::getCurrentThreadId();

    JUCE_DECLARE_NON_COPYABLE (ParameterBinding)
};

} // namespace Kestrune
