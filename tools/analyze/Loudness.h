#pragma once

#include <cstdint>
#include <vector>

namespace Kestrune
{
class MorvaneDsp;
}

namespace Kestrune::Analyze
{
/** A signal of one or more channels, each a vector of samples. */
using Channels = std::vector<std::vector<double>>;

/** ITU-R BS.1770 integrated loudness (LUFS, gated as EBU R 128 gates it) of `channels`, each
    weighted 1 (left, right, or a mono programme). -inf for silence. */
double integratedLoudness (const Channels& channels, double sampleRate);

/** Pink noise (-3 dB an octave from 10 Hz to beyond 20 kHz), independent in each of `channels`,
    `seconds` long, scaled to `loudness` LUFS; the same for the same seed. */
Channels pinkNoise (int channels, double seconds, double sampleRate, double loudness, std::uint64_t seed);

/** `input` through the engine, already prepared for its channels and rate, in blocks of 512. */
Channels process (MorvaneDsp& engine, const Channels& input);

/** A parameter's index and normalised value. */
struct ParameterValue
{
    int index;
    float value;
};

/** The engine prepared at `sampleRate` for `channels` and reset, with every parameter at its
    default but those in `settings`, in place from the first sample. */
void prepareEngine (MorvaneDsp& engine, double sampleRate, int channels, const std::vector<ParameterValue>& settings);

/** How much louder (LU) a fresh engine with these settings makes `programme`: its output's
    integrated loudness less the programme's. */
double loudnessChange (const Channels& programme, double sampleRate, const std::vector<ParameterValue>& settings);

} // namespace Kestrune::Analyze
