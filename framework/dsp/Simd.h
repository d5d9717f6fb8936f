#pragma once

#include <cstring>

#if ! (defined(__GNUC__) || defined(__clang__))
 #error "The DSP kernels use GCC/Clang vector extensions"
#endif

/** Every function that takes or returns a vector is inlined into its caller: the loops are
    compiled once per instruction set, and a call between builds would pass vectors in different
    registers. */
#define KESTRUNE_VECTOR_INLINE __attribute__ ((always_inline)) inline

namespace Kestrune::DSP
{
/** Four doubles side by side. Compiled for AVX this is one register, otherwise two SSE2 halves;
    arithmetic is element-wise and rounds exactly as scalar code does. */
using Double4 = double __attribute__ ((vector_size (32)));

KESTRUNE_VECTOR_INLINE Double4 load4 (const double* p) noexcept
{
    Double4 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

KESTRUNE_VECTOR_INLINE Double4 broadcast4 (double x) noexcept { return Double4 { x, x, x, x }; }

KESTRUNE_VECTOR_INLINE double sum4 (Double4 v) noexcept { return (v[0] + v[2]) + (v[1] + v[3]); }

/** Eight doubles side by side: one register in the AVX-512 build of the loops, which is the only
    one that uses it. */
using Double8 = double __attribute__ ((vector_size (64)));

KESTRUNE_VECTOR_INLINE Double8 load8 (const double* p) noexcept
{
    Double8 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

KESTRUNE_VECTOR_INLINE double sum8 (Double8 v) noexcept
{
    return ((v[0] + v[4]) + (v[2] + v[6])) + ((v[1] + v[5]) + (v[3] + v[7]));
}

} // namespace Kestrune::DSP
