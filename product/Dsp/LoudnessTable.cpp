#include "product/Dsp/LoudnessTable.h"

namespace Kestrune::LoudnessTable
{
namespace
{
/** Where x falls between grid points 0..n-1 at `first` + `step` * i: the lower point and the
    fraction of the way to the next; x beyond either end stands at that end. */
struct GridPlace
{
    int lower;
    double fraction;
};

GridPlace placeOn (double x, double first, double step, int n) noexcept
{
    const double t = (x - first) / step;
    if (! (t > 0.0)) // below the grid, or NaN
        return { 0, 0.0 };
    if (t >= n - 1)
        return { n - 2, 1.0 };
    const int lower = (int) t;
    return { lower, t - lower };
}
} // namespace

double loudnessGainDb (double driveDb, double shelfPosition, double highPassPosition) noexcept
{
    const auto d = placeOn (driveDb, firstDriveDb, driveStepDb, numDrives);
    const auto s = placeOn (shelfPosition, 0.0, shelfPositionAt (1), numShelfPositions);
    const auto h = placeOn (highPassPosition, 0.0, highPassPositionAt (1), numHighPassPositions);

    double sum = 0.0;
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int c = 0; c < 2; ++c)
            {
                const double weight = (a ? d.fraction : 1.0 - d.fraction) * (b ? s.fraction : 1.0 - s.fraction)
                                      * (c ? h.fraction : 1.0 - h.fraction);
                sum += weight * gainDb[d.lower + a][s.lower + b][h.lower + c];
            }
    return sum;
}

} // namespace Kestrune::LoudnessTable
