/*
 * Holds the factory presets as a compile-time table: each Row is a display name plus one
 * normalised Setting per parameter. Row::value finds a parameter's setting by searching the row,
 * so the order of settings within a row does not matter. A static_assert over the whole table
 * rejects, at build time, any row that omits a parameter or names one twice, which is what keeps
 * value's fallback return unused for the table's rows.
 */
#pragma once

#include "product/Processor/MorvaneParameters.h"

namespace Kestrune::MorvanePresets
{
/** One parameter's normalised value in a preset. */
struct Setting
{
    MorvaneParameters::Index parameter;
    float value;
};

/** A factory preset: a value for every parameter, each named. */
struct Row
{
    const char* name;
    // Sized by the parameter count, so a row with fewer initialisers still compiles; leaving one
    // out is not a compile error by itself, and the check at the end of the file is what catches
    // it.
    Setting settings[MorvaneParameters::count];

    /** The preset's value of a parameter. */
    constexpr float value (MorvaneParameters::Index parameter) const
    {
        // A linear search, constexpr so it also works in constant expressions; with one entry per
        // parameter it returns on the first match.
        for (const auto& s : settings)
            if (s.parameter == parameter)
                return s.value;
        return 0.0f; // never reached: every row names every parameter
    }
};

namespace P = MorvaneParameters;

// Row order is the preset order: createPresets walks this table front to back and adds each row as
// the next preset.
inline constexpr Row table[] = {
    { "Default",
      { { P::power, 1 },
        { P::phase, 0 },
        { P::highPass, 0 },
        { P::preGain, 0.5f },
        { P::preDrive, 0 },
        { P::hpFreq, 0.5f },
        { P::trim, 0.5f },
        { P::hfGain, 0.5f },
        { P::autoLevel, 0 },
        { P::mix, 1 },
        { P::quality, 0.5f },
        { P::renderQuality, 0 } } },
    { "Subtle Scream",
      { { P::power, 1 },
        { P::phase, 0 },
        { P::highPass, 0 },
        { P::preGain, 0.54f },
        { P::preDrive, 0 },
        { P::hpFreq, 0.5f },
        { P::trim, 0.46f },
        { P::hfGain, 0.545f },
        { P::autoLevel, 0 },
        { P::mix, 1 },
        { P::quality, 0.5f },
        { P::renderQuality, 0 } } },
    { "Scary Sweet",
      { { P::power, 1 },
        { P::phase, 0 },
        { P::highPass, 0 },
        { P::preGain, 0.565f },
        { P::preDrive, 0 },
        { P::hpFreq, 0.5f },
        { P::trim, 0.425f },
        { P::hfGain, 0.615f },
        { P::autoLevel, 0 },
        { P::mix, 1 },
        { P::quality, 0.5f },
        { P::renderQuality, 0 } } },
    { "Dull Noise",
      { { P::power, 1 },
        { P::phase, 0 },
        { P::highPass, 0 },
        { P::preGain, 0.45f },
        { P::preDrive, 0 },
        { P::hpFreq, 0.5f },
        { P::trim, 0.565f },
        { P::hfGain, 0.425f },
        { P::autoLevel, 0 },
        { P::mix, 1 },
        { P::quality, 0.5f },
        { P::renderQuality, 0 } } },
    { "Killing Spree",
      { { P::power, 1 },
        { P::phase, 0 },
        { P::highPass, 0 },
        { P::preGain, 1 },
        { P::preDrive, 0 },
        { P::hpFreq, 0.5f },
        { P::trim, 0 },
        { P::hfGain, 0.5f },
        { P::autoLevel, 0 },
        { P::mix, 1 },
        { P::quality, 0.5f },
        { P::renderQuality, 0 } } },
    { "Tiny Monster",
      { { P::power, 1 },
        { P::phase, 0 },
        { P::highPass, 1 },
        { P::preGain, 0.595f },
        { P::preDrive, 0.50956f },
        { P::hpFreq, 0.976705f },
        { P::trim, 0.317827f },
        { P::hfGain, 0.825909f },
        { P::autoLevel, 0 },
        { P::mix, 1 },
        { P::quality, 0.5f },
        { P::renderQuality, 0 } } },
};

/** Whether a row names every parameter exactly once. A row that leaves one out fills its last
    settings with the first parameter, which then appears twice. */
constexpr bool namesEveryParameterOnce (const Row& row)
{
    for (int p = 0; p < MorvaneParameters::count; ++p)
    {
        int times = 0;
        for (const auto& s : row.settings)
            times += s.parameter == p ? 1 : 0;
        // Both a missing parameter (times 0) and a duplicate (times 2 or more) fail the row.
        if (times != 1)
            return false;
    }
    return true;
}

constexpr bool everyRowIsComplete()
{
    for (const auto& row : table)
        if (! namesEveryParameterOnce (row))
            return false;
    return true;
}
// An incomplete or duplicated row stops the build here instead of yielding a preset with a silent
// 0 value.
static_assert (everyRowIsComplete(), "every factory preset gives every parameter its value");

} // namespace Kestrune::MorvanePresets
