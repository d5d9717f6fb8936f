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

/** Loudness change over GAIN at each CRANK, Auto Level off and on, for pink noise at -18 LUFS. */
Figure autoLevel (const Resolution&);
/** The response at Mix 0, 50 and 100 % with Auto Level on at the lightest setting, and the mean
    of 0 and 100 %, where an aligned blend lands. */
Figure mixResponses (const Resolution&);

/** Auto Level's loudness change over its grid (GAIN x CRANK x SHELF x high-pass) for stereo
    pink noise at -30, -18 and -8 LUFS, as CSV. */
juce::String autoLevelGridCsv (const Resolution&);

/** A figure by the name of its files, and how to measure it. */
struct FigureMaker
{
    const char* name;
    Figure (*measure) (const Resolution&);
};

/** Every figure, in the order the manual shows them. */
const std::vector<FigureMaker>& allFigures();

} // namespace Kestrune::Analyze
