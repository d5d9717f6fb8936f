// The command-line programs run the processor and never show it. Linked into a program ahead of
// the shared code, this definition stands in for the editor's own (product/Editor/MorvaneEditor.cpp),
// so the linker leaves the editor, its controls and the panel artwork out of the program.
#include "product/Processor/MorvaneProcessor.h"

namespace Kestrune
{
juce::AudioProcessorEditor* MorvaneProcessor::createEditor()
{
    return nullptr;
}

} // namespace Kestrune
