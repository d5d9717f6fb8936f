/*
 * Measures how the processor's Quality modes differ in aliasing, latency and CPU cost. The
 * aliasing path runs through Probe. For each drive condition, the input level is either found by
 * bisecting on the THD of a 1 kHz sine or taken as given. A settled tone's spectrum is then
 * searched for the largest component that is neither near the fundamental nor near a harmonic. The
 * cost path drives the DSP engine directly, timing blocks of noise and reading its reported
 * latency. A Resolution whose level step exceeds 2 dB selects a shorter, coarser run of both.
 */
#include "tools/analyze/QualityMeasurements.h"

#include "product/Dsp/MorvaneDsp.h"
#include "tools/analyze/Probe.h"
#include "tools/analyze/SignalReaders.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

namespace Kestrune::Analyze
{
namespace
{
// The leading part of each run is discarded, and tail keeps only what follows, so measurements see
// settled output.
constexpr double toneSettleSeconds = 0.5;
constexpr double thdToneFrequency = 1000.0;
constexpr double thdWindowSeconds = 0.5;
constexpr double bandTop = 20000.0, bandBottom = 20.0;
constexpr size_t aliasFftSize = 1 << 16;
constexpr int aliasGuardBins = 12; // the seven-term window's main lobe (7 bins) and its skirts
constexpr int killingSpreePreset = 4;
constexpr double testTones[] = { 5000.0, 7000.0, 10000.0, 15000.0 };
constexpr double testRates[] = { 44100.0, 48000.0 };

// Each level gets a new probe, so no state from an earlier level carries over. THD is the
// root-sum-square of harmonics 2 through 20 (20 kHz over 1 kHz) divided by the fundamental, each
// read on the last 0.5 s.
double thdAt (double rate, int preset, const std::vector<Setting>& settings, double inputDb)
{
    Probe probe (rate, preset, settings);
    // Converts dBFS to a linear amplitude: -6 dB gives about 0.501.
    const double amplitude = std::pow (10.0, inputDb / 20.0);
    const auto out = probe.run (sine (thdToneFrequency, amplitude, toneSettleSeconds + thdWindowSeconds, rate));
    const auto window = tail (out, (size_t) std::llround (thdWindowSeconds * rate));
    const double fundamental = amplitudeAt (window, thdToneFrequency, rate);
    double sum = 0.0;
    for (int h = 2; h * thdToneFrequency <= bandTop; ++h)
        sum += std::pow (amplitudeAt (window, h * thdToneFrequency, rate), 2.0);
    return std::sqrt (sum) / fundamental;
}
} // namespace

const std::vector<DriveCondition>& driveConditions()
{
    // The THD conditions start from preset 0 and take their level from inputForThd. Killing Spree
    // has thd 0, so its -12 dB input is used as it stands.
    static const std::vector<DriveCondition> conditions {
        { "3 % THD", 0, 0.03 },
        { "10 % THD", 0, 0.10 },
        { "Killing Spree", killingSpreePreset, 0.0, -12.0 },
    };
    return conditions;
}

double inputForThd (double sampleRate, int preset, const std::vector<Setting>& settings, double thd)
{
    // THD rises with the level over the range searched: bisect on the level.
    double low = -60.0, high = 12.0;
    // 24 halvings of the 72 dB range leave an interval of about 4.3e-6 dB. Each step costs a full
    // one-second probe run.
    for (int i = 0; i < 24; ++i)
    {
        const double mid = 0.5 * (low + high);
        (thdAt (sampleRate, preset, settings, mid) < thd ? low : high) = mid;
    }
    return 0.5 * (low + high);
}

double worstAliasDbc (double sampleRate, int preset, const std::vector<Setting>& settings, double frequency, double inputDb)
{
    Probe probe (sampleRate, preset, settings);
    // The run is the settle time plus exactly one FFT frame, so tail gets a full frame: 65536
    // samples is about 1.37 s at 48 kHz, where a bin is about 0.73 Hz and the guard about 8.8 Hz.
    const double seconds = toneSettleSeconds + (double) aliasFftSize / sampleRate;
    const auto out = probe.run (sine (frequency, std::pow (10.0, inputDb / 20.0), seconds, sampleRate));
    const auto bins = amplitudesByBin (tail (out, aliasFftSize), aliasFftSize, SpectrumWindow::blackmanHarris7);
    const double binHz = sampleRate / (double) aliasFftSize;
    // Rounds to the nearest harmonic number, at least 1, and treats anything within the guard of
    // it as harmonic. For a 5 kHz tone, 9998 Hz rounds to h = 2 and is excluded. Any bin that
    // falls near a harmonic is excluded, whatever its source.
    const auto nearHarmonic = [&] (double hz) {
        const double h = std::max (1.0, std::round (hz / frequency));
        return std::abs (hz - h * frequency) <= aliasGuardBins * binHz;
    };
    double fundamental = 0.0, largest = 0.0;
    for (size_t bin = 0; bin < bins.size() && (double) bin * binHz <= bandTop; ++bin)
    {
        const double hz = (double) bin * binHz;
        // The fundamental is the peak within the guard, because the window spreads the tone over
        // several bins.
        if (std::abs (hz - frequency) <= aliasGuardBins * binHz)
            fundamental = std::max (fundamental, bins[bin]);
        else if (hz >= bandBottom && ! nearHarmonic (hz))
            largest = std::max (largest, bins[bin]);
    }
    // If no product is found, largest stays 0 and decibels returns -300.
    return decibels (largest / fundamental);
}

Figure aliasingByQuality (const Resolution& r)
{
    Figure figure;
    figure.name = "aliasing-by-quality";
    figure.title = "Aliasing of each Quality mode";
    figure.note = "Largest non-harmonic product up to 20 kHz, worst of 44.1 and 48 kHz; THD tuned on a 1 kHz sine";
    figure.xLabel = "Test frequency (Hz)";
    figure.xColumn = "test_frequency_hz";
    figure.xMin = 4000.0;
    figure.xMax = 16000.0;
    figure.yLabel = "Level re fundamental (dBc)";
    figure.yColumn = "largest_product_dbc";
    // A quick look: one rate, the lowest and the highest tone.
    const bool quick = r.levelStepDb > 2.0;
    const std::vector<double> rates =
        quick ? std::vector<double> { 48000.0 } : std::vector<double> (std::begin (testRates), std::end (testRates));
    const std::vector<double> tones =
        quick ? std::vector<double> { 5000.0, 15000.0 } : std::vector<double> (std::begin (testTones), std::end (testTones));
    // The normalised Quality values 0, 0.5 and 1 cross each drive condition, giving nine curves.
    for (const auto& [mode, value] : { std::pair { "Eco", 0.0f }, std::pair { "Standard", 0.5f }, std::pair { "High", 1.0f } })
        for (const auto& condition : driveConditions())
        {
            const std::vector<Setting> settings { { "Quality", value } };
            Curve curve { juce::String (mode) + ", " + condition.name, {}, {}, true };
            for (const double f : tones)
            {
                curve.x.push_back (f);
                // Seeded at -300, the floor that decibels can return, so the first rate's value
                // replaces it. Later rates keep the higher of the two.
                curve.y.push_back (-300.0);
            }
            for (const double rate : rates)
            {
                // The THD level is tuned again at each rate rather than shared between rates.
                const double input =
                    condition.thd > 0.0 ? inputForThd (rate, condition.preset, settings, condition.thd) : condition.inputDb;
                for (size_t i = 0; i < curve.x.size(); ++i)
                    curve.y[i] = std::max (curve.y[i], worstAliasDbc (rate, condition.preset, settings, curve.x[i], input));
            }
            figure.curves.push_back (curve);
        }
    figure.yMin = -160.0;
    figure.yMax = -20.0;
    return figure;
}

} // namespace Kestrune::Analyze

