/*
 * Renders a Figure into an RGB image. paint builds a PlotFrame that fixes the plot rectangle and
 * maps values to pixels, then draws titles, the x grid (log or linear, chosen by logX), the y
 * grid, the axes, the curves and the legend. This order puts the curves over the grid. Sizes are
 * written for a 1600-pixel-wide layout and scaled by width/1600. The plot gives up one legend row
 * of height for every two curves.
 */
#include "tools/analyze/PlotPainter.h"

#include "resources/EmbeddedResources.h"

#include <cmath>

namespace Kestrune::Analyze
{
namespace
{
const juce::Colour background (0xffffffff), ink (0xff202020), grid (0xffdcdcdc), minorGrid (0xffefefef);
// Curves past the eighth reuse these colours in turn.
const juce::uint32 palette[] = { 0xff1f77b4, 0xffd62728, 0xff2ca02c, 0xffff7f0e, 0xff9467bd, 0xff8c564b, 0xffe377c2, 0xff17becf };

juce::Font font (float height, bool bold = false)
{
    // The typefaces are loaded once. If either is missing, the default font of that weight is
    // used.
    static auto regular = Resources::typeface (Resources::Table::common, "font_regular_otf");
    static auto heavy = Resources::typeface (Resources::Table::common, "font_bold_otf");
    auto typeface = bold ? heavy : regular;
    return typeface != nullptr ? juce::Font (typeface).withHeight (height)
                               : juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

juce::String frequencyText (double hz)
{
    // Shows whole kilohertz without a decimal and everything from 10 kHz up with none. For
    // example, 1500 → "1.5k", 2000 → "2k", 12000 → "12k" and 500 → "500".
    return hz >= 1000.0 ? juce::String (hz / 1000.0, hz >= 10000.0 || std::fmod (hz, 1000.0) == 0 ? 0 : 1) + "k"
                        : juce::String ((int) hz);
}

/** Ticks of a linear axis: a step of 1, 2 or 5 times a power of ten giving about 8 ticks. */
double linearStep (double span)
{
    // For example, a span of 66 gives raw 8.25 and a step of 10, while a span of 40 gives raw 5
    // and a step of 5.
    const double raw = span / 8.0;
    const double power = std::pow (10.0, std::floor (std::log10 (raw)));
    for (const double m : { 1.0, 2.0, 5.0, 10.0 })
        if (raw <= m * power)
            return m * power;
    return 10.0 * power;
}
} // namespace

namespace
{
/** Where a figure's plot sits in the picture, and where its values fall in it. */
struct PlotFrame
{
    const Figure& figure;
    float scale;     // of the 1600-pixel-wide layout the sizes below are given in
    float rowHeight; // of the legend
    juce::Rectangle<float> plot;

    // The plot is inset by 130 on the left, 120 on top and 50 on the right, with 200 below plus
    // the legend rows. At 1600×1000 with six curves, that is three rows of 30 px, so the plot is
    // 710 px high.
    PlotFrame (const Figure& f, int width, int height)
        : figure (f), scale ((float) width / 1600.0f), rowHeight (30.0f * scale),
          plot (130.0f * scale, 120.0f * scale, (float) width - 180.0f * scale,
                (float) height - 200.0f * scale - (float) ((figure.curves.size() + 1) / 2) * rowHeight)
    {}

    float xOf (double x) const
    {
        // A log axis uses the log fraction. For example, on 20..20000 Hz, 632 Hz gives
        // log(31.6)/log(1000) ≈ 0.5, the middle.
        const double t = figure.logX ? std::log (x / figure.xMin) / std::log (figure.xMax / figure.xMin)
                                     : (x - figure.xMin) / (figure.xMax - figure.xMin);
        return plot.getX() + (float) t * plot.getWidth();
    }

    float yOf (double y) const
    {
        // Pixel y grows downward, so yMin lands on the bottom edge.
        return plot.getBottom() - (float) ((y - figure.yMin) / (figure.yMax - figure.yMin)) * plot.getHeight();
    }

