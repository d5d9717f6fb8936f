#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace Kestrune::Resources
{
/** A small deterministic random source (same sequence on every machine). */
class Noise
{
public:
    explicit Noise (uint32_t seed) : state (seed * 2654435761u + 1u) {}

    /** Uniform in [-1, 1). */
    float next() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (float) (state >> 8) / 8388608.0f - 1.0f;
    }

private:
    uint32_t state;
};

/** Adds a fine speckle (paint grain) of the given strength to every opaque pixel. */
void addGrain (juce::Image& image, float strength, uint32_t seed);

/** The embedded pictures that are stored without their paint grain, which costs most of a
    picture file's size and compresses not at all; Resources::image adds it as it decodes them. */
struct GrainedPicture
{
    const char* name;
    float strength;
    uint32_t seed;
};

inline constexpr GrainedPicture grainedPictures[] = {
    { "Background_png", 0.045f, 11 },
    { "About_png", 0.03f, 23 },
};

/** The grain of the named picture, or null when it is stored as it is shown. */
const GrainedPicture* grainOf (const char* name);

} // namespace Kestrune::Resources
