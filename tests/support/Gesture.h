#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Kestrune::Testing
{
/** Sets a parameter as an editor's control does: one gesture the host can record and group. */
inline void setAsGesture (juce::AudioProcessor& processor, int index, float value)
{
    auto* parameter = processor.getParameters()[index];
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (value);
    parameter->endChangeGesture();
}

} // namespace Kestrune::Testing
