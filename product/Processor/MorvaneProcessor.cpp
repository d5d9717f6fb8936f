/*
 * Assembles the Morvane processor on the framework's base class. create makes the engine, hands
 * the base a non-owning pointer to it, registers the parameters described by the parameter rows,
 * then fills the presets from the preset table. The destructor undoes this in reverse order: it
 * releases the gain-trim link and detaches the engine from the base before destroying it.
 */
#include "product/Processor/MorvaneProcessor.h"

#include "product/Dsp/MorvaneDsp.h"
#include "product/Processor/MorvaneParameterText.h"
#include "product/Processor/MorvanePresets.h"

namespace Kestrune
{
std::unique_ptr<MorvaneProcessor> MorvaneProcessor::create()
{
    // The constructor is private, so std::make_unique cannot reach it and plain new is used.
    std::unique_ptr<MorvaneProcessor> processor (new MorvaneProcessor());
    processor->engine = std::make_unique<MorvaneDsp>();
    processor->setEngine (processor->engine.get());
    // The latency is the engine's constant: hosts read it before the first preparation too.
    processor->setLatencySamples (MorvaneDsp::standardLatency);
    processor->createParameters();
    processor->parameterState.state = juce::ValueTree ("OK");
    processor->createPresets();
    return processor;
}

MorvaneProcessor::~MorvaneProcessor()
{
    // The link goes first because it was built from the parameter state; then the base drops its
    // pointer, so it holds none to an engine already destroyed.
    link.reset();
    setEngine (nullptr);
    engine.reset();
}

void MorvaneProcessor::createParameters()
{
    namespace P = MorvaneParameters;
    for (const auto& row : P::rows)
    {
        switch (row.style)
        {
            case P::TextStyle::onOff: createSwitchParameter (row.id, row.name, P::onOff(), row.defaultValue >= 0.5f); break;
            case P::TextStyle::linear:
            {
                const auto linear = row.linear;
                createFloatParameter (
                    row.id, row.name, row.defaultValue, [linear] (float v, int) { return P::linearText (linear, v); },
                    [linear] (const juce::String& typed) { return P::linearFromText (linear, typed); }, row.isMeta,
                    P::controlRange (linear));
                break;
            }
            case P::TextStyle::choice:
            {
                juce::StringArray names;
                for (int k = 0; k < row.choices.count; ++k)
                    names.add (row.choices.names[k]);
                // Rounds the normalised default to the nearest choice: with 3 choices, 0.5 gives
                // 0.5 × 2 + 0.5 = 1.5, truncated to index 1.
                createSelectorParameter (row.id, row.name, names,
                                         (int) (row.defaultValue * (float) (row.choices.count - 1) + 0.5f));
                break;
            }
            case P::TextStyle::hpCorner:
                createFloatParameter (
                    row.id, row.name, row.defaultValue, [] (float v, int) { return P::hpCornerText (v); }, P::hpCornerFromText,
                    row.isMeta);
                break;
        }
    }

    link = std::make_unique<ParameterLink> (parameterState, parameterId (P::preGain), parameterId (P::trim));
}

void MorvaneProcessor::createPresets()
{
    namespace P = MorvaneParameters;
    for (const auto& row : MorvanePresets::table)
    {
        float values[P::count];
        // Filled in index order, so values[i] belongs to parameter i whatever order the row lists
        // its settings in.
        for (int i = 0; i < P::count; ++i)
            values[i] = row.value ((P::Index) i);
        addPreset (row.name, values, P::count);
    }
}

} // namespace Kestrune
