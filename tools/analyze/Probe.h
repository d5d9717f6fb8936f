#pragma once

#include "framework/base_processor/BaseProcessor.h"

#include <memory>
#include <vector>

namespace Kestrune::Analyze
{
/** A parameter and its normalised value. */
struct Setting
{
    const char* id;
    float value;
};

/** The real processor, set up as a host would (stereo, double precision), with a preset and
    settings applied; signals run through it one after another without a reset. */
class Probe
{
public:
    static constexpr int blockSize = 512;

    Probe (double sampleRate, int preset, const std::vector<Setting>& settings);

    /** The left output for `input` fed to both channels. */
    std::vector<double> run (const std::vector<double>& input);

    BaseProcessor& processor() { return *plugin; }
    double sampleRate() const { return rate; }

private:
    std::unique_ptr<BaseProcessor> plugin;
    double rate;
    juce::AudioBuffer<double> block { 2, blockSize };
    juce::MidiBuffer midi;
};

/** A sine of `amplitude` at `frequency`, `seconds` long. */
std::vector<double> sine (double frequency, double amplitude, double seconds, double sampleRate);

} // namespace Kestrune::Analyze
