#include "product/Dsp/LevelMatch.h"

#include "product/Dsp/DriveStage.h"
#include "product/Dsp/LoudnessTable.h"
#include "product/Dsp/MorvaneConstants.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Kestrune
{
void LevelMatch::prepare (const DSP::StageSetup& setup) noexcept
{
    // The glide every stage's settings follow (DSP::Glide), over whole chunks.
    glideCoefficient = 1.0 - std::exp (-1.0 / (parameterGlideSeconds * setup.sampleRate));
    for (int n = 0; n <= chunkLength; ++n)
        remaining[n] = std::pow (1.0 - glideCoefficient, n);
    // A mono programme at the reference loudness carries it in one channel, 3 dB hotter than each
    // of a stereo pair's: its channel drives the shaper as a stereo channel 3 dB up would.
    const int channels = std::clamp (setup.numChannels, 1, LoudnessTable::referenceChannels);
    channelOffsetDb = 10.0 * std::log10 ((double) LoudnessTable::referenceChannels / channels);
}

void LevelMatch::reset() noexcept
{
    std::copy (std::begin (targets), std::end (targets), std::begin (values));
    gain = aimedGain = gainFor (values);
}

void LevelMatch::skip (int numSamples) noexcept
{
    advance (std::pow (1.0 - glideCoefficient, numSamples));
    gain = aimedGain = gainFor (values);
}

bool LevelMatch::isGliding() const noexcept
{
    if (gain != aimedGain)
        return true;
    // As a glide ends: in rounding, once a step leaves every value as it is.
    for (int k = 0; k < numSlots; ++k)
        if ((targets[k] - values[k]) * glideCoefficient + values[k] != values[k])
            return true;
    return false;
}

void LevelMatch::setAutoLevel (double value) noexcept
{
    targets[autoLevelShare] = value > 0.5 ? 1.0 : 0.0;
}

void LevelMatch::setPreGain (double gainDb) noexcept
{
    targets[gainDivisor] = DriveStage::gainDivisorFor (gainDb);
}

void LevelMatch::setPreDrive (double factor) noexcept
{
    targets[driveFactor] = factor;
}

void LevelMatch::setHfGain (double position) noexcept
{
    targets[shelfPosition] = position;
}

void LevelMatch::setHighPass (double value) noexcept
{
    targets[highPassWeight] = value > 0.5 ? 1.0 : 0.0;
}

void LevelMatch::setHpFreq (double frequency) noexcept
{
    targets[highPassPosition] = frequency > 0.0 ? hpCornerValue (frequency) : 0.0;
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
    const double added = withoutHighPass + (withHighPass - withoutHighPass) * settings[highPassWeight] - channelOffsetDb;
    return std::pow (10.0, -0.05 * added * share);
}

} // namespace Kestrune
