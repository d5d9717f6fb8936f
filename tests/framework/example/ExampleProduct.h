#pragma once

#include "framework/base_processor/BaseProcessor.h"
#include "framework/base_processor/ParameterLink.h"
#include "framework/dsp/BaseDsp.h"

#include <memory>

namespace Kestrune::Example
{
/** The engine of the framework's example product: a soft clipper and a level, silence while
    muted, the input as it is while inactive. */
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
    void process (int numSamples, const Sample* const* inputs, Sample* const* outputs, bool bypassed) noexcept;

    double gain = 1.0;
    double driveFactor = 1.0;
    bool muted = false;
    bool active = true;
};

/** The framework's example product, which its own tests run on: an "Active" switch (off: the
    input as it is), a "Level" of -24..24 dB, a "Drive" into a soft clipper and a "Mute" switch,
    five presets and a link that turns the level down as the drive goes up; mono only, up to 96 kHz. Built with the framework's functions as
    any product is, it shows that the framework needs nothing of Morvane's. */
class ExampleProcessor : public BaseProcessor
{
public:
    enum Index
    {
        active,
        level,
        drive,
        mute,
        count
    };
    static constexpr int maxChannels = 1;
    static constexpr double maxSampleRate = 96000.0;

    ExampleProcessor();
    ~ExampleProcessor() override;

    void createParameters() override;
    void createPresets() override;
    juce::AudioProcessorEditor* createEditor() override;

    /** Couples "Drive" and "Level" (more drive, less level), as an editor enables it. */
    std::unique_ptr<ParameterLink> link;

private:
    ExampleDsp engine;
};

/** A knob strip of `frames` square frames, a white pointer turning through 288 degrees about
    the top: the example draws its own, as a product draws its artwork. */
juce::Image knobStrip (int frames, int size);

} // namespace Kestrune::Example
