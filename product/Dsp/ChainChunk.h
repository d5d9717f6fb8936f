#pragma once

#include "product/Dsp/EngineLimits.h"

namespace Kestrune
{
/** The chunk in hand, as the chain's stages see it: where the block's input is and where in the
    block the chunk starts, and the dry input, as late as the processed path, that the input stage
    leaves for the power switch. */
template <typename Frame, typename SampleType>
struct ChainChunk
{
    using Sample = SampleType;

    const Sample* const* inputs;
    int start;
    Frame dry[chunkLength];
};

} // namespace Kestrune
