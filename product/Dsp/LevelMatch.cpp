/*
 * Computes the Auto Level gain from glided copies of the settings it follows. Each setter only
 * moves a glide target; the glide carries the settings; gainFor turns the settings as they stand
 * into a linear gain that undoes the loudness the table says they add. reset and skip put the gain
 * straight at the value for where the settings stand, leaving no ramp to follow.
 */
#include "product/Dsp/LevelMatch.h"

#include "product/Dsp/DriveStage.h"
#include "product/Dsp/LoudnessTable.h"
#include "product/Dsp/MorvaneConstants.h"

#include <algorithm>
#include <cmath>

namespace Kestrune
{
void LevelMatch::prepare (const DSP::StageSetup& setup) noexcept
{
    glide.prepare (setup.sampleRate, parameterGlideSeconds);
    // remaining has chunkLength + 1 entries, one for each step count 0..chunkLength a kernel may
    // end on, so a kernel ending after any number of steps finds its leap here.
    for (int n = 0; n <= chunkLength; ++n)
        remaining[n] = glide.remainingAfter (n);
    // A mono programme at the reference loudness carries it in one channel, 3 dB hotter than each
    // of a stereo pair's: its channel drives the shaper as a stereo channel 3 dB up would.
    const int channels = std::clamp (setup.numChannels, 1, LoudnessTable::referenceChannels);
    // Mono gives 10 log10 (2 / 1) ≈ 3.01 dB; stereo, or more channels clamped to two, gives 0 dB.
    channelOffsetDb = 10.0 * std::log10 ((double) LoudnessTable::referenceChannels / channels);
}

void LevelMatch::reset() noexcept
{
    glide.snap();
    gain = aimedGain = gainFor (glide.values);
}

void LevelMatch::skip (int numSamples) noexcept
{
    glide.leap (glide.remainingAfter (numSamples));
    gain = aimedGain = gainFor (glide.values);
}

void LevelMatch::setAutoLevel (double value) noexcept
{
    glide.targets[autoLevelShare] = value > 0.5 ? 1.0 : 0.0;
}

void LevelMatch::setPreGain (double gainDb) noexcept
{
    glide.targets[gainDivisor] = DriveStage::gainDivisorFor (gainDb);
}

void LevelMatch::setPreDrive (double factor) noexcept
{
    glide.targets[driveFactor] = factor;
}

void LevelMatch::setHfGain (double position) noexcept
{
    glide.targets[shelfPosition] = position;
}

void LevelMatch::setHighPass (double value) noexcept
{
    glide.targets[highPassWeight] = value > 0.5 ? 1.0 : 0.0;
}

void LevelMatch::setHpFreq (double frequency) noexcept
{
    // Zero or below means no corner, which is position 0, the table's off layer.
    glide.targets[highPassPosition] = frequency > 0.0 ? hpCornerValue (frequency) : 0.0;
}

double LevelMatch::gainFor (const double* settings) const noexcept
{
    const double share = settings[autoLevelShare];
    if (share == 0.0)
        return 1.0;
    const double driveDb = 20.0 * std::log10 (std::max (settings[driveFactor], 1.0) / settings[gainDivisor]) + channelOffsetDb;
    const double shelf = settings[shelfPosition];
    const double withoutHighPass = LoudnessTable::loudnessGainDb (driveDb, shelf, 0.0);
    const double withHighPass = LoudnessTable::loudnessGainDb (driveDb, shelf, settings[highPassPosition]);
    // The high-pass weight blends the two table readings as the switch crossfades. The channel
    // offset that was added to the drive is taken off the result again.
    const double added = withoutHighPass + (withHighPass - withoutHighPass) * settings[highPassWeight] - channelOffsetDb;
    // The share scales decibels, not the linear gain: 6 dB added at share 0.5 gives 10^(-0.15) ≈
    // 0.708.
    return std::pow (10.0, -0.05 * added * share);
}

} // namespace Kestrune
