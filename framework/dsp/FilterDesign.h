#pragma once

#include "framework/dsp/Biquad.h"

namespace Kestrune::DSP
{
/** Analog prototype of one first- or second-order section: the kinds the engine uses. */
enum class PrototypeFilterType
{
    LowPass1,
    HighPass1,
    HighPass2,
    HighShelf2
};

/** Bilinear transform with prewarping, in the common audio-equaliser form, for every type.
    `gain` is linear; `q2` (<= 0 means q) is the numerator quality factor of the shelves. */
void prewarped (double* out, PrototypeFilterType type, double sampleRate, double frequency, double q, double gain, double q2);

/** Matched designs for LowPass1 and HighShelf2 whose magnitude agrees with
    the analog prototype at DC, Nyquist and a corner or matching frequency; every other type is
    designed by `prewarped`. */
void prototype (double* out, PrototypeFilterType type, double sampleRate, double frequency, double q, double gain, double q2);

/** Magnitude of a section at `frequency` Hz, for checking designs. */
double magnitudeAt (const double* coefficients, double sampleRate, double frequency);

} // namespace Kestrune::DSP
