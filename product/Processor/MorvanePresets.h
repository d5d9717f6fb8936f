#pragma once

#include "product/Processor/MorvaneParameterIndex.h"

namespace Kestrune::MorvanePresets
{
struct Row
{
    const char* name;
    float values[MorvaneParameters::count]; // normalised, in parameter-index order
};

/** Power, High pass, Phase, Pre Gain, Trim, HF Gain, Pre Drive, HP Freq. */
inline constexpr Row table[] = {
    { "Default", { 1, 0, 0, 0.5f, 0.5f, 0.5f, 0, 0.5f } },
    { "Subtle Scream", { 1, 0, 0, 0.54f, 0.46f, 0.545f, 0, 0.5f } },
    { "Scary Sweet", { 1, 0, 0, 0.565f, 0.425f, 0.615f, 0, 0.5f } },
    { "Dull Noise", { 1, 0, 0, 0.45f, 0.565f, 0.425f, 0, 0.5f } },
    { "Killing Spree", { 1, 0, 0, 1, 0, 0.5f, 0, 0.5f } },
    { "Tiny Monster", { 1, 1, 0, 0.595f, 0.317827f, 0.825909f, 0.50956f, 0.976705f } },
};

} // namespace Kestrune::MorvanePresets
