#pragma once

#include "framework/dsp/Simd.h"

namespace Kestrune::DSP
{
/** Runs sample-by-sample stages over a chunk of frames in one loop.

    Each stage gives a kernel: an object that takes its stage's state into locals when it is
    made, hands it back when it goes out of scope, and in between takes a frame and the frame's
    index in the chunk and gives the frame on. The kernels run in order on every sample. One
    loop for neighbouring stages, instead of one loop each, lets their recursions (each waiting
    on its own previous sample) run side by side. */
template <typename Frame, typename... Kernels>
KESTRUNE_VECTOR_INLINE void runFused (Frame* x, int length, Kernels&&... kernels) noexcept
{
    for (int i = 0; i < length; ++i)
    {
        Frame v = x[i];
        ((v = kernels (v, i)), ...);
        x[i] = v;
    }
}

} // namespace Kestrune::DSP
