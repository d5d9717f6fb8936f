#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace Kestrune::Testing
{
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

/** Pink noise (Paul Kellet's refined filter) scaled to the given RMS level. */
inline std::vector<double> pinkNoise (int length, double rmsDb, uint32_t seed)
{
    const auto white = noise (1.0, length, seed);
    std::vector<double> pink ((size_t) length);
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0, sum = 0;
    for (size_t n = 0; n < pink.size(); ++n)
    {
        const double w = white[n];
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        pink[n] = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362;
        b6 = w * 0.115926;
        sum += pink[n] * pink[n];
    }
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
