#pragma once

#include <limits>

namespace Kestrune
{
/** The most channels the engine and its stages keep state for: mono or stereo, what the
    processor and every format's wrapper accept. */
constexpr int maxEngineChannels = 2;

/** The engine runs a block through its chain in chunks of up to this many samples, each stage
    over the whole chunk before the next one. */
constexpr int chunkLength = 32;

/** +60 dBFS: input samples beyond it (and NaN and infinities) enter as silence. No real signal
    reaches it, while a single absurd sample would duck the output for seconds. */
constexpr double maxInputMagnitude = 1000.0;

/** Every parameter-driven value glides to a new setting with this time constant. */
constexpr double parameterGlideSeconds = 0.05;

/** The rate the stages are designed for when a host prepares at a rate that is no positive
    finite number (a VST3 host cannot be refused): an infinite rate runs as the highest rate a
    host offers, anything else as an ordinary one. Every positive finite rate is taken as given. */
constexpr double highestDesignRate = 768000.0;
constexpr double fallbackDesignRate = 48000.0;

inline double designRate (double sampleRate) noexcept
{
    if (sampleRate > 0.0 && sampleRate <= std::numeric_limits<double>::max())
        return sampleRate;
    return sampleRate > 0.0 ? highestDesignRate : fallbackDesignRate; // +inf; NaN, zero or negative
}

} // namespace Kestrune
