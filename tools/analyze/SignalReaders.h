#pragma once

#include <complex>
#include <vector>

namespace Kestrune::Analyze
{
/** The amplitude of the component at `frequency` in `x`, weighted by a Hann window so that a
    window of a few cycles that does not end on a cycle boundary still reads true. */
double amplitudeAt (const std::vector<double>& x, double frequency, double sampleRate);

/** The last `count` samples of x (all of them when it is shorter): what is measured once a run has
    settled. */
std::vector<double> tail (const std::vector<double>& x, size_t count);

/** Root mean square of `x`. */
double rms (const std::vector<double>& x);

/** The windows amplitudesByBin offers: the four-term Blackman-Harris (side lobes at -92 dB, a main
    lobe 4 bins either side) and the seven-term (-180 dB, 7 bins), for components 100 dB and
    more below a tone. */
enum class SpectrumWindow
{
    blackmanHarris4,
    blackmanHarris7
};

/** The amplitude in each frequency bin of the first power-of-two samples of `x` (at most `size`),
    windowed and scaled so that a sine of amplitude A reads A at its bin. Bin k is at
    k * sampleRate / size. */
std::vector<double> amplitudesByBin (const std::vector<double>& x, size_t size,
                                     SpectrumWindow window = SpectrumWindow::blackmanHarris4);

/** Decibels of an amplitude ratio; -300 for silence. */
double decibels (double ratio);

} // namespace Kestrune::Analyze
