/*
 * Measures loudness with libebur128 and runs the engine over whole programmes, so that the effect
 * of a setting on loudness can be read. pinkNoise makes seeded noise and scales it using
 * integratedLoudness. loudnessChange builds a fresh engine through prepareEngine, passes the
 * programme through process, and subtracts the input's loudness from the output's. Both the meter
 * feed and the engine calls work in blocks of blockSize, and prepareEngine gives the engine that
 * same size as its block.
 */
#include "tools/analyze/Loudness.h"

#include "product/Dsp/MorvaneDsp.h"
#include "tools/common/PinkFilter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace Kestrune::Analyze
{
namespace
{
// prepareToPlay announces this as the engine's block size, and process never passes the engine a
// longer block.
constexpr int blockSize = 512;

struct MeterDeleter
{
    // ebur128_destroy takes the address of the pointer, so the deleter passes &state rather than
    // the state itself.
    void operator() (ebur128_state* state) const { ebur128_destroy (&state); }
};
} // namespace

double integratedLoudness (const Channels& channels, double sampleRate)
{
    // With no channels or no samples, the result is silence and no meter is built. Only channel
    // 0's length is checked, and every channel is then read up to that length.
    if (channels.empty() || channels[0].empty())
        return -std::numeric_limits<double>::infinity();
    const auto numChannels = (unsigned) channels.size();
    std::unique_ptr<ebur128_state, MeterDeleter> meter (ebur128_init (numChannels, (unsigned long) sampleRate, EBUR128_MODE_I));
    // A meter that cannot be created yields NaN, which keeps it apart from the -inf reported for
    // silence.
    if (meter == nullptr)
        return std::numeric_limits<double>::quiet_NaN();
    // A mono programme counts once: the meter's default for a single channel.
    std::vector<double> interleaved (blockSize * numChannels);
    const size_t length = channels[0].size();
    // Each pass interleaves up to blockSize frames, channel by channel, into the scratch buffer.
    // For example, 1000 samples go in as 512 and then 488.
    for (size_t start = 0; start < length; start += blockSize)
    {
        const size_t n = std::min ((size_t) blockSize, length - start);
        for (size_t i = 0; i < n; ++i)
            for (unsigned c = 0; c < numChannels; ++c)
                interleaved[i * numChannels + c] = channels[c][start + i];
        // n counts frames here, not individual samples.
        ebur128_add_frames_double (meter.get(), interleaved.data(), n);
    }
    double loudness = 0.0;
    if (ebur128_loudness_global (meter.get(), &loudness) != EBUR128_SUCCESS)
        return std::numeric_limits<double>::quiet_NaN();
    return loudness;
}

Channels pinkNoise (int channels, double seconds, double sampleRate, double loudness, std::uint64_t seed)
{
    // One generator feeds every channel in turn, with each channel getting its own filter. The
    // channels therefore differ from each other, while the whole set repeats for the same seed and
    // channel count.
    std::mt19937_64 random (seed);
    std::normal_distribution<double> white;
    const auto length = (size_t) std::llround (seconds * sampleRate);
    Channels noise ((size_t) channels, std::vector<double> (length));
    for (auto& channel : noise)
    {
        Tools::PinkFilter pink;
        for (auto& x : channel)
            x = pink (white (random));
    }
    // One gain for all channels moves the measured loudness onto the target. For example, noise
    // measured at -24 LUFS with a target of -18 LUFS is multiplied by 10^(0.05·6), about 2.0.
    const double gain = std::pow (10.0, 0.05 * (loudness - integratedLoudness (noise, sampleRate)));
    for (auto& channel : noise)
        for (auto& x : channel)
            x *= gain;
    return noise;
}

void prepareEngine (MorvaneDsp& engine, double sampleRate, int channels, const std::vector<ParameterValue>& settings)
{
    // prepareToPlay comes first, then every parameter is set to its default, then the settings are
    // applied over the defaults. This way nothing from an earlier use of the engine survives.
    engine.prepareToPlay (sampleRate, blockSize, channels, channels);
    for (const auto& row : MorvaneParameters::rows)
        engine.parameterChanged (row.index, row.defaultValue);
    for (const auto& setting : settings)
        engine.parameterChanged (setting.index, setting.value);
    engine.reset(); // the settings in place from the first sample, without a glide
}

double loudnessChange (const Channels& programme, double sampleRate, const std::vector<ParameterValue>& settings)
{
    // A new engine is built for each call, so no filter or gain state carries over from one
    // measurement to the next.
    MorvaneDsp engine;
    prepareEngine (engine, sampleRate, (int) programme.size(), settings);
    // If either measurement fails, the NaN carries through to the result. An output of silence
    // gives -inf.
    return integratedLoudness (process (engine, programme), sampleRate) - integratedLoudness (programme, sampleRate);
}

Channels process (MorvaneDsp& engine, const Channels& input)
{
    // The output has the input's shape. The length of channel 0 governs every channel.
    Channels output (input.size(), std::vector<double> (input.empty() ? 0 : input[0].size()));
    std::vector<const double*> in (input.size());
    std::vector<double*> out (input.size());
    const size_t length = input.empty() ? 0 : input[0].size();
    for (size_t start = 0; start < length; start += blockSize)
    {
        for (size_t c = 0; c < input.size(); ++c)
        {
            // The per-channel pointers are moved forward by start, so the engine reads and writes
            // each block in place.
            in[c] = input[c].data() + start;
            out[c] = output[c].data() + start;
        }
        // The last block may be shorter than blockSize.
        engine.processDouble ((int) std::min ((size_t) blockSize, length - start), in.data(), out.data());
    }
    return output;
}

} // namespace Kestrune::Analyze
