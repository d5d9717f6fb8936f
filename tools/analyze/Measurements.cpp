/*
 * Measures each of the manual's figures by running Probes of the processor on test signals and
 * reading levels from the output. The frequency figures go through response, which first settles a
 * probe on a quiet sine and then steps it along a log grid of tones, measuring only the end of
 * each tone. The level figures step the input level or GAIN instead, and the Auto Level ones
 * measure loudness with pink noise. Each figure is built by makeFigure, filled with curves, and
 * given its y range by fitY or by hand. allFigures pairs file names with these functions.
 */
#include "tools/analyze/Measurements.h"

#include "product/Dsp/LoudnessTable.h"
#include "product/Processor/MorvaneParameters.h"

#include "tools/analyze/LevelTable.h"
#include "tools/analyze/Probe.h"
#include "tools/analyze/QualityMeasurements.h"
#include "tools/analyze/SignalReaders.h"

#include <algorithm>
#include <cmath>

namespace Kestrune::Analyze
{
namespace
{
// Far below where the waveshaper bends at any gain: the response of the filters and gains alone.
constexpr double lowLevel = 1e-6; // -120 dBFS
// The parameters settle to 1e-5 within about 350 ms of a change.
constexpr double settleSeconds = 0.5;
// After a new test frequency, the filters' own transients die out within this.
constexpr double retuneSeconds = 0.15;
// These bounds set the response grid and the x range of every frequency figure.
constexpr double lowestFrequency = 20.0, highestFrequency = 20000.0;
constexpr double toneFrequency = 1000.0;
constexpr double harmonicsLevelDb = -6.0; // the 1 kHz sine of the harmonics figure: where CRANK bends it
constexpr double aliasingLevelDb = -6.0;  // the high sines at full drive: deep in saturation
constexpr int harmonicsShown = 9;         // the fundamental and the next eight

// The labels pair with crankValues by index. The multiplier is 1 + 4·value, so 0, 0.25, 0.5 and 1
// become x1, x2, x3 and x5.
const char* const crankLabels[] = { "CRANK x1", "CRANK x2", "CRANK x3", "CRANK x5" };
const float crankValues[] = { 0.0f, 0.25f, 0.5f, 1.0f };

// Converts decibels to amplitude. For example, -6 dB gives about 0.501.
double fromDb (double db)
{
    return std::pow (10.0, db / 20.0);
}

std::vector<double> lastSeconds (const std::vector<double>& x, double seconds, double rate)
{
    // The number of samples is rounded. For example, 0.1 s at 48 kHz is the last 4800 samples.
    return tail (x, (size_t) std::llround (seconds * rate));
}

std::vector<double> responseFrequencies (const Resolution& r)
{
    std::vector<double> f;
    // The step count is rounded, so the top point can pass 20 kHz. At 12 points an octave,
    // log2(1000)·12 ≈ 119.6 rounds to 120 steps, giving 121 points, the last at 20·2^10 = 20480
    // Hz.
    const int steps = (int) std::round (std::log2 (highestFrequency / lowestFrequency) * r.pointsPerOctave);
    for (int i = 0; i <= steps; ++i)
        f.push_back (lowestFrequency * std::pow (2.0, (double) i / r.pointsPerOctave));
    return f;
}

/** The gain (dB) at each frequency, measured with a low-level sine. */
Curve response (Probe& probe, const juce::String& label, const Resolution& r)
{
    Curve curve { label, {}, {} };
    const double rate = probe.sampleRate();
    // This first run only lets the parameters settle at the first frequency. Its output is
    // dropped.
    probe.run (sine (lowestFrequency, lowLevel, settleSeconds, rate));
    for (const double f : responseFrequencies (r))
    {
        // The window is at least 0.1 s and at least six cycles long. For example, 20 Hz gets 0.3
        // s, and anything above 60 Hz gets 0.1 s.
        const double window = std::max (0.1, 6.0 / f);
        // Each tone runs for the retune time plus the window, but only the window is measured, so
        // the start-up transients stay out of the reading.
        const auto out = probe.run (sine (f, lowLevel, retuneSeconds + window, rate));
        const auto measured = lastSeconds (out, window, rate);
        curve.x.push_back (f);
        // The gain is the amplitude at f relative to the input amplitude, in dB.
        curve.y.push_back (decibels (amplitudeAt (measured, f, rate) / lowLevel));
    }
    return curve;
}

double levelAt (const Curve& curve, double frequency)
{
    // The point nearest the frequency (on the log grid).
    size_t best = 0;
    // Distance is the absolute log ratio, and on ties the earlier point wins. The curve must not
    // be empty.
    for (size_t i = 0; i < curve.x.size(); ++i)
        if (std::abs (std::log (curve.x[i] / frequency)) < std::abs (std::log (curve.x[best] / frequency)))
            best = i;
    return curve.y[best];
}

void shift (Curve& curve, double db)
{
    for (auto& y : curve.y)
        y += db;
}

/** The y range: whole multiples of `step` around every point, at least `span` wide. */
void fitY (Figure& figure, double step, double span)
{
    // Scans every point of every curve.
    double lo = 1e300, hi = -1e300;
    for (const auto& c : figure.curves)
        for (const double y : c.y)
        {
            lo = std::min (lo, y);
            hi = std::max (hi, y);
        }
    // The range is snapped outward to multiples of step, and any widening is added only at the
    // top. For example, points from -2 to 3 with step 10 and span 40 give -10..10, and yMax is
    // then raised to 30.
    figure.yMin = std::floor (lo / step) * step;
    figure.yMax = std::ceil (hi / step) * step;
    if (figure.yMax - figure.yMin < span)
        figure.yMax = figure.yMin + span;
}

/** A figure's horizontal axis: label, CSV column, range, scale. */
struct XAxis
{
    const char* label;
    const char* column;
    double min, max;
    bool log;
};

// The y range is left for the caller to set.
Figure makeFigure (const juce::String& name, const juce::String& title, const juce::String& note, XAxis x,
                   const juce::String& yLabel, const juce::String& yColumn)
{
    Figure f;
    f.name = name;
    f.title = title;
    f.note = note;
    f.xLabel = x.label;
    f.xColumn = x.column;
    f.xMin = x.min;
    f.xMax = x.max;
    f.logX = x.log;
    f.yLabel = yLabel;
    f.yColumn = yColumn;
    return f;
}

const XAxis audioBand { "Frequency (Hz)", "frequency_hz", lowestFrequency, highestFrequency, true };

Figure frequencyFigure (const juce::String& name, const juce::String& title, const juce::String& note, const juce::String& yLabel)
{
    return makeFigure (name, title, note, audioBand, yLabel, "level_db");
}

juce::String valueText (BaseProcessor& p, const char* id, float v)
{
    // Returns the text the plug-in's parameter shows for the normalised value v, such as a
    // frequency for HP Freq.
    return p.parameterState.getParameter (id)->getText (v, 32);
}
} // namespace

Figure presetResponses (const Resolution& r)
{
    auto figure = frequencyFigure (
        "preset-responses", "Magnitude response of the factory presets",
        "Sine sweep at -120 dBFS (below any saturation), " + juce::String (r.sampleRate / 1000.0, 1) + " kHz", "Gain (dB)");
    // A probe built with -1 is used only to read the preset count and names. Every preset then
    // gets a probe of its own.
    Probe names (r.sampleRate, -1, {});
    for (int p = 0; p < names.processor().presetCount(); ++p)
    {
        Probe probe (r.sampleRate, p, {});
        figure.curves.push_back (response (probe, names.processor().preset (p).name, r));
    }
    // Uses 10 dB gridlines and at least 40 dB of range.
    fitY (figure, 10.0, 40.0);
    return figure;
}

Figure highPassFamily (const Resolution& r)
{
    auto figure = frequencyFigure ("high-pass", "HP FREQ: the high-pass at each marked corner",
                                   "Default preset, HP switch on; 0 dB is the level at 1 kHz with HP off", "Level re 1 kHz (dB)");
    // The reference is measured with the high-pass off. Its 1 kHz level becomes 0 dB for every
    // curve, the reference included.
    Probe off (r.sampleRate, 0, { { "High pass", 0.0f } });
    auto reference = response (off, "HP off", r);
    const double zero = levelAt (reference, toneFrequency);
    for (const float v : { 0.25f, 0.5f, 0.75f, 1.0f })
    {
        Probe probe (r.sampleRate, 0, { { "High pass", 1.0f }, { "HP Freq", v } });
        auto curve = response (probe, "HP " + valueText (probe.processor(), "HP Freq", v), r);
        shift (curve, -zero);
        figure.curves.push_back (curve);
    }
    shift (reference, -zero);
    // Putting the reference first gives it the first colour and the first legend slot.
    figure.curves.insert (figure.curves.begin(), reference);
    figure.yMin = -40.0;
    figure.yMax = 10.0;
    return figure;
}

Figure shelfFamily (const Resolution& r)
{
    auto figure = frequencyFigure ("hf-shelf", "SHELF: the HF shelf from cut to boost",
                                   "Default preset; 0 dB is the level at 1 kHz with the shelf at 0", "Level re 1 kHz (dB)");
    // With the shelf at 0.5, the response is measured only for its level at 1 kHz. That curve is
    // not drawn.
    Probe flat (r.sampleRate, 0, { { "HF Gain", 0.5f } });
    const double zero = levelAt (response (flat, "", r), toneFrequency);
    // Seven settings are measured, 0, 1/6 and so on up to 1, each shifted by the same 1 kHz
    // reference.
    for (int step = 0; step <= 6; ++step)
    {
        const float v = (float) step / 6.0f;
        Probe probe (r.sampleRate, 0, { { "HF Gain", v } });
        auto curve = response (probe, "SHELF " + valueText (probe.processor(), "HF Gain", v), r);
        shift (curve, -zero);
        figure.curves.push_back (curve);
    }
    fitY (figure, 5.0, 20.0);
    return figure;
}

Figure crankHarmonics (const Resolution& r)
{
    auto figure = makeFigure (
        "harmonics", "Harmonics of a 1 kHz sine at each CRANK setting",
        "Default preset, input " + juce::String ((int) harmonicsLevelDb) + " dBFS; THD over the harmonics up to 20 kHz",
        { "Frequency (Hz)", "frequency_hz", 800.0, 12000.0, true }, "Level re fundamental (dB)", "level_dbc");
    for (size_t k = 0; k < std::size (crankValues); ++k)
    {
        Probe probe (r.sampleRate, 0, { { "Pre Drive", crankValues[k] } });
        // The tone lasts half a second beyond settling, and the window takes exactly that part.
        const auto out = probe.run (sine (toneFrequency, fromDb (harmonicsLevelDb), settleSeconds + 0.5, r.sampleRate));
        const auto window = lastSeconds (out, 0.5, r.sampleRate);
        const double fundamental = amplitudeAt (window, toneFrequency, r.sampleRate);
        // Each harmonic is drawn as a marker, since the points are far apart.
        Curve curve { {}, {}, {}, true };
        double distortion = 0.0;
        juce::String firstHarmonics;
        // Only harmonics below both 20 kHz and Nyquist are used. At 48 kHz that is h = 1 to 19.
        // THD sums the squares of h ≥ 2, while the plot shows only the first nine.
        for (int h = 1; h * toneFrequency < std::min (highestFrequency, r.sampleRate / 2); ++h)
        {
            const double a = amplitudeAt (window, h * toneFrequency, r.sampleRate);
            if (h > 1)
                distortion += a * a;
            if (h <= harmonicsShown)
            {
                curve.x.push_back (h * toneFrequency);
                curve.y.push_back (decibels (a / fundamental));
            }
            // H2 and H3 are written into the legend label in dB relative to the fundamental.
            if (h >= 2 && h <= 3)
                firstHarmonics << ", H" << h << " " << juce::String (decibels (a / fundamental), 1) << " dB";
        }
        // THD is 100·sqrt(Σa²)/fundamental. For example, harmonics totalling 0.01 of the
        // fundamental read 1.00 %.
        curve.label = juce::String (crankLabels[k]) + ": THD " + juce::String (100.0 * std::sqrt (distortion) / fundamental, 2)
                      + " %" + firstHarmonics;
        figure.curves.push_back (curve);
    }
    fitY (figure, 20.0, 60.0);
    // yMax is kept at 10 dB or more so the fundamental's 0 dB is never at the top edge. The floor
    // is held at -160 dB.
    figure.yMax = std::max (figure.yMax, 10.0);
    figure.yMin = std::max (figure.yMin, -160.0);
    return figure;
}

Figure transferCurves (const Resolution& r)
{
    auto figure = makeFigure ("transfer", "Static transfer: output level over input level",
                              "Default preset, 1 kHz sine; output as the level of a sine of the same RMS",
                              { "Input level (dBFS)", "input_dbfs", -60.0, 6.0, false }, "Output level (dBFS)", "output_dbfs");
    for (size_t k = 0; k < std::size (crankValues); ++k)
    {
        Probe probe (r.sampleRate, 0, { { "Pre Drive", crankValues[k] } });
        // The probe settles at the lowest level first, and every step then follows on from the
        // level before it.
        probe.run (sine (toneFrequency, fromDb (figure.xMin), settleSeconds, r.sampleRate));
        Curve curve { crankLabels[k], {}, {} };
        // The 1e-9 slack keeps xMax itself in the sweep despite summing errors. From -60 to 6 dBFS
        // at 2 dB steps, that is 34 points.
        for (double in = figure.xMin; in <= figure.xMax + 1e-9; in += r.levelStepDb)
        {
            const auto out = probe.run (sine (toneFrequency, fromDb (in), 0.2, r.sampleRate));
            const auto window = lastSeconds (out, 0.1, r.sampleRate);
            curve.x.push_back (in);
            // RMS·√2 is the peak of a sine with that RMS, so an undistorted sine reads its own
            // input level.
            curve.y.push_back (decibels (rms (window) * std::sqrt (2.0)));
        }
        figure.curves.push_back (curve);
    }
    fitY (figure, 10.0, 40.0);
    return figure;
}

Figure aliasing (const Resolution& r)
{
    auto figure = makeFigure ("aliasing", "Aliasing at full drive: largest non-harmonic product",
                              "Default preset, CRANK x5, sine at " + juce::String ((int) aliasingLevelDb)
                                  + " dBFS; everything but DC and the harmonics",
                              { "Test frequency (Hz)", "test_frequency_hz", 9000.0, 19000.0, false },
                              "Level re fundamental (dBc)", "largest_product_dbc");
    // At 48 kHz one bin is about 0.73 Hz, so the guard band is about ±8.8 Hz around each tone.
    constexpr size_t fftSize = 1 << 16;
    constexpr int guardBins = 12; // the window's main lobe and its skirts around each tone
    Curve curve { "largest non-harmonic product", {}, {}, true };
    for (const double f : { 10000.0, 12000.0, 14000.0, 16000.0, 18000.0 })
    {
        Probe probe (r.sampleRate, 0, { { "Pre Drive", 1.0f } });
        const auto out =
            probe.run (sine (f, fromDb (aliasingLevelDb), settleSeconds + (double) fftSize / r.sampleRate, r.sampleRate));
        const auto window = tail (out, fftSize);
        const auto bins = amplitudesByBin (window, fftSize);
        const double binHz = r.sampleRate / (double) fftSize;
        // A bin counts as harmonic if it lies within the guard of any multiple of f below Nyquist.
        // Bins below 20 Hz are treated the same way, which keeps DC out.
        const auto isHarmonic = [&] (size_t bin) {
            const double hz = (double) bin * binHz;
            for (int h = 1; h * f < r.sampleRate / 2; ++h)
                if (std::abs (hz - h * f) <= guardBins * binHz)
                    return true;
            return hz < lowestFrequency;
        };
        double fundamental = 0.0, largest = 0.0;
        for (size_t bin = 0; bin < bins.size(); ++bin)
        {
            // The fundamental is the largest bin near f. Every other bin that is not harmonic
            // competes for largest, which is where folded-back products fall.
            if (std::abs ((double) bin * binHz - f) <= guardBins * binHz)
                fundamental = std::max (fundamental, bins[bin]);
            else if (! isHarmonic (bin))
                largest = std::max (largest, bins[bin]);
        }
        curve.x.push_back (f);
        curve.y.push_back (decibels (largest / fundamental));
    }
    figure.curves.push_back (curve);
    fitY (figure, 20.0, 60.0);
    return figure;
}

Figure autoLevel (const Resolution& r)
{
    namespace P = MorvaneParameters;
    auto figure = makeFigure ("auto-level", "AUTO LEVEL: loudness change over GAIN",
                              "Stereo pink noise at -18 LUFS (ITU-R BS.1770); SHELF flat, HP off, TRIM 0 dB",
                              { "GAIN (dB)", "gain_db", 18.0, 78.0, false }, "Output less input loudness (LU)", "change_lu");
    // The noise is shorter at coarse resolution, 1 s instead of 4 s.
    const double seconds = r.levelStepDb > 2.0 ? 1.0 : 4.0;
    // The same seeded programme is used for all six curves and every GAIN step.
    const auto programme = pinkNoise (2, seconds, r.sampleRate, LoudnessTable::referenceLoudness, 1);
    for (const bool on : { false, true })
        for (const float crank : { 0.0f, 0.5f, 1.0f })
        {
            Curve curve { juce::String ("CRANK x") + juce::String (1 + 4 * crank, 0) + (on ? ", Auto Level On" : ", Off"),
                          {},
                          {} };
            // GAIN in dB maps to a normalised value of (dB − 18)/60, so 18, 48 and 78 dB give 0,
            // 0.5 and 1. The step is 1.5 × levelStepDb, which is 3 dB and 21 points by default.
            for (double gainDb = 18.0; gainDb <= 78.0 + 1e-9; gainDb += 1.5 * r.levelStepDb)
            {
                curve.x.push_back (gainDb);
                curve.y.push_back (loudnessChange (programme, r.sampleRate,
                                                   { { P::autoLevel, on ? 1.0f : 0.0f },
                                                     { P::preGain, (float) ((gainDb - 18.0) / 60.0) },
                                                     { P::preDrive, crank } }));
            }
            figure.curves.push_back (curve);
        }
    fitY (figure, 10.0, 40.0);
    return figure;
}

Figure mixResponses (const Resolution& r)
{
    auto figure =
        frequencyFigure ("mix", "MIX: the blend of the processed and the dry signal",
                         "GAIN 18 dB, CRANK x1, SHELF flat, HP off, Auto Level On; sine sweep at -120 dBFS", "Gain (dB)");
    for (const float mix : { 0.0f, 0.5f, 1.0f })
    {
        // Pre Gain at 0 is GAIN 18 dB in the mapping used by autoLevel.
        Probe probe (r.sampleRate, 0, { { "Pre Gain", 0.0f }, { "Auto Level", 1.0f }, { "Mix", mix } });
        figure.curves.push_back (response (probe, "Mix " + juce::String (juce::roundToInt (100 * mix)) + " %", r));
    }
    // Where a blend of aligned signals lands: the average of the two amplitudes.
    Curve mean { "mean of 0 and 100 %", figure.curves[0].x, {} };
    for (size_t i = 0; i < mean.x.size(); ++i)
        mean.y.push_back (decibels (0.5 * (fromDb (figure.curves[0].y[i]) + fromDb (figure.curves[2].y[i]))));
    figure.curves.push_back (mean);
    fitY (figure, 1.0, 4.0);
    return figure;
}

juce::String autoLevelGridCsv (const Resolution& r)
{
    // Each programme gets its own seed-2 noise at one of the levels. Coarse resolution shortens
    // them from 10 s to 2 s.
    const double seconds = r.levelStepDb > 2.0 ? 2.0 : 10.0;
    const double levels[] = { -30.0, LoudnessTable::referenceLoudness, -8.0 };
    std::vector<Channels> programmes;
    for (const double level : levels)
        programmes.push_back (pinkNoise (2, seconds, r.sampleRate, level, 2));

    juce::String csv = "gain_db,crank,shelf,high_pass";
    for (const double level : levels)
        csv << ",change_at_" << juce::String ((int) level) << "_lufs";
    csv << "\n";
    // The grid has 5 GAIN × 3 CRANK × 3 SHELF × 2 high-pass settings, giving 90 rows. Each row has
    // one column per programme level, and each cell is a fresh engine.
    for (const double gainDb : { 18.0, 33.0, 48.0, 63.0, 78.0 })
        for (const float crank : { 0.0f, 0.5f, 1.0f })
            for (const float shelf : { 0.0f, 0.5f, 1.0f })
                for (const bool highPass : { false, true })
                {
                    // CRANK is written as its multiplier. SHELF 0 and 1 are written as min and
                    // max, and 0.5 as flat.
                    csv << juce::String (gainDb, 0) << ",x" << juce::String (1 + 4 * crank, 0) << ","
                        << (shelf == 0.0f   ? "min"
                            : shelf == 1.0f ? "max"
                                            : "flat")
                        << "," << (highPass ? "320 Hz" : "off");
                    for (const auto& programme : programmes)
                    {
                        const auto settings = autoLevelSettings ((float) ((gainDb - 18.0) / 60.0), crank, shelf, highPass);
                        csv << "," << juce::String (loudnessChange (programme, r.sampleRate, settings), 2);
                    }
                    csv << "\n";
                }
    return csv;
}

const std::vector<FigureMaker>& allFigures()
{
    // The list is built once on first call. Each name matches the name its figure gives itself.
    static const std::vector<FigureMaker> makers {
        { "preset-responses", presetResponses },
        { "high-pass", highPassFamily },
        { "hf-shelf", shelfFamily },
        { "harmonics", crankHarmonics },
        { "transfer", transferCurves },
        { "aliasing", aliasing },
        { "aliasing-by-quality", aliasingByQuality },
        { "auto-level", autoLevel },
        { "mix", mixResponses },
    };
    return makers;
}

} // namespace Kestrune::Analyze
