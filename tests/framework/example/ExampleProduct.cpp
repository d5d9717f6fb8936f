/*
 * Builds the framework's example product. A processor creates four parameters, five presets and a
 * link between two of them. A DSP engine receives each change as a normalised 0..1 value and maps
 * it to a gain, a drive factor or a switch. process then runs each sample through the drive and
 * the gain. An editor binds two knobs and two toggles to the parameter indices, and productInfo
 * exposes the factory and limits in one static table.
 */
#include "tests/framework/example/ExampleProduct.h"

#include "framework/ProductInfo.h"
#include "framework/gui/BaseEditor.h"

#include <cmath>

namespace Kestrune
{
namespace Example
{
namespace
{
// A normalised level of 0 maps to -24 dB, 0.5 to 0 dB and 1 to +24 dB.
constexpr double levelRangeDb = 24.0; // -24..24 dB
// Drive maps 0..1 onto a factor of 1..10.
constexpr double maxDriveFactor = 10.0;

// Stored in productInfo as the product's factory.
BaseProcessor* createExample()
{
    return new ExampleProcessor();
}
} // namespace

// Only records the values. The channel counts later limit which channels process writes.
void ExampleDsp::prepareToPlay (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    numInputs = newNumInputs;
    numOutputs = newNumOutputs;
}

// Switches turn on above 0.5. For level, 0.75 gives 10^(0.05 * 24 * 0.5) = 10^0.6, about 3.98, or
// +12 dB. For drive, 0.8 gives 1 + 9 * 0.8 = 8.2. Any other index is ignored.
void ExampleDsp::parameterChanged (int index, float value)
{
    switch (index)
    {
        case ExampleProcessor::active: active = value > 0.5f; break;
        case ExampleProcessor::level: gain = std::pow (10.0, 0.05 * levelRangeDb * (2.0 * value - 1.0)); break;
        case ExampleProcessor::drive: driveFactor = 1.0 + (maxDriveFactor - 1.0) * value; break;
        case ExampleProcessor::mute: muted = value > 0.5f; break;
        default: break;
    }
}

template <typename Sample>
void ExampleDsp::process (int numSamples, const Sample* const* inputs, Sample* const* outputs, bool bypassed) noexcept
{
    // Only min(numInputs, numOutputs) channels are written, and any further output channel is left
    // as it was.
    for (int c = 0; c < std::min (numInputs, numOutputs); ++c)
        for (int n = 0; n < numSamples; ++n)
        {
            const double x = inputs[c][n];
            // Dividing tanh(d * x) by d keeps a slope of 1 near zero, so quiet input passes at
            // unity whatever the drive, while the output never exceeds 1 / d.
            const double shaped = std::tanh (driveFactor * x) / driveFactor;
            // Bypass or an inactive switch passes the input through. Otherwise mute gives silence,
            // and only then is the gain applied to the shaped sample.
            outputs[c][n] = (Sample) (bypassed || ! active ? x : muted ? 0.0 : gain * shaped);
        }
}

// The four entry points share process and differ only in sample type and in whether they pass the
// input through.
void ExampleDsp::processFloat (int numSamples, const float* const* inputs, float* const* outputs)
{
    process (numSamples, inputs, outputs, false);
}

void ExampleDsp::processDouble (int numSamples, const double* const* inputs, double* const* outputs)
{
    process (numSamples, inputs, outputs, false);
}

void ExampleDsp::processBypassedFloat (int numSamples, const float* const* inputs, float* const* outputs)
{
    process (numSamples, inputs, outputs, true);
}

void ExampleDsp::processBypassedDouble (int numSamples, const double* const* inputs, double* const* outputs)
{
    process (numSamples, inputs, outputs, true);
}

//==============================================================================
juce::Image knobStrip (int frames, int size)
{
    // The image is size wide and size * frames tall, and it is cleared to transparent.
    juce::Image strip (juce::Image::ARGB, size, size * frames, true);
    juce::Graphics g (strip);
    for (int frame = 0; frame < frames; ++frame)
    {
        const auto centre = juce::Point<float> ((float) size / 2.0f, (float) (size * frame) + (float) size / 2.0f);
        // The angle spreads over frames - 1 steps, so frame 0 sits at -0.8π and the last frame at
        // 0.8π. With 101 frames, frame 50 gets angle 0, the pointer straight up.
        const float angle = juce::MathConstants<float>::pi * (-0.8f + 1.6f * (float) frame / (float) (frames - 1));
        g.setColour (juce::Colours::white);
        // The pointer is 0.4 * size long and size / 24 wide.
        g.drawLine ({ centre, centre.getPointOnCircumference ((float) size * 0.4f, angle) }, (float) size / 24.0f);
    }
    return strip;
}

namespace
{
// Must match the frame count the knob strips are drawn with.
constexpr int knobFrames = 101;
// The on-screen size. The strips are drawn at twice this size and shown at half scale.
constexpr int knobSize = 148;

/** The example's panel: two knobs and two switches on the framework's editor. */
class ExampleEditor : public BaseEditor
{
public:
    // Each control is bound to its parameter index, and loadPreferences runs only after all four
    // have been added.
    explicit ExampleEditor (ExampleProcessor& owner) : BaseEditor (owner)
    {
        addKnob (new Knob (knobStrip (knobFrames, 2 * knobSize), knobFrames, { 40, 40, knobSize, knobSize }),
                 ExampleProcessor::level);
        addKnob (new Knob (knobStrip (knobFrames, 2 * knobSize), knobFrames, { 240, 40, knobSize, knobSize }),
                 ExampleProcessor::drive);
        addToggle (new Toggle ("ButtonIn_png", { 440, 40, 50, 54 }), ExampleProcessor::active);
        addToggle (new Toggle ("ButtonPhase_png", { 440, 140, 50, 54 }), ExampleProcessor::mute);
        loadPreferences();
    }
};
} // namespace

// The caller owns the returned editor, as is usual for a JUCE editor.
juce::AudioProcessorEditor* ExampleProcessor::createEditor()
{
    return new ExampleEditor (*this);
}

ExampleProcessor::ExampleProcessor()
{
    // The engine is registered before the parameters are created.
    setEngine (&engine);
    createParameters();
    parameterState.state = juce::ValueTree ("OK");
    createPresets();
}

ExampleProcessor::~ExampleProcessor()
{
    // The link was built on parameterState, so it is destroyed first, before the engine is
    // detached.
    link.reset();
    setEngine (nullptr);
}

void ExampleProcessor::createParameters()
{
    // The parameters are created in the order of Index: Active, Level, Drive, Mute.
    createSwitchParameter ("Active", "Active", { "Off", "On" }, true);
    // As text, 0.75 shows as "12.0 dB", and parsing "12" gives (12 / 24 + 1) / 2 = 0.75 back.
    createFloatParameter (
        "Level", "Level", 0.5f, [] (float v, int) { return juce::String (levelRangeDb * (2.0 * v - 1.0), 1) + " dB"; },
        [] (const juce::String& text) { return (float) ((text.getDoubleValue() / levelRangeDb + 1.0) / 2.0); }, false,
        { (float) -levelRangeDb, (float) levelRangeDb, "dB", 0 });
    // As text, 0.5 shows as "5.50", and parsing "5.5" gives 4.5 / 9 = 0.5.
    createFloatParameter (
        "Drive", "Drive", 0.0f, [] (float v, int) { return juce::String (1.0 + (maxDriveFactor - 1.0) * v, 2); },
        [] (const juce::String& text) { return (float) ((text.getDoubleValue() - 1.0) / (maxDriveFactor - 1.0)); }, false);
    createSwitchParameter ("Mute", "Mute", { "Off", "On" }, false);
    // Created only after both parameters exist, with the Drive id first and the Level id second.
    link = std::make_unique<ParameterLink> (parameterState, parameterId (drive), parameterId (level));
}

void ExampleProcessor::createPresets()
{
    const struct
    {
        const char* name;
        // The values are normalised and follow Index: Active, Level, Drive, Mute.
        float values[count];
    } table[] = {
        { "Unity", { 1.0f, 0.5f, 0.0f, 0.0f } }, { "Quiet", { 1.0f, 0.25f, 0.0f, 0.0f } },
        { "Loud", { 1.0f, 0.75f, 0.0f, 0.0f } }, { "Driven", { 1.0f, 0.5f, 0.8f, 0.0f } },
        { "Muted", { 1.0f, 0.5f, 0.0f, 1.0f } },
    };
    // "Quiet" and "Loud" put the level at -12 dB and +12 dB, and "Driven" sets a drive factor of
    // 8.2.
    for (const auto& preset : table)
        addPreset (preset.name, preset.values, count);
}

} // namespace Example

const ProductInfo& productInfo()
{
    // A function-local static, built on the first call and returned by reference from then on.
    static const ProductInfo info {
        Example::createExample,
        Example::ExampleProcessor::maxChannels,
        Example::ExampleProcessor::maxSampleRate,
        Example::ExampleProcessor::count,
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
        0,
        "4578616D706C6500000000000000000E", // a VST3 class id, for the preset copies; the example has no VST3
    };
    return info;
}

} // namespace Kestrune
