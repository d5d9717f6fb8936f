#include "product/Dsp/LevelMatch.h"

#include "product/Dsp/DriveStage.h"
#include "product/Dsp/LoudnessTable.h"
#include "product/Dsp/MorvaneConstants.h"

#include <algorithm>
#include <cmath>

namespace Kestrune
{
namespace
{

double decibels (double factor) noexcept
{
    return 20.0 * std::log10 (factor);
}
} // namespace

void LevelMatch::prepare (const DSP::StageSetup& setup) noexcept
{
    glide.prepare (setup.sampleRate, parameterGlideSeconds);
    // A mono programme at the reference loudness carries it in one channel, 3 dB hotter than each
    // of a stereo pair's: its channel drives the shaper as a stereo channel 3 dB up would.
    const int channels = std::clamp (setup.numChannels, 1, LoudnessTable::referenceChannels);
    channelOffsetDb = 10.0 * std::log10 ((double) LoudnessTable::referenceChannels / channels);
    update();
}

void LevelMatch::setAutoLevel (double value) noexcept
{
    on = value > 0.5;
    update();
}

void LevelMatch::setPreGain (double gainDb) noexcept
{
    driveGainDb = gainDb - DriveStage::referenceGainDb;
    update();
}

void LevelMatch::setPreDrive (double factor) noexcept
{
    driveFactorDb = decibels (std::max (factor, 1.0));
    update();
}

void LevelMatch::setHfGain (double position) noexcept
{
    shelfPosition = position;
    update();
}

void LevelMatch::setHighPass (double value) noexcept
{
    highPassOn = value > 0.5;
    update();
}

void LevelMatch::setHpFreq (double frequency) noexcept
{
    highPassPosition = frequency > 0.0 ? hpCornerValue (frequency) : 0.0;
    update();
}

void LevelMatch::update() noexcept
{
    const double driveDb = driveGainDb + driveFactorDb + channelOffsetDb;
    const double added =
        LoudnessTable::loudnessGainDb (driveDb, shelfPosition, highPassOn ? highPassPosition : 0.0) - channelOffsetDb;
    compensationDb = -added;
    glide.targets[0] = on ? std::pow (10.0, 0.05 * compensationDb) : 1.0;
}

} // namespace Kestrune
