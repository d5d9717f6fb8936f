#include "tests/framework/example/ExampleProduct.h"

#include "framework/ProductInfo.h"

#include <cmath>

namespace Kestrune
{
namespace Example
{
namespace
{
constexpr double levelRangeDb = 24.0; // -24..24 dB

BaseProcessor* createExample()
{
    return new ExampleProcessor();
}
} // namespace

void ExampleDsp::prepareToPlay (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    numInputs = newNumInputs;
    numOutputs = newNumOutputs;
}

void ExampleDsp::parameterChanged (int index, float value)
{
    if (index == ExampleProcessor::level)
        gain = std::pow (10.0, 0.05 * levelRangeDb * (2.0 * value - 1.0));
    else if (index == ExampleProcessor::mute)
        muted = value > 0.5f;
}

template <typename Sample>
void ExampleDsp::process (int numSamples, const Sample* const* inputs, Sample* const* outputs, double g) noexcept
{
    for (int c = 0; c < std::min (numInputs, numOutputs); ++c)
        for (int n = 0; n < numSamples; ++n)
            outputs[c][n] = (Sample) (inputs[c][n] * g);
}

void ExampleDsp::processFloat (int numSamples, const float* const* inputs, float* const* outputs)
{
    process (numSamples, inputs, outputs, muted ? 0.0 : gain);
}

void ExampleDsp::processDouble (int numSamples, const double* const* inputs, double* const* outputs)
{
    process (numSamples, inputs, outputs, muted ? 0.0 : gain);
}

void ExampleDsp::processBypassedFloat (int numSamples, const float* const* inputs, float* const* outputs)
{
    process (numSamples, inputs, outputs, 1.0);
}

void ExampleDsp::processBypassedDouble (int numSamples, const double* const* inputs, double* const* outputs)
{
    process (numSamples, inputs, outputs, 1.0);
}

//==============================================================================
ExampleProcessor::ExampleProcessor()
{
    setEngine (&engine);
    createParameters();
    parameterState.state = juce::ValueTree ("OK");
    createPresets();
}

ExampleProcessor::~ExampleProcessor()
{
    setEngine (nullptr);
}

void ExampleProcessor::createParameters()
{
    createFloatParameter (
        "Level", "Level", 0.5f, [] (float v, int) { return juce::String (levelRangeDb * (2.0 * v - 1.0), 1) + " dB"; },
        [] (const juce::String& text) { return (float) ((text.getDoubleValue() / levelRangeDb + 1.0) / 2.0); }, false,
        { (float) -levelRangeDb, (float) levelRangeDb, "dB", 0 });
    createSwitchParameter ("Mute", "Mute", { "Off", "On" }, false);
}

void ExampleProcessor::createPresets()
{
    const float unity[count] = { 0.5f, 0.0f }, quiet[count] = { 0.25f, 0.0f };
    addPreset ("Unity", unity, count);
    addPreset ("Quiet", quiet, count);
}

} // namespace Example

const ProductInfo& productInfo()
{
    static const ProductInfo info {
        Example::createExample,
        Example::ExampleProcessor::maxChannels,
        Example::ExampleProcessor::maxSampleRate,
        "Example",
        "The framework's example product",
        "Kestrune",
        "https://kestrune.example",
        "1.0.0",
        0x10000,
        1,
        "com.kestrune.example",
        "https://plugins.kestrune.example/example",
        "support@kestrune.example",
        "http://opensource.org/licenses/GPL-3.0",
        "https://kestrune.example/",
        "https://kestrune.example/updates/example",
        "https://kestrune.example/manuals/",
        "",
    };
    return info;
}

} // namespace Kestrune
