// The run-time choice of loop builds asks the compiler's runtime what the processor can do; on
// every system this is built for (Windows too, where that runtime is linked into each binary)
// the answer must be the processor's own, read here from CPUID and the enabled register state.
#include "framework/dsp/CpuDispatch.h"

#include <gtest/gtest.h>

#if KESTRUNE_X86_DISPATCH
#include <cpuid.h>

namespace
{
struct ProcessorReport
{
    bool avx2Fma = false, avx512 = false;
};

ProcessorReport askTheProcessor()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    ProcessorReport report;
    if (! __get_cpuid (1, &a, &b, &c, &d) || (c & bit_OSXSAVE) == 0)
        return report;
    const bool fma = (c & bit_FMA) != 0, avx = (c & bit_AVX) != 0;
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    const bool vectorStateEnabled = (low & 0x6) == 0x6; // SSE and AVX registers saved by the system
    const bool wideStateEnabled = (low & 0xe0) == 0xe0; // and the AVX-512 ones
    if (! __get_cpuid_count (7, 0, &a, &b, &c, &d))
        return report;
    report.avx2Fma = avx && fma && vectorStateEnabled && (b & bit_AVX2) != 0;
    report.avx512 =
        report.avx2Fma && wideStateEnabled && (b & bit_AVX512F) != 0 && (b & bit_AVX512DQ) != 0 && (b & bit_AVX512VL) != 0;
    return report;
}
} // namespace

TEST (CpuDispatch, ChoosesTheBuildsTheProcessorReallyRuns)
{
    const auto report = askTheProcessor();
    EXPECT_EQ (Kestrune::DSP::cpuHasAvx2Fma(), report.avx2Fma);
    EXPECT_EQ (Kestrune::DSP::cpuHasAvx512(), report.avx512);
}
#endif
