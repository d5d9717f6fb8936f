/*
 * Fills a combo box, sized to the whole component, with the factory presets; picking one sets the
 * program from the picked position.
 */
#include "framework/gui/PresetManager.h"

#include "framework/base_processor/BaseProcessor.h"

namespace Kestrune
{
PresetManager::PresetManager (BaseProcessor& owner) : processor (owner)
{
    presetBox.setTextWhenNothingSelected ("No preset Selected");
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        presetBox.addItem (processor.presets[i].name, processor.presets[i].number + 1);
    presetBox.onChange = [this] { processor.setCurrentProgram (presetBox.getSelectedItemIndex()); };
    addAndMakeVisible (presetBox);
}

void PresetManager::resized()
{
    presetBox.setBounds (getLocalBounds());
}

} // namespace Kestrune
