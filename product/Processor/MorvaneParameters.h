#pragma once

#include "product/Dsp/MorvaneConstants.h"

namespace Kestrune::MorvaneParameters
{
/** Every parameter, by its code name, in the order hosts list them. */
enum Index : int
{
    power,
    phase,
    highPass,
    preGain,
    preDrive,
    hpFreq,
    trim,
    hfGain,
    // Beyond the original channel: the level match and the dry/wet blend after TRIM.
    autoLevel,
    mix,
    // How cleanly the drive runs: the oversampling, live and while the host renders.
    quality,
    renderQuality,
    count
};

/** A value text that shows the linear quantity scale * v + offset of the parameter's value v
    (0..1): rounded to `decimals` places, cut to `width` characters, then the unit. */
struct LinearText
{
    double scale;
    double offset;
    int decimals;
    int width;
    const char* unit;
};

enum class TextStyle
{
    onOff,    // a switch: "Off", "On"
    linear,   // a number with a unit, as `linear` describes
    hpCorner, // the high-pass corner in Hz, interpolated over the corner table
    choice    // one of a list of named choices; the stage takes the choice's number
};

/** The names of a selector's choices, in order. */
struct ChoiceTexts
{
    const char* const* names;
    int count;
};

inline constexpr const char* qualityChoices[] = { "Eco", "Standard", "High" };
inline constexpr const char* renderQualityChoices[] = { "As Quality", "High" };

/** What the stage that reads a parameter takes: the value in the unit its text shows (dB, a
    factor, Hz; a switch 0 or 1), or, where the text is only the panel's printed scale, the
    control's own position 0..1. */
enum class StageValue
{
    inTextUnits,
    position
};

/** One parameter's declaration. The id is what hosts and stored sessions know it by (the CLAP
    id and the LV2 symbol derive from it): it never changes. The name is what hosts show. */
struct Row
{
    Index index;
    const char* id;
    const char* name;
    float defaultValue;
    TextStyle style;
    bool isMeta; // moves another parameter (the gain-trim link), as hosts are told
    LinearText linear;
    StageValue stageValue = StageValue::inTextUnits;
    ChoiceTexts choices = { nullptr, 0 };
};

inline constexpr LinearText noLinearText { 1.0, 0.0, 0, 0, "" };

// Two-digit negative values are cut to one decimal by the width ("-30.0 dB" next to "30.00 dB").
inline constexpr Row rows[count] = {
    { power, "Power", "Power", 1.0f, TextStyle::onOff, false, noLinearText },
    { phase, "Phase", "Phase", 0.0f, TextStyle::onOff, false, noLinearText },
    { highPass, "High pass", "High pass", 0.0f, TextStyle::onOff, false, noLinearText },
    { preGain, "Pre Gain", "Pre Gain", 0.5f, TextStyle::linear, true, { 60.0, 18.0, 2, 5, " dB" } },
    { preDrive, "Pre Drive", "Pre Drive", 0.0f, TextStyle::linear, false, { 4.0, 1.0, 2, 4, "" } },
    { hpFreq, "HP Freq", "HP Freq", 0.5f, TextStyle::hpCorner, false, noLinearText },
    { trim, "Trim", "Trim", 0.5f, TextStyle::linear, true, { 60.0, -30.0, 2, 5, " dB" } },
    // The shelf's real gain follows the circuit, not the printed scale: its stage takes the
    // potentiometer's position.
    { hfGain, "HF Gain", "HF Gain", 0.5f, TextStyle::linear, false, { 30.0, -15.0, 2, 5, " dB" }, StageValue::position },
    { autoLevel, "Auto Level", "Auto Level", 0.0f, TextStyle::onOff, false, noLinearText },
    // The stage takes the wet share 0..1, the position itself.
    { mix, "Mix", "Mix", 1.0f, TextStyle::linear, false, { 100.0, 0.0, 0, 3, " %" }, StageValue::position },
    { quality,
      "Quality",
      "Quality",
      0.5f,
      TextStyle::choice,
      false,
      noLinearText,
      StageValue::inTextUnits,
      { qualityChoices, 3 } },
    { renderQuality,
      "Render Quality",
      "Render Quality",
      0.0f,
      TextStyle::choice,
      false,
      noLinearText,
      StageValue::inTextUnits,
      { renderQualityChoices, 2 } },
};

constexpr bool rowsFollowTheIndex()
{
    for (int i = 0; i < count; ++i)
        if (rows[i].index != i)
            return false;
    return true;
}
static_assert (rowsFollowTheIndex(), "each parameter's row stands at its index");

/** A normalised value (0..1) as the parameter's stage takes it. */
inline double stageValue (const Row& row, float v) noexcept
{
    if (row.stageValue == StageValue::position)
        return v;
    switch (row.style)
    {
        case TextStyle::linear: return row.linear.scale * v + row.linear.offset;
        case TextStyle::hpCorner: return hpCornerFrequency (v);
        case TextStyle::choice: return (double) (int) (v * (float) (row.choices.count - 1) + 0.5f); // the choice's number
        case TextStyle::onOff: break;
    }
    return v;
}

} // namespace Kestrune::MorvaneParameters
