#pragma once

#include <atomic>
#include <cstdint>

namespace Kestrune
{
/** The contract between a processor and its signal engine.

    The processor prepares the engine, delivers parameter values by index and hands it every
    audio block on the audio thread; the editor polls the meter values on the message thread. An
    engine records its preparation and its latency in the protected fields. */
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
    /** Whether the host renders offline (faster or slower than real time); an engine may process
        differently then. Any thread, lock-free: it takes effect from the next block. */
    virtual void setRendering (bool) noexcept {}
    /** Every parameter's value as the next block will deliver it, at a preparation: for an
        engine whose latency follows its settings, so that the latency is known before the host
        asks for it. */
    virtual void prepareSettings (const float* /* values */, int /* count */) {}

    virtual void processFloat (int numSamples, const float* const* inputs, float* const* outputs) = 0;
    virtual void processDouble (int numSamples, const double* const* inputs, double* const* outputs) = 0;
    virtual void processBypassedFloat (int numSamples, const float* const* inputs, float* const* outputs) = 0;
    virtual void processBypassedDouble (int numSamples, const double* const* inputs, double* const* outputs) = 0;

    /** A meter's value; any thread. */
    virtual double getMeterValue (int index) const = 0;

    /** The latency the processor reports to the host, in samples; any thread. An engine whose
        latency follows its settings changes it on the audio thread, between blocks. */
    int latency() const noexcept { return latencySamples.load (std::memory_order_relaxed); }
    /** What the engine was last prepared for. */
    double preparedSampleRate() const noexcept { return sampleRate; }
    int preparedBlockSize() const noexcept { return blockSize; }
    int preparedInputs() const noexcept { return numInputs; }
    int preparedOutputs() const noexcept { return numOutputs; }

protected:
    std::atomic<int32_t> latencySamples { 0 };
    int32_t blockSize = 0;
    double sampleRate = 0.0;
    int32_t numInputs = 0;
    int32_t numOutputs = 0;
};

} // namespace Kestrune
