/*
 * Test doubles: SpyProcessor is a BaseProcessor whose engine is a SpyDsp it owns, so a test can
 * drive the processor's public paths and then read what reached the engine. The constructor sets
 * the engine, creates the parameters, gives the parameter state a tree, and then adds the presets.
 * Presets come last because each one is built with one value per created parameter. SpyDsp counts
 * its prepare, reset, processing and bypass calls, and records each parameter change in the order
 * it arrives.
 */
#pragma once

#include "framework/base_processor/BaseProcessor.h"

#include <utility>
#include <vector>

namespace Kestrune::Testing
{
/** An engine that records what the processor hands it. */
class SpyDsp : public BaseDsp
{
public:
    SpyDsp() { latencySamples = 32; }

    // Keeps only the last arguments but counts every call, so a test can tell a repeated prepare
    // from a single one.
    void prepareToPlay (double rate, int block, int ins, int outs) override
    {
        sampleRate = rate;
        blockSize = block;
        numInputs = ins;
        numOutputs = outs;
        ++preparations;
    }
    void releaseResources() override {}
    void reset() noexcept override { ++resets; }
    // Each change is appended as an (index, value) pair, duplicates included, so the order of
    // delivery stays visible.
    void parameterChanged (int index, float value) override { delivered.emplace_back (index, value); }
    void processFloat (int, const float* const*, float* const*) override { ++processed; }
    void processDouble (int, const double* const*, double* const*) override { ++processed; }
    void processBypassedFloat (int, const float* const*, float* const*) override { ++bypassed; }
    void processBypassedDouble (int, const double* const*, double* const*) override { ++bypassed; }
    double getMeterValue (int) const override { return 0.0; }

    std::vector<std::pair<int, float>> delivered;
    int preparations = 0, processed = 0, bypassed = 0, resets = 0;
};

/** A product with `count` continuous parameters "P0".. (default 0.5) and the given presets. */
class SpyProcessor : public BaseProcessor
{
public:
    // The engine is set before any parameter exists, and presets come after parameters because
    // createPresets sizes each value array by parametersToCreate.
    explicit SpyProcessor (int count = 8, int presets = 3) : parametersToCreate (count), presetsToCreate (presets)
    {
        setEngine (&engine);
        createParameters();
        parameterState.state = juce::ValueTree ("OK");
        createPresets();
    }

    void createParameters() override
    {
        // Parameter i is named and identified "P" plus i, so P0 to P7 for the default count of 8.
        // Each defaults to 0.5, shows its value with three decimals and reads text back with
        // getFloatValue.
        for (int i = 0; i < parametersToCreate; ++i)
            createFloatParameter (
                "P" + juce::String (i), "P" + juce::String (i), 0.5f, [] (float v, int) { return juce::String (v, 3); },
                [] (const juce::String& t) { return t.getFloatValue(); }, false);
    }

    void createPresets() override
    {
        for (int k = 0; k < presetsToCreate; ++k)
        {
            // Preset k sets every parameter to 0.1 times (k + 1), so the default three presets
            // hold 0.1, 0.2 and 0.3 everywhere.
            std::vector<float> values ((size_t) parametersToCreate, 0.1f * (float) (k + 1));
            addPreset ("Preset " + juce::String (k), values.data(), parametersToCreate);
        }
    }

    // Looks the parameter up on each call by the id parameterId gives for index, and returns what
    // getValue reports.
    float value (int index) { return parameterState.getParameter (parameterId (index))->getValue(); }

    void processOneBlock (int samples = 16)
    {
        // Drives one processBlock with silence in two channels and an empty MIDI buffer.
        juce::AudioBuffer<float> buffer (2, samples);
        buffer.clear();
        juce::MidiBuffer midi;
        processBlock (buffer, midi);
    }

    SpyDsp engine;
    int parametersToCreate;
    int presetsToCreate;
};

} // namespace Kestrune::Testing
