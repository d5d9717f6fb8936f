#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kestrune
{
class BaseProcessor;

/** A drop-down list of the processor's factory presets; choosing one switches the program. The
    list never follows the processor: a new one shows "No preset Selected". */
class PresetManager : public juce::Component
{
public:
    explicit PresetManager (BaseProcessor& owner);
    ~PresetManager() override = default;

    void resized() override;

    BaseProcessor& processor;
    juce::ComboBox presetBox;
};

} // namespace Kestrune
