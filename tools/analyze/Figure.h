#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Kestrune::Analyze
{
/** One measured curve: points in the figure's units. */
struct Curve
{
    juce::String label;
    std::vector<double> x, y;
    bool markers = false; // draw each point (harmonics, aliasing) as well as the line
};

/** A plot as measured: what the painter draws and the CSV holds. */
struct Figure
{
    juce::String name; // file stem: "preset-responses" gives .png and .csv
    juce::String title;
    juce::String xLabel, yLabel;   // with units
    juce::String xColumn, yColumn; // CSV column names, with units
    bool logX = false;
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
    std::vector<Curve> curves;
    juce::String note; // one line under the title, such as the test signal
};

/** The figure's numbers as CSV: one row a point, "curve,<x column>,<y column>". */
juce::String toCsv (const Figure& figure);

} // namespace Kestrune::Analyze
