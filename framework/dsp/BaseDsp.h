#pragma once

#include <cstdint>

namespace Kestrune
{
/** The contract between a processor and its signal engine.

    The processor prepares the engine, delivers parameter values by index and hands it every
    audio block on the audio thread; the editor polls the meter values on the message thread.
    The fields record the last preparation and the latency the processor reports to the host. */
class BaseDsp
{
public:
    virtual ~BaseDsp() = default;

    virtual void prepareToPlay (double newSampleRate, int newBlockSize, int newNumInputs, int newNumOutputs) = 0;
    virtual void releaseResources() = 0;
    /** Clears every delay and filter and brings the glides to rest on their targets, as a new
        preparation does; no allocation. */
    virtual void reset() noexcept = 0;
    virtual void parameterChanged (int index, float value) = 0;

    virtual void processFloat (int numSamples, const float* const* inputs, float* const* outputs) = 0;
    virtual void processDouble (int numSamples, const double* const* inputs, double* const* outputs) = 0;
    virtual void processBypassedFloat (int numSamples, const float* const* inputs, float* const* outputs) = 0;
    virtual void processBypassedDouble (int numSamples, const double* const* inputs, double* const* outputs) = 0;

    virtual double getMeterValue (int index) = 0;

    int32_t latencySamples = 0;
    int32_t blockSize = 0;
    double sampleRate = 0.0;
    int32_t numInputs = 0;
    int32_t numOutputs = 0;
};

} // namespace Kestrune
