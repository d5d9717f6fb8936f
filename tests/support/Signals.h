/*
 * Builds deterministic test signals (sines, impulses, white and pink noise) as double vectors and
 * measures them: the amplitude at one frequency and the index of the largest magnitude. Every
 * function works on plain vectors, so a test can feed its results straight into a processor run
 * and read the output back.
 */
#pragma once

#include "tools/common/PinkFilter.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace Kestrune::Testing
{
// A NaN and an infinity for tests that feed non-finite input.
inline constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
inline constexpr double infinite = std::numeric_limits<double>::infinity();

inline std::vector<double> sine (double frequency, double amplitude, double sampleRate, int length, double phase = 0.0)
{
    std::vector<double> x ((size_t) length);
    for (int n = 0; n < length; ++n)
        x[(size_t) n] = amplitude * std::sin (2.0 * M_PI * frequency * n / sampleRate + phase);
    return x;
}

inline std::vector<double> impulse (int length, int at = 0, double height = 1.0)
{
    std::vector<double> x ((size_t) length, 0.0);
    // at must lie in 0..length-1.
    x[(size_t) at] = height;
    return x;
}

/** The amplitude of the component at `frequency` in x[from..], Hann-windowed so that a window
    that does not end on a cycle boundary still reads true. */
inline double amplitudeAt (const std::vector<double>& x, size_t from, double frequency, double sampleRate)
{
    double re = 0.0, im = 0.0, weight = 0.0;
    const size_t n = x.size() - from;
    for (size_t i = 0; i < n; ++i)
    {
        // The half-sample offset makes the window symmetric about the middle of the n samples and
        // nonzero at both ends.
        const double w = 0.5 - 0.5 * std::cos (2.0 * M_PI * ((double) i + 0.5) / (double) n);
        const double phase = 2.0 * M_PI * frequency * (double) i / sampleRate;
        re += w * x[from + i] * std::cos (phase);
        im -= w * x[from + i] * std::sin (phase);
        weight += w;
    }
    // Dividing by the window's sum and doubling turns the correlation into peak amplitude: a sine
    // of amplitude 0.5 at exactly this frequency correlates to about 0.25 times the weight sum,
    // which reads back as 0.5.
    return 2.0 * std::hypot (re, im) / weight;
}

/** Deterministic white noise in -amplitude..amplitude. */
inline std::vector<double> noise (double amplitude, int length, uint32_t seed = 12345)
{
    std::vector<double> x ((size_t) length);
    for (auto& v : x)
    {
        // A 32-bit linear congruential step that wraps modulo 2^32; the seed is stepped before the
        // first sample, so each seed gives one fixed sequence.
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits, 0..16777215, divided by 2^23 span 0 to just under 2, and subtracting 1
        // maps them to -1 up to just under 1; a shifted value of 8388608 gives 0.
        v = amplitude * ((seed >> 8) / 8388608.0 - 1.0);
    }
    return x;
}

/** Pink noise (Paul Kellet's refined filter) scaled to the given RMS level. */
inline std::vector<double> pinkNoise (int length, double rmsDb, uint32_t seed)
{
    const auto white = noise (1.0, length, seed);
    std::vector<double> pink ((size_t) length);
    Tools::PinkFilter filter;
    double sum = 0;
    for (size_t n = 0; n < pink.size(); ++n)
    {
        pink[n] = filter (white[n]);
        sum += pink[n] * pink[n];
    }
    // Scales the measured RMS to the target level: an rmsDb of -20 makes the RMS 0.1.
    const double scale = std::pow (10.0, rmsDb / 20.0) / std::sqrt (sum / (double) length);
    for (auto& v : pink)
        v *= scale;
    return pink;
}

inline size_t indexOfPeak (const std::vector<double>& x)
{
    size_t best = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (std::abs (x[i]) > std::abs (x[best]))
            best = i;
    return best;
}

} // namespace Kestrune::Testing
