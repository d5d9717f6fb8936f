#pragma once

#include "tools/analyze/Loudness.h"

#include <juce_core/juce_core.h>

namespace Kestrune::Analyze
{
/** GAIN and CRANK for a drive into the shaper (GAIN - 48 dB + CRANK in dB): GAIN alone up to
    78 dB, CRANK beyond; as normalised values, with the shelf position and the high-pass
    position (0 off, else its switch on and "HP Freq" at it). Auto Level stays off. */
std::vector<ParameterValue> channelSettings (double driveDb, double shelfPosition, double highPassPosition);

/** Auto Level on, with GAIN, CRANK and SHELF at these normalised values and the high-pass in at
    320 Hz or out: a point of the grid Auto Level answers for. */
std::vector<ParameterValue> autoLevelSettings (float gain, float crank, float shelf, bool highPass);

/** How loud the engine makes stereo pink noise at the table's reference loudness: the output's
    integrated loudness less the input's (dB), at `sampleRate`. */
double measuredLoudnessGain (const std::vector<ParameterValue>& settings, double sampleRate, double seconds, std::uint64_t seed);

/** The table the engine's Auto Level reads (product/Dsp/LoudnessTable.h), measured at 48 kHz
    over its whole grid on two threads, as the C++ source of its data. */
juce::String measureLoudnessTableSource();

} // namespace Kestrune::Analyze
