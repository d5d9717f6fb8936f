#pragma once

#include "framework/base_processor/BaseProcessor.h"
#include "framework/dsp/BaseDsp.h"

#include <memory>

namespace Kestrune::Example
{
/** The engine of the framework's example product: a level, or silence while muted. */
class ExampleDsp : public BaseDsp
{
public:
    void prepareToPlay (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs) override;
    void releaseResources() override {}
    void reset() noexcept override {}
    void parameterChanged (int index, float value) override;

    void processFloat (int numSamples, const float* const* inputs, float* const* outputs) override;
    void processDouble (int numSamples, const double* const* inputs, double* const* outputs) override;
    void processBypassedFloat (int numSamples, const float* const* inputs, float* const* outputs) override;
    void processBypassedDouble (int numSamples, const double* const* inputs, double* const* outputs) override;
    double getMeterValue (int) const override { return 0.0; }

private:
    template <typename Sample>
    void process (int numSamples, const Sample* const* inputs, Sample* const* outputs, double gain) noexcept;

    double gain = 1.0;
    bool muted = false;
};

/** The framework's example product, which its own tests run on: a "Level" of -24..24 dB and a
    "Mute" switch, two presets, mono only, up to 96 kHz. Built with the framework's functions as
    any product is, it shows that the framework needs nothing of Morvane's. */
class ExampleProcessor : public BaseProcessor
{
public:
    enum Index
    {
        level,
        mute,
        count
    };
    static constexpr int maxChannels = 1;
    static constexpr double maxSampleRate = 96000.0;

    ExampleProcessor();
    ~ExampleProcessor() override;

    void createParameters() override;
    void createPresets() override;

private:
    ExampleDsp engine;
};

} // namespace Kestrune::Example
