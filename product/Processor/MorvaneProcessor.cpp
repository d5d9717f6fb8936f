#include "MorvaneProcessor.h"

#include "../Dsp/MorvaneDsp.h"
#include "../Editor/MorvaneEditor.h"
#include "MorvaneParameters.h"
#include "MorvanePresets.h"

namespace Kestrune
{
std::unique_ptr<MorvaneProcessor> MorvaneProcessor::create()
{
    std::unique_ptr<MorvaneProcessor> processor (new MorvaneProcessor());
    processor->engine = std::make_unique<MorvaneDsp>();
    processor->dsp = processor->engine.get();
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
    createChoicesParameter (P::power, P::ids[P::power], P::onOff(), 1);
    createChoicesParameter (P::phase, P::ids[P::phase], P::onOff(), 0);
    createChoicesParameter (P::highPass, P::ids[P::highPass], P::onOff(), 0);
    createFloatParameter (P::preGain, P::ids[P::preGain], 0.5f, P::preGainText, P::preGainFromText, 1);
    createFloatParameter (P::preDrive, P::ids[P::preDrive], 0.0f, P::preDriveText, P::preDriveFromText, 0);
    createFloatParameter (P::hpFreq, P::ids[P::hpFreq], 0.5f, P::hpFreqText, P::hpFreqFromText, 0);
    createFloatParameter (P::trim, P::ids[P::trim], 0.5f, P::trimText, P::trimFromText, 1);
    createFloatParameter (P::hfGain, P::ids[P::hfGain], 0.5f, P::hfGainText, P::hfGainFromText, 0);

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
