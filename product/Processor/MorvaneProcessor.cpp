#include "product/Processor/MorvaneProcessor.h"

#include "product/Dsp/MorvaneDsp.h"
#include "product/Editor/MorvaneEditor.h"
#include "product/Processor/MorvaneParameters.h"
#include "product/Processor/MorvanePresets.h"

namespace Kestrune
{
std::unique_ptr<MorvaneProcessor> MorvaneProcessor::create()
{
    std::unique_ptr<MorvaneProcessor> processor (new MorvaneProcessor());
    processor->engine = std::make_unique<MorvaneDsp>();
    processor->dsp = processor->engine.get();
    // The latency is the engine's constant: hosts read it before the first preparation too.
    processor->setLatencySamples (processor->engine->latencySamples);
    processor->createParameters();
    processor->parameterState.state = juce::ValueTree ("OK");
    processor->createPresets();
    return processor;
}

MorvaneProcessor::~MorvaneProcessor()
{
    link.reset();
    dsp = nullptr;
    engine.reset();
}

juce::AudioProcessorEditor* MorvaneProcessor::createEditor()
{
    return new MorvaneEditor (*this);
}

void MorvaneProcessor::createParameters()
{
    namespace P = MorvaneParameters;
    for (const auto& row : P::rows)
    {
        switch (row.style)
        {
            case P::TextStyle::onOff:
                createChoicesParameter (row.index, row.id, P::onOff(), (int) row.defaultValue);
                break;
            case P::TextStyle::linear:
            {
                const auto linear = row.linear;
                createFloatParameter (row.index, row.id, row.defaultValue, [linear] (float v, int) { return linear.text (v); },
                                      [linear] (const juce::String& typed) { return linear.fromText (typed); }, row.isMeta,
                                      linear.controlRange());
                break;
            }
            case P::TextStyle::hpCorner:
                createFloatParameter (row.index, row.id, row.defaultValue, [] (float v, int) { return P::hpCornerText (v); },
                                      P::hpCornerFromText, row.isMeta);
                break;
        }
    }

    link = std::make_unique<ParameterLink> (parameterState, parameterIds[P::preGain], parameterIds[P::trim]);
}

void MorvaneProcessor::createPresets()
{
    for (const auto& row : MorvanePresets::table)
    {
        auto& preset = presets[numPresets];
        preset.number = numPresets;
        preset.name = row.name;
        preset.numValues = MorvaneParameters::count;
        std::copy (std::begin (row.values), std::end (row.values), preset.values);
        ++numPresets;
    }
}

} // namespace Kestrune
