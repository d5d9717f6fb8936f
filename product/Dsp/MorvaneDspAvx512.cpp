// The chain compiled for AVX-512 (the decimator in eight lanes), chosen at run time on processors that have it.
#include "product/Dsp/MorvaneDsp.h"
#include "product/Dsp/MorvaneDspChain.h"

#include "framework/dsp/CpuDispatch.h"

namespace Kestrune
{
#if KESTRUNE_X86_DISPATCH
template <typename Sample>
KESTRUNE_TARGET_AVX512 void MorvaneDsp::processWide (int numSamples, const Sample* const* inputs, Sample* const* outputs) noexcept
{
    processAtFactor<true> (numSamples, inputs, outputs);
}

template void MorvaneDsp::processWide<float> (int, const float* const*, float* const*) noexcept;
template void MorvaneDsp::processWide<double> (int, const double* const*, double* const*) noexcept;
#endif
} // namespace Kestrune
