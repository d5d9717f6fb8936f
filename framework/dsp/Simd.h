#pragma once

#include <cstring>

#if ! (defined(__GNUC__) || defined(__clang__))
 #error "The DSP kernels use GCC/Clang vector extensions"
#endif

namespace Kestrune::DSP
{
/** Four doubles side by side. Compiled for AVX this is one register, otherwise two SSE2 halves;
    arithmetic is element-wise and rounds exactly as scalar code does. */
using Double4 = double __attribute__ ((vector_size (32)));

inline Double4 load4 (const double* p) noexcept
{
    Double4 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline Double4 broadcast4 (double x) noexcept { return Double4 { x, x, x, x }; }

inline double sum4 (Double4 v) noexcept { return (v[0] + v[2]) + (v[1] + v[3]); }

/** Eight doubles side by side: one register in the AVX-512 build of the loops, which is the only
    one that uses it. */
using Double8 = double __attribute__ ((vector_size (64)));

__attribute__ ((always_inline)) inline Double8 load8 (const double* p) noexcept
{
    Double8 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

__attribute__ ((always_inline)) inline double sum8 (Double8 v) noexcept
{
    return ((v[0] + v[4]) + (v[2] + v[6])) + ((v[1] + v[5]) + (v[3] + v[7]));
}

} // namespace Kestrune::DSP
