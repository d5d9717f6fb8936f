#pragma once

namespace Kestrune::DSP
{
/** π to the nearest double (the same value as M_PI, which not every C library declares). */
inline constexpr double pi = 3.141592653589793;
} // namespace Kestrune::DSP
