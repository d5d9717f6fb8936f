// The measurements behind the manual's plots: the readers are exact on known signals, and what
// they measure of the processor has the shape its design gives (corners, shelf, harmonics, levels).
#include "tools/analyze/Measurements.h"
#include "tools/analyze/PlotPainter.h"
#include "tools/analyze/Probe.h"
#include "tools/analyze/SignalReaders.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kestrune::Analyze;

namespace
{
// The rate every reader test builds its sines at and reads them back with.
constexpr double analysisRate = 48000.0;

// A coarse grid with three points per octave and 10 dB level steps. The checks below therefore
// pick values with at(), which takes the nearest point, not an exact one.
Resolution quick()
{
    Resolution r;
    r.pointsPerOctave = 3;
    r.levelStepDb = 10.0;
    return r;
}

/** The curve's value at the point nearest `x`. */
double at (const Curve& c, double x)
{
    // Linear scan in which only a strictly closer point replaces best, so on a tie the earlier
    // point wins. With points at 20, 1000 and 20000, at(c, 500) returns the value at 20 (480 away
    // against 500), and at(c, 15000) returns the value at 20000.
    size_t best = 0;
    for (size_t i = 0; i < c.x.size(); ++i)
        if (std::abs (c.x[i] - x) < std::abs (c.x[best] - x))
            best = i;
    return c.y[best];
}
} // namespace

TEST (AnalyzeReaders, ReadKnownSinesExactly)
{
    const struct
    {
        double frequency, amplitude, seconds;
    } cases[] = { { 997.0, 0.3, 0.2 }, { 20.0, 1e-6, 0.35 }, { 19000.0, 0.9, 0.1 } };
    // The cases are a mid tone, a 20 Hz tone at only 1e-6, and 19 kHz, close to the 24 kHz Nyquist
    // limit of this rate.
    for (const auto& c : cases)
    {
        const auto x = sine (c.frequency, c.amplitude, c.seconds, analysisRate);
        EXPECT_NEAR (amplitudeAt (x, c.frequency, analysisRate) / c.amplitude, 1.0, 2e-3) << c.frequency;
        // A sine's RMS is its amplitude over √2, so multiplying by √2 must give the amplitude
        // back. The tolerance here is 2 %, against 0.2 % for amplitudeAt.
        EXPECT_NEAR (rms (x) * std::sqrt (2.0) / c.amplitude, 1.0, 2e-2) << c.frequency;
    }
    // A sine centred on a bin reads its amplitude there; a bin far away reads next to nothing.
    const size_t n = 4096;
    // 100 × 48000 / 4096 = 1171.875 Hz lies exactly on bin 100 of a 4096-point analysis, and the
    // signal is exactly 4096 samples long. Bin 100 then reads the full 0.5, and bin 400 reads
    // almost nothing.
    const auto x = sine (100.0 * analysisRate / (double) n, 0.5, (double) n / analysisRate, analysisRate);
    const auto bins = amplitudesByBin (x, n);
    EXPECT_NEAR (bins[100], 0.5, 1e-9);
    EXPECT_LT (bins[400], 1e-9);
    // 20 · log10(0.1) = -20 dB.
    EXPECT_DOUBLE_EQ (decibels (0.1), -20.0);
}

TEST (AnalyzeMeasurements, HighPassCornersSitWhereTheirTextsSay)
{
    const auto figure = highPassFamily (quick());
    // Curve 0 is the filter off. Curves 1 to 4 belong to the corners listed below, each an octave
    // above the last.
    ASSERT_EQ (figure.curves.size(), 5u);
    EXPECT_EQ (figure.curves[0].label, "HP off");
    const double corners[] = { 40.0, 80.0, 160.0, 320.0 };
    for (size_t k = 1; k < 5; ++k)
    {
        const auto& c = figure.curves[k];
        EXPECT_NEAR (at (c, 1000.0), 0.0, 0.3) << c.label << ": passband at 0 dB";
        // At corner/4, two octaves below, each curve must sit lower than the previous one. For
        // example, at 20 Hz the 80 Hz curve must be below the 40 Hz curve.
        EXPECT_LT (at (c, corners[k - 1] / 4), at (figure.curves[k - 1], corners[k - 1] / 4))
            << c.label << " cuts more than the one below";
        EXPECT_NEAR (at (c, corners[k - 1]), -3.0, 0.5) << c.label << ": a corner is where the level is 3 dB down";
    }
}