namespace Kestrune::Analyze
{
namespace
{
// The same index selects a normalised Quality value here and its name in qualityNames.
constexpr float qualityPositions[] = { 0.0f, 0.5f, 1.0f };
constexpr const char* qualityNames[] = { "Eco", "Standard", "High" };

/** Seconds of stereo audio a quality processes per second of this machine's time, the best of
    `runs`, at 48 kHz in blocks of 512. */
double realtimeFactor (float quality, int runs, double seconds)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    MorvaneDsp engine;
    engine.prepareToPlay (rate, block, 2, 2);
    engine.parameterChanged (MorvaneParameters::quality, quality);
    engine.reset();
    std::vector<float> left (block), right (block);
    // A fixed seed makes the noise sequence the same for every quality.
    std::minstd_rand random (7);
    // The noise is generated inside the timed loop, so its cost is part of every measurement.
    std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
    float* channels[] = { left.data(), right.data() };
    // Truncated to whole blocks: 2 s gives 187 blocks and 0.5 s gives 46.
    const int blocks = (int) (seconds * rate / block);
    double best = 0.0;
    for (int run = 0; run < runs; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < block; ++i)
            {
                left[(size_t) i] = noise (random);
                right[(size_t) i] = noise (random);
            }
            engine.processFloat (block, channels, channels);
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // Seconds of audio divided by seconds of wall time; the fastest run is kept.
        best = std::max (best, (double) blocks * block / rate / took.count());
    }
    return best;
}

int latencyAt (float quality, double rate)
{
    MorvaneDsp engine;
    engine.prepareToPlay (rate, 512, 2, 2);
    engine.parameterChanged (MorvaneParameters::quality, quality);
    // The latency is read right after prepare and the quality change, without processing any
    // audio.
    return static_cast<const BaseDsp&> (engine).latency();
}
} // namespace

juce::String qualityTableHtml (const Resolution& r)
{
    const bool quick = r.levelStepDb > 2.0;
    const int runs = quick ? 2 : 7;
    const double seconds = quick ? 0.5 : 2.0;
    // Interleaved runs, so that a machine that slows down or speeds up meanwhile treats each
    // quality alike; the best of each.
    double speed[3] = {};
    for (int round = 0; round < runs; ++round)
        for (int q = 0; q < 3; ++q)
            speed[q] = std::max (speed[q], realtimeFactor (qualityPositions[q], 1, seconds));
    const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };
    juce::String html = "<table class=\"quality\">\n<tr><th>Quality</th>";
    for (const double rate : rates)
        html << "<th>Latency at " << juce::String (rate / 1000.0, 1) << " kHz</th>";
    html << "<th>CPU, stereo 48 kHz</th><th>Relative to Standard</th></tr>\n";
    for (int q = 0; q < 3; ++q)
    {
        html << "<tr><td>" << qualityNames[q] << "</td>";
        for (const double rate : rates)
        {
            const int samples = latencyAt (qualityPositions[q], rate);
            // For example, 64 samples at 48 kHz prints 1.33 ms.
            html << "<td>" << samples << " samples (" << juce::String (1000.0 * samples / rate, 2) << " ms)</td>";
        }
        // The relative column is Standard's speed divided by this mode's speed, so Standard reads
        // 1.00 and a mode half as fast reads 2.00.
        html << "<td>" << juce::roundToInt (speed[q]) << " &times; real time</td><td>" << juce::String (speed[1] / speed[q], 2)
             << " &times; the CPU</td></tr>\n";
    }
    return html << "</table>\n";
}

} // namespace Kestrune::Analyze
