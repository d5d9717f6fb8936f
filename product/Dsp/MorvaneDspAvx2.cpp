// The chain compiled for AVX2 and FMA, chosen at run time on processors that have it.
#include "product/Dsp/MorvaneDsp.h"
#include "product/Dsp/MorvaneDspChain.h"

#include "framework/dsp/CpuDispatch.h"

namespace Kestrune
{
#if KESTRUNE_X86_DISPATCH
template <typename Sample>
KESTRUNE_TARGET_AVX2 void MorvaneDsp::processVectorised (int numSamples, const Sample* const* inputs,
                                                         Sample* const* outputs) noexcept
{
    processAtFactor<false> (numSamples, inputs, outputs);
}

template void MorvaneDsp::processVectorised<float> (int, const float* const*, float* const*) noexcept;
template void MorvaneDsp::processVectorised<double> (int, const double* const*, double* const*) noexcept;
#endif
} // namespace Kestrune
