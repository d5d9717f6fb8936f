// Speed of the engine alone and of the whole processor, reported as x_realtime: seconds of
// audio processed per second of CPU time on one core.
#include "bench/EditorBench.h"
#include "bench/PresetCopiesBench.h"
#include "bench/ScratchHome.h"
#include "product/Dsp/MorvaneDsp.h"
#include "product/Processor/MorvaneParameters.h"
#include "product/Processor/MorvanePresets.h"
#include "framework/base_processor/PluginInstance.h"
#include "framework/base_processor/BaseProcessor.h"
#include "tests/support/Signals.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <sys/resource.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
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

/** x_realtime: seconds of audio (of the benchmark's channel count) per CPU second, for `instances`
    blocks an iteration; x_realtime_per_channel multiplies it by the channels, for comparing
    mono with stereo. */
void reportRealtime (benchmark::State& state, double sampleRate, int numChannels = channels, int instances = 1)
{
    const double seconds = (double) instances * blockSize / sampleRate;
    state.counters["x_realtime"] = benchmark::Counter (seconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["x_realtime_per_channel"] =
        benchmark::Counter (seconds * numChannels, benchmark::Counter::kIsIterationInvariantRate);
}

//==============================================================================
struct EngineRig
{
    EngineRig (double sampleRate, const Row& preset, int numChannels = channels)
    {
        engine.prepareToPlay (sampleRate, blockSize, numChannels, numChannels);
        for (const auto& setting : preset.settings)
            engine.parameterChanged (setting.parameter, setting.value);
        engine.prepareToPlay (sampleRate, blockSize, numChannels, numChannels); // start at the targets
        for (int c = 0; c < numChannels; ++c)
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

void engineBenchmark (benchmark::State& state, double sampleRate, const Row& preset, int numChannels)
{
    EngineRig rig (sampleRate, preset, numChannels);
    for (auto _ : state)
    {
        rig.process();
        benchmark::DoNotOptimize (rig.output[0][0]);
    }
    reportRealtime (state, sampleRate, numChannels);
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

// Automation: a parameter gets a new value every block, so the smoothed values never come to rest
// and every block runs the gliding loop. GAIN alone; or MIX with Auto Level on, so that the level
// match and the blend glide all the time.
void engineAutomated (benchmark::State& state, Kestrune::MorvaneParameters::Index automated, bool autoLevel)
{
    EngineRig rig (48000, Kestrune::MorvanePresets::table[0]);
    rig.engine.parameterChanged (Kestrune::MorvaneParameters::autoLevel, autoLevel ? 1.0f : 0.0f);
    int block = 0;
    for (auto _ : state)
    {
        rig.engine.parameterChanged (automated, (block++ % 2 == 0) ? 0.4f : 0.6f);
        rig.process();
        benchmark::DoNotOptimize (rig.output[0][0]);
    }
    reportRealtime (state, 48000);
}

/** A preset with Auto Level on and the blend part dry. */
Row withGainStaging (Row preset)
{
    for (auto& setting : preset.settings)
        if (setting.parameter == Kestrune::MorvaneParameters::autoLevel)
            setting.value = 1.0f;
        else if (setting.parameter == Kestrune::MorvaneParameters::mix)
            setting.value = 0.6f;
    return preset;
}

Row withQuality (Row preset, float quality)
{
    for (auto& setting : preset.settings)
        if (setting.parameter == Kestrune::MorvaneParameters::quality)
            setting.value = quality;
    return preset;
}

//==============================================================================
std::unique_ptr<juce::AudioProcessor> preparedProcessor (double sampleRate, const Row& preset)
{
    auto processor = Kestrune::createPluginInstance();
    for (const auto& setting : preset.settings)
        processor->parameterState.getParameter (processor->parameterId (setting.parameter))
            ->setValueNotifyingHost (setting.value);
    Kestrune::prepareAsHost (*processor, { channels, sampleRate, blockSize });
    return processor;
}

void processorBenchmark (benchmark::State& state, double sampleRate, const Row& preset)
{
    auto processor = preparedProcessor (sampleRate, preset);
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

//==============================================================================
// Restoring damaged host state: any chunk must restore in time and memory proportional to its
// size with a small constant. Each shape comes at 16 MB and at the largest text a state may
// hold (just under maxStateTextBytes), the worst that is read through.

/** A state chunk around XML made of a repeated element, to about `bytes`. */
std::string damagedChunk (const std::function<std::string (size_t)>& element, size_t bytes)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OK>", tail = "</OK>";
    std::string xml = head;
    for (size_t i = 0;; ++i)
    {
        const auto next = element (i);
        if (xml.size() + next.size() + tail.size() > bytes)
            break;
        xml += next;
    }
    xml += tail;
    std::string chunk = "VC2!";
    for (int shift = 0; shift < 32; shift += 8)
        chunk += (char) ((xml.size() >> shift) & 0xff);
    return chunk + xml + '\0';
}

long peakResidentKilobytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void restoreBenchmark (benchmark::State& state, std::function<std::string (size_t)> element, size_t bytes)
{
    const auto chunk = damagedChunk (element, bytes);
    const auto processor = Kestrune::createPluginInstance();
    const long peakBefore = peakResidentKilobytes();
    for (auto _ : state)
        processor->setStateInformation (chunk.data(), (int) chunk.size());
    state.SetBytesProcessed ((int64_t) (state.iterations() * chunk.size()));
    state.counters["chunk_MB"] = (double) chunk.size() / (1 << 20);
    state.counters["peak_growth_MB"] = (double) (peakResidentKilobytes() - peakBefore) / 1024.0;
}

void registerRestoreShapes()
{
    const auto n = [] (size_t i) { return std::to_string (i); };
    const std::pair<const char*, std::function<std::string (size_t)>> shapes[] = {
        // 64 attribute names of their own on every element: names without end.
        { "DistinctAttributeNames",
          [n] (size_t i) {
              std::string e = "<e";
              for (int k = 0; k < 64; ++k)
                  e += " a" + n (i) + "_" + n ((size_t) k) + "=\"1\"";
              return e + "/>";
          } },
        { "DistinctElementNames", [n] (size_t i) { return "<t" + n (i) + "/>"; } },
        { "UnknownParameters", [n] (size_t i) { return "<PARAM id=\"p" + n (i) + "\" value=\"0.5\"/>"; } },
        { "RepeatedParameter", [] (size_t) { return std::string ("<PARAM id=\"Trim\" value=\"0.25\"/>"); } },
        { "DeepNesting", [] (size_t i) { return i % 2 == 0 ? std::string (60, ' ') + "<a><b><c><d></d></c></b></a>" : "<x/>"; } },
        { "OneHugeValue",
          [] (size_t i) {
              return i == 0 ? "<PARAM id=\"Trim\" value=\"0." + std::string ((size_t) Kestrune::maxStateTextBytes - 100, '5')
                                  + "\"/>"
                            : std::string (1, ' ');
          } },
    };
    const std::pair<const char*, size_t> sizes[] = { { "16MB", 16u << 20 }, { "Largest", (size_t) Kestrune::maxStateTextBytes } };
    for (const auto& [sizeName, bytes] : sizes)
        for (const auto& [name, element] : shapes)
            benchmark::RegisterBenchmark ((std::string ("Restore/Damaged") + sizeName + "/" + name).c_str(), restoreBenchmark,
                                          element, bytes)
                ->Unit (benchmark::kMillisecond)
                ->Iterations (3);
}

// A full mixing session: many instances, each handed one block in turn, so that each finds its
// state gone from the caches, as on a busy audio thread.
void processorRoundRobin (benchmark::State& state, int instances)
{
    std::vector<std::unique_ptr<juce::AudioProcessor>> processors;
    for (int i = 0; i < instances; ++i)
        processors.push_back (preparedProcessor (
            48000.0, Kestrune::MorvanePresets::table[(size_t) i % std::size (Kestrune::MorvanePresets::table)]));
    juce::AudioBuffer<float> source (channels, blockSize), buffer (channels, blockSize);
    for (int c = 0; c < channels; ++c)
    {
        const auto x = programme (blockSize, 41u + (uint32_t) c);
        source.copyFrom (c, 0, x.data(), blockSize);
    }
    juce::MidiBuffer midi;
    for (auto _ : state)
        for (auto& processor : processors)
        {
            buffer.makeCopyOf (source, true);
            processor->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        }
    reportRealtime (state, 48000.0, channels, instances);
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
    static const Row tinyMonsterStaged = withGainStaging (tinyMonster);

    benchmark::RegisterBenchmark ("Engine/Stereo48k/Default", engineBenchmark, 48000.0, defaults, 2);
    benchmark::RegisterBenchmark ("Engine/Mono48k/Default", engineBenchmark, 48000.0, defaults, 1);
    benchmark::RegisterBenchmark ("Engine/Stereo48k/TinyMonster", engineBenchmark, 48000.0, tinyMonster, 2);
    benchmark::RegisterBenchmark ("Engine/Stereo48k/SilenceAfterLoud", engineSilenceAfterLoud);
    benchmark::RegisterBenchmark ("Engine/Stereo48k/Automated", engineAutomated, Kestrune::MorvaneParameters::preGain, false);
    benchmark::RegisterBenchmark ("Engine/Stereo48k/TinyMonsterAutoLevelMix", engineBenchmark, 48000.0, tinyMonsterStaged, 2);
    benchmark::RegisterBenchmark ("Engine/Stereo48k/AutomatedMix", engineAutomated, Kestrune::MorvaneParameters::mix, true);
    // Each quality side by side, at the rates it is compared at and above.
    static const Row qualities[] = { withQuality (defaults, 0.0f), defaults, withQuality (defaults, 1.0f) };
    const char* const qualityNames[] = { "Eco", "Standard", "High" };
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (int q = 0; q < 3; ++q)
        {
            const auto name = "Quality/Stereo" + juce::String (juce::roundToInt (rate / 1000.0)) + "k/" + qualityNames[q];
            benchmark::RegisterBenchmark (name.toRawUTF8(), engineBenchmark, rate, qualities[q], 2);
        }
    benchmark::RegisterBenchmark ("Engine/Stereo96k/Default", engineBenchmark, 96000.0, defaults, 2);
    benchmark::RegisterBenchmark ("Engine/Stereo192k/Default", engineBenchmark, 192000.0, defaults, 2);

    for (const auto& preset : presets)
        benchmark::RegisterBenchmark (("Processor/Stereo48k/" + compactName (preset.name)).toRawUTF8(), processorBenchmark,
                                      48000.0, preset);
    benchmark::RegisterBenchmark ("Processor/Stereo96k/Default", processorBenchmark, 96000.0, defaults);
    benchmark::RegisterBenchmark ("Processor/Stereo192k/Default", processorBenchmark, 192000.0, defaults);
    benchmark::RegisterBenchmark ("Processor/Stereo48k/64InstancesRoundRobin", processorRoundRobin, 64);

    registerRestoreShapes();
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const Kestrune::Bench::ScratchHome home; // the editors it opens keep the user's folders as they are
    Kestrune::Bench::registerEditorBenchmarks();
    Kestrune::Bench::registerPresetCopiesBenchmarks();
    registerAll();
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
