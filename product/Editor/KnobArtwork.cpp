/*
 * Draws the panel's knob film strips in code and shares them through JUCE's image cache. strip()
 * finds a name among the five designs of strips() and returns the cached image for that name if
 * one is held; otherwise it has DrawnFilmStrip build a strip whose frames paintFrame draws.
 * paintFrame places each frame's knob in its own square of the single column and turns frame
 * number into pointer angle, and paintKnob layers shadow, fluted skirt, domed cap and pointer.
 */
#include "product/Editor/KnobArtwork.h"

#include "framework/gui/DrawnFilmStrip.h"
#include "product/Editor/MorvaneLayout.h"

#include <cmath>
#include <cstring>

namespace Kestrune::KnobArtwork
{
namespace
{
// Angles run clockwise from straight up with y growing downward: angle 0 gives the point radius
// above the centre, pi/2 the point radius to its right.
juce::Point<float> polar (juce::Point<float> centre, float radius, double angle)
{
    return centre + juce::Point<float> ((float) std::sin (angle), (float) -std::cos (angle)) * radius;
}

/** JUCE's image cache keeps a strip while an editor holds it and a few seconds after, so editors
    opened one after another share the frames already drawn. */
juce::int64 cacheKey (const StripDesign& strip)
{
    return (juce::String ("Morvane knob strip ") + strip.name).hashCode64();
}
} // namespace

// Each frame size and body radius doubles the logical size named above: a 148 box gives 296, a 50
// radius gives 100.
const std::array<StripDesign, 5>& strips()
{
    // Knob bodies: 50 logical pixels of radius in a 148 box, 37 in the FREQ knob's 110 box, 26 in
    // the MIX knob's 76 box.
    static const std::array<StripDesign, 5> designs { {
        { "KnobLeft_png",
          { juce::Colour (0xff8e1f1a), juce::Colour (0xff2b2d30), juce::Colour (0xfff4f1e6), false },
          296,
          100.0f },
        { "KnobRightA_png",
          { juce::Colour (0xff2a4a6b), juce::Colour (0xff2b2d30), juce::Colour (0xfff4f1e6), true },
          296,
          100.0f },
        { "KnobRightB_png",
          { juce::Colour (0xff3a3d41), juce::Colour (0xff2b2d30), juce::Colour (0xfff4f1e6), false },
          296,
          100.0f },
        { "KnobCenter_png",
          { juce::Colour (0xff1e2023), juce::Colour (0xff2b2d30), juce::Colour (0xffe8d28f), false },
          220,
          74.0f },
        { "KnobMix_png", { juce::Colour (0xff55595e), juce::Colour (0xff2b2d30), juce::Colour (0xfff4f1e6), false }, 152, 52.0f },
    } };
    return designs;
}

void paintKnob (juce::Graphics& g, const KnobStyle& style, juce::Point<float> c, float r, double angle)
{
    // Drop shadow on the panel, lit from the upper left.
    for (int i = 5; i > 0; --i)
    {
        g.setColour (juce::Colours::black.withAlpha (0.07f));
        g.fillEllipse (
            juce::Rectangle<float> (2 * (r + i * 0.7f), 2 * (r + i * 0.7f)).withCentre (c.translated (r * 0.05f, r * 0.09f)));
    }

    // Fluted skirt: the flutes turn with the knob, the light does not.
    const auto skirt = juce::Rectangle<float> (2 * r, 2 * r).withCentre (c);
    // The frame's fixed corners, not the angle, set this gradient, so the shading stays put while
    // the flutes rotate.
    juce::ColourGradient skirtShade (style.skirt.brighter (0.5f), skirt.getX(), skirt.getY(), style.skirt.darker (0.6f),
                                     skirt.getRight(), skirt.getBottom(), false);
    g.setGradientFill (skirtShade);
    g.fillEllipse (skirt);
    const int flutes = 36;
    for (int i = 0; i < flutes; ++i)
    {
        const double a = angle + i * juce::MathConstants<double>::twoPi / flutes;
        // light is 1 for a flute at -3pi/4 and 0 at pi/4: the groove's alpha then goes from 0.22
        // to 0.42 as its highlight fades from 0.10 to nothing.
        const float light = 0.5f + 0.5f * (float) std::cos (a + juce::MathConstants<double>::pi * 0.75);
        g.setColour (juce::Colours::black.withAlpha (0.22f + 0.2f * (1.0f - light)));
        g.drawLine ({ polar (c, r * 0.80f, a), polar (c, r * 0.985f, a) }, r * 0.045f);
        g.setColour (juce::Colours::white.withAlpha (0.10f * light));
        g.drawLine ({ polar (c, r * 0.80f, a + 0.05), polar (c, r * 0.97f, a + 0.05) }, r * 0.02f);
    }
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (skirt.reduced (0.5f), r * 0.02f);

    // Cap with a domed highlight.
    const float capRadius = r * 0.74f;
    const auto cap = juce::Rectangle<float> (2 * capRadius, 2 * capRadius).withCentre (c);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (cap.translated (r * 0.02f, r * 0.04f).expanded (r * 0.02f));
    juce::ColourGradient dome (style.cap.brighter (0.55f), c.x - capRadius * 0.45f, c.y - capRadius * 0.55f,
                               style.cap.darker (0.45f), c.x + capRadius * 0.7f, c.y + capRadius * 0.9f, true);
    dome.addColour (0.35, style.cap);
    g.setGradientFill (dome);
    g.fillEllipse (cap);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawEllipse (cap.reduced (r * 0.03f), r * 0.02f);

    // Pointer: a white line from near the centre across the skirt.
    const auto inner = polar (c, r * 0.18f, angle), outer = polar (c, r * 0.96f, angle);
    // The pointer's shadow is drawn first, wider and moved down-right, so a dark rim shows beside
    // the coloured line drawn over it.
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.drawLine ({ inner.translated (r * 0.01f, r * 0.02f), outer.translated (r * 0.01f, r * 0.02f) }, r * 0.085f);
    g.setColour (style.pointer);
    g.drawLine ({ inner, outer }, r * 0.065f);
}

void paintFrame (juce::Graphics& g, const StripDesign& strip, int frame)
{
    // Frame i's square spans y from i to i + 1 frame sizes: in a 296 px strip, frame 2's centre is
    // at (148, 740).
    const auto centre = juce::Point<float> (strip.frameSize * 0.5f, strip.frameSize * (frame + 0.5f));
    // frame / 100 spreads the 101 frames over travel 0..1, so frame 50 gives travel 0.5.
    paintKnob (g, strip.style, centre, strip.bodyRadius, MorvaneLayout::pointerAngle (frame / 100.0, strip.style.turnedHalfway));
}

juce::Image strip (const char* name)
{
    for (const auto& design : strips())
    {
        // A null name matches no design and falls through to the invalid image.
        if (name == nullptr || std::strcmp (name, design.name) != 0)
            continue;
        const auto key = cacheKey (design);
        auto image = juce::ImageCache::getFromHashCode (key);
        if (! image.isValid())
        {
            // The callback keeps a reference to the design, which stays valid after this returns
            // because strips() holds it in a static array.
            image = DrawnFilmStrip::create (design.frameSize, design.frameSize, framesPerStrip,
                                            [&design] (juce::Graphics& g, int frame) { paintFrame (g, design, frame); });
            if (image.isValid()) // none without room for it: the knob then draws nothing
                juce::ImageCache::addImageToCache (image, key);
        }
        return image;
    }
    return {};
}

} // namespace Kestrune::KnobArtwork