    /** Where the tick label of x goes, under the plot. */
    juce::Rectangle<float> xLabelArea (double x) const
    {
        return { xOf (x) - 50.0f * scale, plot.getBottom() + 6.0f * scale, 100.0f * scale, 30.0f * scale };
    }
};

void paintTitles (juce::Graphics& g, const PlotFrame& frame, int width)
{
    g.setColour (ink);
    g.setFont (font (40.0f * frame.scale, true));
    g.drawText (frame.figure.title, juce::Rectangle<float> (0, 18.0f * frame.scale, (float) width, 50.0f * frame.scale),
                juce::Justification::centred);
    g.setFont (font (26.0f * frame.scale));
    g.drawText (frame.figure.note, juce::Rectangle<float> (0, 66.0f * frame.scale, (float) width, 36.0f * frame.scale),
                juce::Justification::centred);
}

/** A frequency axis: every 1..9 times a decade, labelled at 1, 2 and 5. */
void paintLogXGrid (juce::Graphics& g, const PlotFrame& frame)
{
    const auto& figure = frame.figure;
    // Starts from the power of ten at or below xMin. The 0.1 % tolerance keeps ticks that sit on
    // the ends. On 800..12000 Hz this draws 800 and 900, 1k to 9k, and 10k.
    for (double decade = std::pow (10.0, std::floor (std::log10 (figure.xMin))); decade <= figure.xMax; decade *= 10.0)
        for (int m = 1; m <= 9; ++m)
        {
            const double x = decade * m;
            if (x < figure.xMin * 0.999 || x > figure.xMax * 1.001)
                continue;
            const bool labelled = m == 1 || m == 2 || m == 5;
            g.setColour (labelled ? grid : minorGrid);
            g.drawVerticalLine ((int) frame.xOf (x), frame.plot.getY(), frame.plot.getBottom());
            if (labelled)
            {
                g.setColour (ink);
                g.drawText (frequencyText (x), frame.xLabelArea (x), juce::Justification::centredTop);
            }
        }
}

void paintLinearXGrid (juce::Graphics& g, const PlotFrame& frame)
{
    const auto& figure = frame.figure;
    const double step = linearStep (figure.xMax - figure.xMin);
    // Starts at the first multiple of the step at or above xMin. The 1e-9 slack keeps a tick that
    // sits exactly on xMax.
    for (double x = std::ceil (figure.xMin / step) * step; x <= figure.xMax + 1e-9; x += step)
    {
        g.setColour (grid);
        g.drawVerticalLine ((int) frame.xOf (x), frame.plot.getY(), frame.plot.getBottom());
        g.setColour (ink);
        // Labels of 1000 and up are written as frequencies. On the 9000..19000 axis the step is
        // 2000, so the ticks read 10k, 12k and so on up to 18k.
        g.drawText (std::abs (x) >= 1000.0 ? frequencyText (x) : juce::String (x, 0), frame.xLabelArea (x),
                    juce::Justification::centredTop);
    }
}

void paintYGrid (juce::Graphics& g, const PlotFrame& frame)
{
    const auto& figure = frame.figure;
    const auto& plot = frame.plot;
    const double yStep = linearStep (figure.yMax - figure.yMin);
    for (double y = std::ceil (figure.yMin / yStep) * yStep; y <= figure.yMax + 1e-9; y += yStep)
    {
        g.setColour (grid);
        g.drawHorizontalLine ((int) frame.yOf (y), plot.getX(), plot.getRight());
        g.setColour (ink);
        g.drawText (juce::String (y, 0),
                    juce::Rectangle<float> (plot.getX() - 110.0f * frame.scale, frame.yOf (y) - 15.0f * frame.scale,
                                            100.0f * frame.scale, 30.0f * frame.scale),
                    juce::Justification::centredRight);
    }
}

/** The plot's box and the axes' names, the y axis's turned a quarter. */
void paintAxes (juce::Graphics& g, const PlotFrame& frame)
{
    const auto& plot = frame.plot;
    const float scale = frame.scale;
    g.setColour (ink);
    g.drawRect (plot, 2.0f * scale);
    g.setFont (font (28.0f * scale, true));
    g.drawText (frame.figure.xLabel,
                juce::Rectangle<float> (plot.getX(), plot.getBottom() + 40.0f * scale, plot.getWidth(), 36.0f * scale),
                juce::Justification::centred);
    // The saved state restores the transform when the function returns.
    juce::Graphics::ScopedSaveState turned (g);
    // Turns the text a quarter to read upward around the point 30 px in from the left at the
    // plot's centre height. The label's rectangle is centred on that point.
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 30.0f * scale, plot.getCentreY()));
    g.drawText (frame.figure.yLabel,
                juce::Rectangle<float> (30.0f * scale - plot.getHeight() / 2, plot.getCentreY() - 18.0f * scale, plot.getHeight(),
                                        36.0f * scale),
                juce::Justification::centred);
}

juce::Colour curveColour (size_t index)
{
    return juce::Colour (palette[index % std::size (palette)]);
}

/** The curves, clipped to the plot. */
void paintCurves (juce::Graphics& g, const PlotFrame& frame)
{
    const auto& figure = frame.figure;
    juce::Graphics::ScopedSaveState clipped (g);
    // The clip is undone when the function returns.
    g.reduceClipRegion (frame.plot.toNearestInt());
    for (size_t c = 0; c < figure.curves.size(); ++c)
    {
        const auto& curve = figure.curves[c];
        g.setColour (curveColour (c));
        juce::Path line;
        for (size_t i = 0; i < curve.x.size(); ++i)
        {
            // A y of -infinity, or anything far below the range, becomes a finite point under the
            // plot that the clip hides.
            const juce::Point<float> p (frame.xOf (curve.x[i]), frame.yOf (std::max (curve.y[i], figure.yMin - 1000.0)));
            if (i == 0)
                line.startNewSubPath (p);
            else
                line.lineTo (p);
            // Markers are filled while the path is built, so the line is stroked on top of them.
            if (curve.markers)
                g.fillEllipse (juce::Rectangle<float> (12.0f * frame.scale, 12.0f * frame.scale).withCentre (p));
        }
        g.strokePath (line,
                      juce::PathStrokeType (3.0f * frame.scale, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

/** The legend below the plot, in two columns. */
void paintLegend (juce::Graphics& g, const PlotFrame& frame)
{
    const float scale = frame.scale;
    const float rowHeight = frame.rowHeight;
    g.setFont (font (24.0f * scale));
    const float columnWidth = frame.plot.getWidth() / 2.0f;
    for (size_t c = 0; c < frame.figure.curves.size(); ++c)
    {
        // Curve c goes in column c % 2, row c / 2, which matches the rows PlotFrame set aside.
        const float x = frame.plot.getX() + (float) (c % 2) * columnWidth;
        const float y = frame.plot.getBottom() + 80.0f * scale + (float) (c / 2) * rowHeight;
        g.setColour (curveColour (c));
        g.fillRect (juce::Rectangle<float> (x, y + rowHeight / 2 - 3.0f * scale, 36.0f * scale, 6.0f * scale));
        g.setColour (ink);
        g.drawText (frame.figure.curves[c].label,
                    juce::Rectangle<float> (x + 46.0f * scale, y, columnWidth - 56.0f * scale, rowHeight),
                    juce::Justification::centredLeft);
    }
}
} // namespace

juce::Image paint (const Figure& figure, int width, int height)
{
    // The image is cleared on creation and then filled white.
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);
    const PlotFrame frame (figure, width, height);

    paintTitles (g, frame, width);
    // This font holds through both grids. paintAxes sets its own afterwards.
    g.setFont (font (24.0f * frame.scale)); // the tick labels'
    if (figure.logX)
        paintLogXGrid (g, frame);
    else
        paintLinearXGrid (g, frame);
    paintYGrid (g, frame);
    paintAxes (g, frame);
    paintCurves (g, frame);
    paintLegend (g, frame);
    return image;
}

} // namespace Kestrune::Analyze
