#pragma once

#include "tools/analyze/Figure.h"
#include "tools/analyze/Measurements.h"
#include "tools/analyze/Probe.h"

#include <vector>

namespace Kestrune::Analyze
{
/** A drive the aliasing of the quality modes is measured at. */
struct DriveCondition
{
    const char* name;
    int preset;            // factory preset the probe starts from
    double thd;            // input tuned to this THD of a 1 kHz sine; 0: `inputDb` as it stands
    double inputDb = -6.0; // the level of the test sines when no THD is asked for
};

/** 3 % and 10 % THD on the default preset, and "Killing Spree" as a user drives it. */
const std::vector<DriveCondition>& driveConditions();

/** The input level (dBFS) at which a 1 kHz sine comes out with this THD (harmonics up to
    20 kHz), with the preset and settings given. */
double inputForThd (double sampleRate, int preset, const std::vector<Setting>& settings, double thd);

/** The largest component up to 20 kHz that is neither DC nor a harmonic of a sine at `frequency`
    and `inputDb`, relative to the fundamental (dBc). */
double worstAliasDbc (double sampleRate, int preset, const std::vector<Setting>& settings, double frequency, double inputDb);

/** The aliasing of each quality mode at each drive: the worst product over 5 to 15 kHz test
    tones at 44.1 and 48 kHz. */
Figure aliasingByQuality (const Resolution&);

/** Each quality's latency at common rates and its CPU cost (stereo, the fastest of several
    timed runs on this machine, as a multiple of real time and relative to Standard), as an HTML
    table for the manual. */
juce::String qualityTableHtml (const Resolution&);

} // namespace Kestrune::Analyze
