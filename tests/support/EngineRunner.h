#pragma once

#include "product/Dsp/MorvaneDsp.h"

#include <iterator>
#include <vector>

namespace Kestrune::Testing
{
/** Runs per-channel signals through an engine in blocks, in place as the processor does. */
template <typename Sample = double>
std::vector<std::vector<double>> runEngine (MorvaneDsp& engine, const std::vector<std::vector<double>>& input, int block = 64)
{
    const size_t channels = input.size();
    const int length = (int) input[0].size();
    std::vector<std::vector<Sample>> buffer (channels, std::vector<Sample> ((size_t) length));
    for (size_t c = 0; c < channels; ++c)
        for (int n = 0; n < length; ++n)
            buffer[c][(size_t) n] = (Sample) input[c][(size_t) n];

    std::vector<Sample*> pointers (channels);
    for (int start = 0; start < length; start += block)
    {
        for (size_t c = 0; c < channels; ++c)
            pointers[c] = buffer[c].data() + start;
        const int count = std::min (block, length - start);
        if constexpr (std::is_same_v<Sample, float>)
            engine.processFloat (count, pointers.data(), pointers.data());
        else
            engine.processDouble (count, pointers.data(), pointers.data());
    }

    std::vector<std::vector<double>> output (channels, std::vector<double> ((size_t) length));
    for (size_t c = 0; c < channels; ++c)
        for (int n = 0; n < length; ++n)
            output[c][(size_t) n] = (double) buffer[c][(size_t) n];
    return output;
}

/** Applies a value and lets it take effect at once: a reset brings the glides to their targets
    (and clears the audio state). */
inline void setImmediately (MorvaneDsp& engine, int index, float value)
{
    engine.parameterChanged (index, value);
    engine.reset();
}

} // namespace Kestrune::Testing