TEST (AnalyzeMeasurements, ShelfMovesOnlyTheHighsAndSpansItsRange)
{
    const auto figure = shelfFamily (quick());
    // At 100 Hz all seven curves stay within 1 dB of flat, while at 16 kHz each must rise more
    // than 2 dB above the previous one.
    ASSERT_EQ (figure.curves.size(), 7u);
    for (size_t k = 0; k < figure.curves.size(); ++k)
    {
        EXPECT_NEAR (at (figure.curves[k], 100.0), 0.0, 1.0) << figure.curves[k].label;
        if (k > 0)
        {
            EXPECT_GT (at (figure.curves[k], 16000.0), at (figure.curves[k - 1], 16000.0) + 2.0) << figure.curves[k].label;
        }
    }
    // From the first setting to the last, the shelf must move 16 kHz by more than 25 dB.
    EXPECT_GT (at (figure.curves.back(), 16000.0) - at (figure.curves.front(), 16000.0), 25.0);
}

TEST (AnalyzeMeasurements, CrankRaisesTheHarmonicsAndTheTransferStaysLinearBelowIt)
{
    const auto harmonics = crankHarmonics (quick());
    ASSERT_EQ (harmonics.curves.size(), 4u);
    for (size_t k = 1; k < 4; ++k)
        EXPECT_GT (at (harmonics.curves[k], 3000.0), at (harmonics.curves[k - 1], 3000.0) + 6.0) << harmonics.curves[k].label;
    EXPECT_TRUE (harmonics.curves[0].label.contains ("THD"));

    const auto transfer = transferCurves (quick());
    for (const auto& c : transfer.curves)
    {
        // Inputs 10 dB apart this low must give outputs 10 dB apart within 0.1 dB, which means the
        // gain is still linear there.
        EXPECT_NEAR (at (c, -50.0) - at (c, -60.0), 10.0, 0.1) << c.label << ": 10 dB more in, 10 dB more out";
        for (size_t i = 1; i < c.y.size(); ++i)
            EXPECT_GE (c.y[i], c.y[i - 1] - 1e-6) << c.label;
        EXPECT_LT (c.y.back(), 7.0) << c.label << ": the shaper holds the peak";
    }
}

TEST (AnalyzeMeasurements, PresetsAndAliasing)
{
    const auto presets = presetResponses (quick());
    ASSERT_EQ (presets.curves.size(), 6u);
    EXPECT_EQ (presets.curves[0].label, "Default");
    EXPECT_NEAR (at (presets.curves[0], 1000.0), 0.0, 1.0) << "Default is about unity gain in its passband";

    // Oversampling keeps what folds back far below the tone, even deep in saturation.
    const auto folded = aliasing (quick());
    ASSERT_EQ (folded.curves.size(), 1u);
    // Five levels, and every folded component must stay below -35 dB.
    ASSERT_EQ (folded.curves[0].y.size(), 5u);
    for (const double y : folded.curves[0].y)
        EXPECT_LT (y, -35.0);
}

TEST (AnalyzePlots, PaintsCurvesAndWritesEveryPointAsCsv)
{
    Figure f;
    f.name = "test";
    f.title = "Test";
    f.xColumn = "frequency_hz";
    f.yColumn = "level_db";
    f.logX = true;
    f.xMin = 20;
    f.xMax = 20000;
    f.yMin = -10;
    f.yMax = 10;
    // The label holds a comma and quotes, so its CSV field must be wrapped in quotes with the
    // inner quotes doubled, as the expected row below shows.
    f.curves.push_back ({ "flat, \"quoted\"", { 20, 1000, 20000 }, { 0, 0, 0 } });
    const auto image = paint (f, 800, 500);
    EXPECT_EQ (image.getWidth(), 800);
    EXPECT_EQ (image.getHeight(), 500);
    int curvePixels = 0;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            curvePixels += image.getPixelAt (x, y).getBlue() > 150 && image.getPixelAt (x, y).getRed() < 80 ? 1 : 0;
    EXPECT_GT (curvePixels, 300) << "the curve is drawn in the first colour";

    // trimEnd drops the final newline so fromLines gives a header plus one row per point, 1 + 3 =
    // 4 lines.
    const auto csv = juce::StringArray::fromLines (toCsv (f).trimEnd());
    ASSERT_EQ (csv.size(), 4);
    EXPECT_EQ (csv[0], "curve,frequency_hz,level_db");
    // The middle point, with both values written to three decimals.
    EXPECT_EQ (csv[2], "\"flat, \"\"quoted\"\"\",1000.000,0.000");
}
