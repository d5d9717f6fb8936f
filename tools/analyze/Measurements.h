#pragma once

#include "tools/analyze/Figure.h"

#include <vector>

namespace Kestrune::Analyze
{
/** How finely to measure. */
struct Resolution
{
    double sampleRate = 48000.0;
    int pointsPerOctave = 12; // of the frequency responses
    double levelStepDb = 2.0; // of the transfer curves
};

/** Magnitude response of each factory preset at -120 dBFS, where the waveshaper is linear. */
Figure presetResponses (const Resolution&);
/** The high-pass at each corner (and off), relative to the level at 1 kHz with it off. */
Figure highPassFamily (const Resolution&);
/** The HF shelf from its lowest to its highest setting, relative to the level at 1 kHz flat. */
Figure shelfFamily (const Resolution&);
/** Harmonics of a 1 kHz sine at several CRANK settings, relative to the fundamental, with THD. */
Figure crankHarmonics (const Resolution&);
/** Output level over input level of a 1 kHz sine at several CRANK settings. */
Figure transferCurves (const Resolution&);
/** The largest non-harmonic product (aliasing) of high sines at full drive. */
Figure aliasing (const Resolution&);

/** Every figure, in the order the manual shows them. */
std::vector<Figure> allFigures (const Resolution&);

} // namespace Kestrune::Analyze
