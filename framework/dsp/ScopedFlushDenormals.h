#pragma once

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#define KESTRUNE_HAS_MXCSR 1
#else
#define KESTRUNE_HAS_MXCSR 0
#endif

namespace Kestrune::DSP
{
/** Flushes denormal results and inputs to zero for the lifetime of the object, so that decaying
    filter and flux tails do not slow the audio thread down. No normal number changes. */
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals() noexcept
    {
#if KESTRUNE_HAS_MXCSR
        saved = _mm_getcsr();
        _mm_setcsr (saved | flushToZero | denormalsAreZero);
#endif
    }

    ~ScopedFlushDenormals() noexcept
    {
#if KESTRUNE_HAS_MXCSR
        _mm_setcsr (saved);
#endif
    }

    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;

private:
#if KESTRUNE_HAS_MXCSR
    static constexpr unsigned int flushToZero = 0x8000;
    static constexpr unsigned int denormalsAreZero = 0x0040;
    unsigned int saved = 0;
#endif
};

} // namespace Kestrune::DSP
