#pragma once

#include <cstring>

#if ! (defined(__GNUC__) || defined(__clang__))
#error "The DSP kernels use GCC/Clang vector extensions"
#endif

/** Every function that takes or returns a vector is inlined into its caller: the loops are
    compiled once per instruction set, and a call between builds would pass vectors in different
    registers. */
#define KESTRUNE_VECTOR_INLINE __attribute__ ((always_inline)) inline
/** The same for a lambda, written after its parameter list. */
#define KESTRUNE_VECTOR_INLINE_LAMBDA __attribute__ ((always_inline))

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

KESTRUNE_VECTOR_INLINE Double4 broadcast4 (double x) noexcept
{
    return Double4 { x, x, x, x };
}

KESTRUNE_VECTOR_INLINE double sum4 (Double4 v) noexcept
{
    return (v[0] + v[2]) + (v[1] + v[3]);
}

/** Two doubles side by side: the two channels of a stereo signal in one register, so that the
    recursive filters of both run in one instruction each. */
using Double2 = double __attribute__ ((vector_size (16)));

/** How many channels a frame holds side by side: a double one, DSP::Double2 two. */
template <typename Frame>
inline constexpr int lanesOf = (int) (sizeof (Frame) / sizeof (double));

/** Lane j of a frame of channels side by side; a single double is its own lane 0. */
template <typename Frame>
KESTRUNE_VECTOR_INLINE double lane (Frame v, int j) noexcept
{
    if constexpr (sizeof (Frame) == sizeof (double))
        return v;
    else
        return v[j];
}

template <typename Frame>
KESTRUNE_VECTOR_INLINE void setLane (Frame& v, int j, double x) noexcept
{
    if constexpr (sizeof (Frame) == sizeof (double))
        v = x;
    else
        v[j] = x;
}

/** The frame whose lanes are values[0], values[1], ... */
template <typename Frame>
KESTRUNE_VECTOR_INLINE Frame loadFrame (const double* values) noexcept
{
    Frame v;
    std::memcpy (&v, values, sizeof v);
    return v;
}

template <typename Frame>
KESTRUNE_VECTOR_INLINE void storeFrame (double* values, Frame v) noexcept
{
    std::memcpy (values, &v, sizeof v);
}

/** a > b ? a : b, lane by lane: b wherever either is NaN. One max instruction on x86, where
    the compiler would otherwise compare and blend. */
template <typename Frame>
KESTRUNE_VECTOR_INLINE Frame greaterOf (Frame a, Frame b) noexcept
{
#if defined(__SSE2__)
    if constexpr (sizeof (Frame) == 16)
        return __builtin_ia32_maxpd (a, b);
#endif
    return a > b ? a : b;
}

/** a < b ? a : b, lane by lane: b wherever either is NaN. */
template <typename Frame>
KESTRUNE_VECTOR_INLINE Frame lesserOf (Frame a, Frame b) noexcept
{
#if defined(__SSE2__)
    if constexpr (sizeof (Frame) == 16)
        return __builtin_ia32_minpd (a, b);
#endif
    return a < b ? a : b;
}

/** Eight doubles side by side: one register in the AVX-512 build of the loops, which is the only
    one that uses it (the half-band cascade works in Double4 elsewhere, where eight would spill). */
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
