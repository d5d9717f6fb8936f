#pragma once

// The chain's loops, included by each file that compiles them for an instruction set: the
// baseline build in MorvaneDsp.cpp, the AVX2/FMA and AVX-512 builds in files of their own, so
// that the three compile side by side. Every function here is inlined into its caller, and so
// compiled for the caller's instruction set.
#include "product/Dsp/ChainChunk.h"
#include "product/Dsp/MorvaneDsp.h"

#include <algorithm>

namespace Kestrune
{
template <int L, bool eightLanes, bool gliding, typename Frame, typename Sample>
KESTRUNE_VECTOR_INLINE void MorvaneDsp::processChain (int numSamples, const Sample* const* inputs,
                                                      Sample* const* outputs) noexcept
{
    // The stages that go sample by sample run fused on either side of the decimation, which
    // goes a chunk at a time, so that the transformers' and filters' recursions (each waiting on
    // its own previous sample) run beside each other and beside the oversampler's multiplies.
    // Measured on one core: a loop a stage ran 0.8 times as fast at 48 kHz and half as fast at
    // 192 kHz; at 1x, where the drive goes sample by sample too, one loop for the whole chain
    // runs 1.3 times as fast as two.
    Frame signal[chunkLength];
    ChainChunk<Frame, Sample> chunk;
    chunk.inputs = inputs;
    for (int start = 0; start < numSamples; start += chunkLength)
    {
        chunk.start = start;
        const auto output = [outputs, start] (Frame y, int i) KESTRUNE_VECTOR_INLINE_LAMBDA {
            for (int j = 0; j < DSP::lanesOf<Frame>; ++j)
                outputs[j][start + i] = (Sample) DSP::lane (y, j);
            return y;
        };
        stages.run<L, eightLanes, gliding> (signal, std::min (chunkLength, numSamples - start), chunk, output);
    }
}

template <int L, bool eightLanes, typename Sample>
KESTRUNE_VECTOR_INLINE void MorvaneDsp::processChannels (int numSamples, const Sample* const* inputs,
                                                         Sample* const* outputs) noexcept
{
    // Stereo runs its two channels side by side in the lanes of a vector, so that each step of
    // the recursive filters serves both. Blocks that start with every glide at rest run without
    // the glides' steps.
    const bool gliding = stages.isGliding();
    if (activeChannels() == 2)
        gliding ? processChain<L, eightLanes, true, DSP::Double2> (numSamples, inputs, outputs)
                : processChain<L, eightLanes, false, DSP::Double2> (numSamples, inputs, outputs);
    else
        gliding ? processChain<L, eightLanes, true, double> (numSamples, inputs, outputs)
                : processChain<L, eightLanes, false, double> (numSamples, inputs, outputs);
}

template <bool eightLanes, typename Sample>
KESTRUNE_VECTOR_INLINE void MorvaneDsp::processAtFactor (int numSamples, const Sample* const* inputs,
                                                         Sample* const* outputs) noexcept
{
    switch (stages.get<DriveStage>().path())
    {
        case 4: processChannels<4, eightLanes> (numSamples, inputs, outputs); break;
        case 2: processChannels<2, eightLanes> (numSamples, inputs, outputs); break;
        case DriveStage::cascaded: processChannels<DriveStage::cascaded, eightLanes> (numSamples, inputs, outputs); break;
        default: processChannels<1, eightLanes> (numSamples, inputs, outputs); break;
    }
}

} // namespace Kestrune
