#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace Kestrune::KnobArtwork
{
/** The look of one knob family. */
struct KnobStyle
{
    juce::Colour cap;     // the top of the knob
    juce::Colour skirt;   // the fluted skirt
    juce::Colour pointer; // the pointer line
    bool turnedHalfway;   // true for the SHELF knob: zero at the bottom
};

/** One knob strip: 101 square frames in one column, frame 0 at the top, transparent outside
    the knob; its name is the one the editor asks for. */
struct StripDesign
{
    const char* name;
    KnobStyle style;
    int frameSize;    // pixels, twice the knob's logical size
    float bodyRadius; // pixels
};

constexpr int framesPerStrip = 101;

/** The panel's knob strips: GAIN and CRANK, SHELF, TRIM, the smaller FREQ knob and the MIX knob. */
const std::array<StripDesign, 5>& strips();

/** Paints a knob with its centre at `c`, skirt radius `r`, pointer at `angle` (radians clockwise
    from straight up). */
void paintKnob (juce::Graphics& g, const KnobStyle& style, juce::Point<float> c, float r, double angle);

/** Paints frame `frame` of a strip in the strip's own coordinates. */
void paintFrame (juce::Graphics& g, const StripDesign& strip, int frame);

/** The strip with the given name, drawn a frame at a time as frames are shown and shared by every
    editor in the process while one holds it; an invalid image for an unknown name. */
juce::Image strip (const char* name);

} // namespace Kestrune::KnobArtwork
