#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kestrune::DSP
{
/** True when two doubles differ by at most the smallest normal double, or by at most the double
    epsilon relative to the larger magnitude; a value that is not finite equals only itself. */
inline bool approximatelyEqual (double a, double b) noexcept
{
    if (! std::isfinite (a) || ! std::isfinite (b))
        return a == b;
    const double difference = std::abs (a - b);
    return difference <= std::numeric_limits<double>::min()
           || difference <= std::max (std::abs (a), std::abs (b)) * std::numeric_limits<double>::epsilon();
}

} // namespace Kestrune::DSP
