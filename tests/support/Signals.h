#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace Kestrune::Testing
{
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
    x[(size_t) at] = height;
    return x;
}

/** Deterministic white noise in -amplitude..amplitude. */
inline std::vector<double> noise (double amplitude, int length, uint32_t seed = 12345)
{
    std::vector<double> x ((size_t) length);
    for (auto& v : x)
    {
        seed = seed * 1664525u + 1013904223u;
        v = amplitude * ((seed >> 8) / 8388608.0 - 1.0);
    }
    return x;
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
