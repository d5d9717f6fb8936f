#pragma once

namespace Kestrune
{
/** The most channels the engine and its stages keep state for: mono or stereo, what the
    processor and every format's wrapper accept. */
constexpr int maxEngineChannels = 2;

/** The engine runs a block through its chain in chunks of up to this many samples, each stage
    over the whole chunk before the next one. */
constexpr int chunkLength = 32;

/** Every parameter-driven value glides to a new setting with this time constant. */
constexpr double parameterGlideSeconds = 0.05;

} // namespace Kestrune
