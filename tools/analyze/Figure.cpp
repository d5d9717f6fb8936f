/*
 * Turns a Figure into CSV text with one row per point: the curve label quoted with inner quotes
 * doubled, then x and y to three decimals.
 */
#include "tools/analyze/Figure.h"

namespace Kestrune::Analyze
{
juce::String toCsv (const Figure& figure)
{
    juce::String csv;
    csv << "curve," << figure.xColumn << "," << figure.yColumn << "\n";
    for (const auto& c : figure.curves)
        for (size_t i = 0; i < c.x.size(); ++i)
            csv << "\"" << c.label.replace ("\"", "\"\"") << "\"," << juce::String (c.x[i], 3) << "," << juce::String (c.y[i], 3)
                << "\n";
    return csv;
}

} // namespace Kestrune::Analyze
