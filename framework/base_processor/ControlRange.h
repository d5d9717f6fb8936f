#pragma once

namespace Kestrune
{
/** How a parameter shows on a host's own controls (LV2 control ports, CLAP values): the range
    in the unit its value text shows where that mapping is linear, otherwise 0..1. A selector's
    values are its choice numbers 0..steps. */
struct ControlRange
{
    float minimum = 0.0f;
    float maximum = 1.0f;
    const char* unit = ""; // as the value text shows it ("dB"), or empty
    int steps = 0;         // 0 for a continuous control; a switch has 1

    bool isSwitch() const noexcept { return steps == 1; }

    /** The control's value for a normalised parameter value (0..1). */
    float plain (float normalised) const noexcept { return minimum + normalised * (maximum - minimum); }

    /** The normalised value (0..1) of a control value; out-of-range and NaN values are brought
        into range. A switch keeps the value as it is and reads it as on from one half up. */
    float normalised (float plainValue) const noexcept
    {
        if (! (plainValue >= minimum)) // also NaN
            return 0.0f;
        if (plainValue >= maximum)
            return 1.0f;
        return (plainValue - minimum) / (maximum - minimum);
    }
};

} // namespace Kestrune
