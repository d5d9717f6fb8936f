#pragma once

#include "framework/dsp/Biquad.h"

namespace Kestrune::DSP
{
/** Analog prototype of one first- or second-order section. */
enum class PrototypeFilterType
{
    LowPass1 = 1,
    HighPass1,
    LowShelf1,
    HighShelf1,
    AllPass1,
    LowPass2,
    HighPass2,
    BandPass2,
    Notch2,
    AllPass2,
    LowShelf2,
    HighShelf2
};

/** Bilinear transform with prewarping, in the common audio-equaliser form, for all twelve types.
    `gain` is linear; `q2` (<= 0 means q) is the numerator quality factor of the shelves. */
void prototype (double* out, PrototypeFilterType type, double sampleRate, double frequency, double q, double gain, double q2);

/** Matched designs for LowPass1, LowPass2, HighPass2 and HighShelf2 whose magnitude agrees with
    the analog prototype at DC, Nyquist and a corner or matching frequency; every other type is
    designed by `prototype`. */
void prewarped (double* out, PrototypeFilterType type, double sampleRate, double frequency, double q, double gain, double q2);

/** Magnitude of a section at `frequency` Hz, for checking designs. */
double magnitudeAt (const double* coefficients, double sampleRate, double frequency);

} // namespace Kestrune::DSP
