#pragma once

namespace Kestrune::LoudnessTable
{
/** The loudness the channel adds (dB, ITU-R BS.1770 integrated) to a stereo programme of pink
    noise at the reference loudness, with TRIM at 0 dB, as measured on the real engine by
    morvane-level-table (tools/level_table), over a grid of its settings:

      - the drive into the shaper, GAIN - 48 dB + CRANK in dB (the two multiply one signal);
      - the SHELF potentiometer's position, 0..1;
      - the high-pass as the "HP Freq" value, 0 (off) .. 1 (320 Hz); with its switch off, 0.

    The channel is a driven shaper between saturating transformers, so the loudness it adds
    depends on all three together (a clipped signal is brighter, which the shelf then weighs);
    no sum of separate curves comes within half a decibel of it, a table over the three does. */
constexpr double referenceLoudness = -18.0; // LUFS
constexpr int referenceChannels = 2;

constexpr double firstDriveDb = -30.0; // GAIN 18 dB, CRANK x1
constexpr double driveStepDb = 2.0;
constexpr int numDrives = 38; // to +44 dB: GAIN 78 dB, CRANK x5
constexpr int numShelfPositions = 17;
constexpr int numHighPassPositions = 5; // off and the four corners

/** The measurements, by drive, shelf position and high-pass position (generated). */
extern const float gainDb[numDrives][numShelfPositions][numHighPassPositions];

/** The drive (dB) of a grid row, and the positions of a grid column and layer. */
constexpr double driveDbAt (int i) noexcept
{
    return firstDriveDb + driveStepDb * i;
}
constexpr double shelfPositionAt (int j) noexcept
{
    return (double) j / (numShelfPositions - 1);
}
constexpr double highPassPositionAt (int k) noexcept
{
    return (double) k / (numHighPassPositions - 1);
}

/** The loudness the channel adds at any setting: the table interpolated linearly in each of its
    three directions, each held to the table's range. */
double loudnessGainDb (double driveDb, double shelfPosition, double highPassPosition) noexcept;

} // namespace Kestrune::LoudnessTable
