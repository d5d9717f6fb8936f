/*
 * Provides the spectral readers the measurements rely on: a single-frequency correlation weighted
 * by a Hann window, a windowed radix-2 FFT giving the amplitude in each bin, and helpers for
 * slicing, RMS and decibels. Both spectral readers divide by the sum of the window weights and
 * double the result, so a sine of amplitude A reads A at its frequency whichever window is used.
 */
#include "tools/analyze/SignalReaders.h"

#include "framework/dsp/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace Kestrune::Analyze
{
namespace
{
using DSP::pi;

// An in-place iterative radix-2 transform. The size must be a power of two, which amplitudesByBin
// ensures. A bit-reversal permutation comes first, then butterflies of doubling length.
void fft (std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const auto step = std::polar (1.0, -2.0 * pi / (double) length);
        for (size_t start = 0; start < n; start += length)
        {
            std::complex<double> w (1.0);
            for (size_t k = 0; k < length / 2; ++k, w *= step)
            {
                const auto u = a[start + k];
                const auto v = a[start + k + length / 2] * w;
                a[start + k] = u + v;
                a[start + k + length / 2] = u - v;
            }
        }
    }
}
} // namespace

double amplitudeAt (const std::vector<double>& x, double frequency, double sampleRate)
{
    const size_t n = x.size();
    std::complex<double> sum;
    double weight = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        // The half-sample offset makes the window symmetric, with no sample weighted exactly zero.
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * ((double) i + 0.5) / (double) n);
        sum += w * x[i] * std::polar (1.0, -2.0 * pi * frequency * (double) i / sampleRate);
        weight += w;
    }
    // The factor 2 restores the half of the energy that sits in the negative-frequency image.
    return 2.0 * std::abs (sum) / weight;
}

std::vector<double> tail (const std::vector<double>& x, size_t count)
{
    // Input shorter than count is returned whole.
    return { x.end() - (long) std::min (count, x.size()), x.end() };
}

double rms (const std::vector<double>& x)
{
    double sum = 0.0;
    for (const double v : x)
        sum += v * v;
    return x.empty() ? 0.0 : std::sqrt (sum / (double) x.size());
}

namespace
{
// Cosine-sum coefficients, alternating in sign: a0 - a1 cos t + a2 cos 2t - ...
constexpr double blackmanHarris4[] = { 0.35875, 0.48829, 0.14128, 0.01168 };
constexpr double blackmanHarris7[] = { 0.27105140069342, 0.43329793923448, 0.21812299954311, 0.06592544638803,
                                       0.01081174209837, 0.00077658482522, 0.00001388721735 };

template <size_t terms>
double cosineSum (const double (&a)[terms], double t)
{
    double w = 0.0;
    for (size_t k = 0; k < terms; ++k)
        w += (k % 2 == 0 ? a[k] : -a[k]) * std::cos ((double) k * t);
    return w;
}
} // namespace

std::vector<double> amplitudesByBin (const std::vector<double>& x, size_t size, SpectrumWindow window)
{
    size_t n = 1;
    // The largest power of two that is not above size or x.size(): size 65536 with 50000 samples
    // gives 32768.
    while (n * 2 <= size && n * 2 <= x.size())
        n *= 2;
    std::vector<std::complex<double>> a (n);
    double weight = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        // Dividing by n rather than n - 1 gives the periodic form of the window.
        const double t = 2.0 * pi * (double) i / (double) n;
        const bool deep = window == SpectrumWindow::blackmanHarris7;
        const double w = deep ? cosineSum (blackmanHarris7, t) : cosineSum (blackmanHarris4, t);
        a[i] = w * x[i];
        weight += w;
    }
    fft (a);
    // Only the bins below Nyquist are kept.
    std::vector<double> amplitude (n / 2);
    for (size_t k = 0; k < n / 2; ++k)
        amplitude[k] = 2.0 * std::abs (a[k]) / weight;
    return amplitude;
}

double decibels (double ratio)
{
    // Ratios at or below 1e-15 (about -300 dB), zero included, are clamped to -300.
    return ratio > 1e-15 ? 20.0 * std::log10 (ratio) : -300.0;
}

} // namespace Kestrune::Analyze
