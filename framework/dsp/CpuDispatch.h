#pragma once

/** Run-time choice between builds of a loop for the instruction sets of the processor at hand.
    A function marked KESTRUNE_TARGET_AVX2 or KESTRUNE_TARGET_AVX512 compiles everything inlined
    into it (every vector kernel is) for that set; the caller picks one with the checks below. */
#if defined(__GNUC__) && defined(__x86_64__)
#define KESTRUNE_X86_DISPATCH 1
#define KESTRUNE_TARGET_AVX2 __attribute__ ((target ("avx2,fma")))
#define KESTRUNE_TARGET_AVX512 __attribute__ ((target ("avx512f,avx512dq,avx512vl,avx2,fma")))
#else
#define KESTRUNE_X86_DISPATCH 0
#define KESTRUNE_TARGET_AVX2
#define KESTRUNE_TARGET_AVX512
#endif

namespace Kestrune::DSP
{
inline bool cpuHasAvx2Fma() noexcept
{
#if KESTRUNE_X86_DISPATCH
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}

inline bool cpuHasAvx512() noexcept
{
#if KESTRUNE_X86_DISPATCH
    return cpuHasAvx2Fma() && __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq")
           && __builtin_cpu_supports ("avx512vl");
#else
    return false;
#endif
}

} // namespace Kestrune::DSP
