// Speed of the engine alone and of the whole processor, reported as x_realtime: seconds of
// audio processed per second of CPU time on one core.
#include "product/Dsp/MorvaneDsp.h"
#include "product/Processor/MorvanePresets.h"
#include "product/Processor/PluginEntry.h"
#include "framework/base_processor/BaseProcessor.h"
#include "tests/support/Signals.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using Kestrune::MorvanePresets::Row;

constexpr int blockSize = 512;
constexpr int channels = 2;

/** Pink noise at -18 dBFS RMS, the level of a typical mix bus. */
std::vector<float> programme (int length, uint32_t seed)
{
    const auto pink = Kestrune::Testing::pinkNoise (length, -18.0, seed);
    return { pink.begin(), pink.end() };
}

void reportRealtime (benchmark::State& state, double sampleRate)
{
    state.counters["x_realtime"] = benchmark::Counter ((double) blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

//==============================================================================
struct EngineRig
{
    EngineRig (double sampleRate, const Row& preset) : engine (nullptr)
    {
        engine.prepareToPlay (sampleRate, blockSize, channels, channels);
        for (int i = 0; i < 8; ++i)
            engine.parameterChanged (i, preset.values[i]);
        engine.prepareToPlay (sampleRate, blockSize, channels, channels); // start at the targets
        for (int c = 0; c < channels; ++c)
        {
            input[c] = programme (blockSize, 17u + (uint32_t) c);
            output[c].resize (blockSize);
            in[c] = input[c].data();
            out[c] = output[c].data();
        }
    }

    void process() { engine.processFloat (blockSize, in, out); }

    Kestrune::MorvaneDsp engine;
    std::vector<float> input[channels], output[channels];
    const float* in[channels] {};
    float* out[channels] {};
};

void engineBenchmark (benchmark::State& state, double sampleRate, const Row& preset)
{
    EngineRig rig (sampleRate, preset);
    for (auto _ : state)
    {
        rig.process();
        benchmark::DoNotOptimize (rig.output[0][0]);
    }
    reportRealtime (state, sampleRate);
}

// Silence after a loud signal: the decaying filter and flux tails must not turn denormal and slow
// the audio thread down.
void engineSilenceAfterLoud (benchmark::State& state)
{
    EngineRig rig (48000, Kestrune::MorvanePresets::table[0]);
    for (int c = 0; c < channels; ++c)
        for (auto& v : rig.input[c])
            v *= 3.0f;
    for (int i = 0; i < 200; ++i)
        rig.process();
    for (int c = 0; c < channels; ++c)
        std::fill (rig.input[c].begin(), rig.input[c].end(), 0.0f);
    for (int i = 0; i < 20000; ++i) // about 3.5 minutes of silence: deep into the tails
        rig.process();

    for (auto _ : state)
    {
        rig.process();
        benchmark::DoNotOptimize (rig.output[0][0]);
    }
    reportRealtime (state, 48000);
}

//==============================================================================
void processorBenchmark (benchmark::State& state, double sampleRate, const Row& preset)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    auto& base = dynamic_cast<Kestrune::BaseProcessor&> (*processor);
    for (int i = 0; i < 8; ++i)
        base.parameterState.getParameter (base.parameterIds[i])->setValueNotifyingHost (preset.values[i]);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> source (channels, blockSize), buffer (channels, blockSize);
    for (int c = 0; c < channels; ++c)
    {
        const auto x = programme (blockSize, 31u + (uint32_t) c);
        source.copyFrom (c, 0, x.data(), blockSize);
    }
    juce::MidiBuffer midi;
    for (int i = 0; i < (int) (sampleRate / blockSize); ++i) // let the parameter glide settle
    {
        buffer.makeCopyOf (source, true);
        processor->processBlock (buffer, midi);
    }

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }
    reportRealtime (state, sampleRate);
}

juce::String compactName (const char* presetName)
{
    return juce::String (presetName).removeCharacters (" ");
}

void registerAll()
{
    const auto& presets = Kestrune::MorvanePresets::table;
    const Row& defaults = presets[0];
    const Row& tinyMonster = presets[5];

    benchmark::RegisterBenchmark ("Engine/Stereo48k/Default", engineBenchmark, 48000.0, defaults);
    benchmark::RegisterBenchmark ("Engine/Stereo48k/TinyMonster", engineBenchmark, 48000.0, tinyMonster);
    benchmark::RegisterBenchmark ("Engine/Stereo48k/SilenceAfterLoud", engineSilenceAfterLoud);
    benchmark::RegisterBenchmark ("Engine/Stereo96k/Default", engineBenchmark, 96000.0, defaults);
    benchmark::RegisterBenchmark ("Engine/Stereo192k/Default", engineBenchmark, 192000.0, defaults);

    for (const auto& preset : presets)
        benchmark::RegisterBenchmark (("Processor/Stereo48k/" + compactName (preset.name)).toRawUTF8(), processorBenchmark, 48000.0, preset);
    benchmark::RegisterBenchmark ("Processor/Stereo96k/Default", processorBenchmark, 96000.0, defaults);
    benchmark::RegisterBenchmark ("Processor/Stereo192k/Default", processorBenchmark, 192000.0, defaults);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    registerAll();
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
