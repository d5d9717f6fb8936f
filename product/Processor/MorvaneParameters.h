#pragma once

#include "framework/base_processor/ControlRange.h"
#include "product/Processor/MorvaneParameterIndex.h"

#include <juce_core/juce_core.h>

namespace Kestrune::MorvaneParameters
{
/** A value text that shows the linear quantity scale * v + offset of the parameter's value v
    (0..1): rounded to `decimals` places, cut to `width` characters, then the unit. */
struct LinearText
{
    double scale;
    double offset;
    int decimals;
    int width;
    const char* unit;

    juce::String text (float v) const;
    /** The number a typed text starts with, mapped back to 0..1 (not clamped). */
    float fromText (const juce::String& typed) const;
    /** The quantity's range as hosts' own controls show it, in the text's unit. */
    ControlRange controlRange() const;
};

enum class TextStyle
{
    onOff,   // a switch: "Off", "On"
    linear,  // a number with a unit, as `linear` describes
    hpCorner // the high-pass corner in Hz, interpolated over the corner table
};

/** One parameter as the host sees it. */
struct Row
{
    Index index;
    const char* id; // also its name
    float defaultValue;
    TextStyle style;
    bool isMeta;     // moves another parameter (the gain-trim link), as hosts are told
    LinearText linear;
};

/** Every parameter, in the order the host lists them. */
extern const Row rows[count];

/** The row of an index. */
const Row& row (Index index);

/** Choices of the switches. */
const juce::StringArray& onOff();

/** The high-pass corner's value text ("80.0 Hz") and its reading of typed text: a frequency
    over the same corner table, so "80 Hz" reads as the value that shows "80.0 Hz" (0.5). */
juce::String hpCornerText (float v);
float hpCornerFromText (const juce::String& typed);

} // namespace Kestrune::MorvaneParameters
