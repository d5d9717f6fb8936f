#pragma once

#include "framework/dsp/CircularBuffer.h"
#include "framework/dsp/Simd.h"
#include "framework/dsp/Stage.h"
#include "product/Dsp/EngineLimits.h"

#include <cmath>
#include <memory>

namespace Kestrune
{
/** Where the input enters the channel: sample by sample into frames for the chain, and into a
    delay of the chain's latency (up to `maxLatency`), the dry signal the power switch crossfades
    with. The delay keeps the last maxLatency samples whatever the latency, so a new latency
    reads true at once. */
template <int maxLatency>
class DryDelay
{
public:
    DryDelay() : buffer (std::make_unique<DSP::CircularBuffer>()) {}

    void prepare (const DSP::StageSetup& setup) { DSP::CircularBuffer::realloc (buffer, setup.numChannels, maxLatency); }

    /** The delay of the dry signal, 0..maxLatency samples. */
    void setLatency (int samples) noexcept { latency = samples < 0 ? 0 : (samples > maxLatency ? maxLatency : samples); }
    void reset() noexcept { buffer->clear(); }
    bool isGliding() const noexcept { return false; }
    void skip (int) noexcept {} // with no channels nothing enters the delay

    /** The source of the chain: the frame of sample start + i of each channel, whatever frame
        it is given, and the dry frame of the same sample, the latency late, into dry[i]. */
    template <typename Frame, typename Sample>
    class Reader
    {
    public:
        static constexpr int width = DSP::lanesOf<Frame>;

        KESTRUNE_VECTOR_INLINE Reader (DryDelay& owner, const Sample* const* inputs, int start, Frame* dry) noexcept
            : owner (owner), inputs (inputs), start (start), dry (dry), latency (owner.latency)
        {
            for (int j = 0; j < width; ++j)
                delay[j] = owner.buffer->cursor (j);
        }

        KESTRUNE_VECTOR_INLINE ~Reader()
        {
            for (int j = 0; j < width; ++j)
                owner.buffer->keep (j, delay[j]);
        }

        Reader (const Reader&) = delete;
        Reader& operator= (const Reader&) = delete;

        KESTRUNE_VECTOR_INLINE Frame operator() (Frame, int i) noexcept
        {
            Frame x {}, delayed {};
            for (int j = 0; j < width; ++j)
            {
                const double sample = guarded ((double) inputs[j][start + i]);
                DSP::setLane (delayed, j, latency == 0 ? sample : delayedSample (delay[j], latency));
                delay[j].push (sample);
                DSP::setLane (x, j, sample);
            }
            dry[i] = delayed; // whole: a later load of it is then served straight from this store
            return x;
        }

    private:
        DryDelay& owner;
        const Sample* const* inputs;
        const int start;
        Frame* dry;
        const int latency;
        DSP::CircularBuffer::Cursor delay[width];
    };

    template <int L, typename Frame, bool gliding, typename Chunk>
    KESTRUNE_VECTOR_INLINE Reader<Frame, typename Chunk::Sample> kernel (Chunk& chunk) noexcept
    {
        return Reader<Frame, typename Chunk::Sample> (*this, chunk.inputs, chunk.start, chunk.dry);
    }

    /** Host bypass: only the delay, so that the output stays aligned with what the host expects;
        every other state of the chain is left as it was. */
    template <typename Sample>
    void processBypassed (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept
    {
        for (int n = 0; n < numSamples; ++n)
            for (int c = 0; c < buffer->numChannels; ++c)
            {
                const double x = (double) inputs[c][n];
                const double delayed = latency == 0 ? x : delayedSample (buffer->cursor (c), latency);
                buffer->push (c, x);
                outputs[c][n] = (Sample) delayed;
            }
    }

private:
    std::unique_ptr<DSP::CircularBuffer> buffer;
    int latency = maxLatency;

    /** The sample pushed `samples` pushes ago (1..length), before this push: every sample is
        stored twice, so it lies between the write position and one length beyond. */
    KESTRUNE_VECTOR_INLINE static double delayedSample (const DSP::CircularBuffer::Cursor& c, int samples) noexcept
    {
        return c.data[c.position + c.length - samples];
    }

    KESTRUNE_VECTOR_INLINE static double guarded (double x) noexcept
    {
        // A NaN, an infinity or a sample far beyond any real signal would lodge in the filter
        // states and mute the processed path for seconds or until the next preparation; it
        // enters as silence instead. NaN fails the comparison too.
        return std::abs (x) <= maxInputMagnitude ? x : 0.0;
    }
};

} // namespace Kestrune
