#pragma once

namespace Kestrune::DSP
{
/** What every stage of a chain is prepared for. */
struct StageSetup
{
    double sampleRate;
    int numChannels;
};

/** Marks, in a chain's list of stages, where the oversampled part ends: the stage just before it
    runs its decimation over a chunk (`decimate<L, eightLanes> (frames, length)`) once its kernel
    has upsampled the whole chunk. At 1x the stages on both sides run in one loop. */
struct Decimation
{
    void prepare (const StageSetup&) noexcept {}
    void reset() noexcept {}
    bool isGliding() const noexcept { return false; }
    void skip (int) noexcept {}
};

} // namespace Kestrune::DSP
