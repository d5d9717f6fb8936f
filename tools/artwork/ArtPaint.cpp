/*
 * Painting routines for product artwork, built on juce::Graphics: a software ARGB canvas, a
 * sheened panel surface, a screw head, engraved lettering and dial ticks. Each routine draws in
 * layers whose order makes the effect: a shadow before the face, and for text a dark offset copy,
 * then a light offset copy, then the ink on top. polar turns an angle measured clockwise from
 * twelve o'clock into screen coordinates, and paintTick builds on it.
 */
#include "tools/artwork/ArtPaint.h"

#include <cmath>

namespace Kestrune::Artwork
{
juce::Image newPicture (int width, int height)
{
    // A software image keeps its pixels in memory. Clearing it at creation starts the picture
    // fully transparent.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    return image;
}

void paintPanelFace (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour base)
{
    // A vertical gradient, since x is the same at both ends. The stops at 0.35 and 0.8 shape the
    // fall from highlight to shadow.
    juce::ColourGradient sheen (base.brighter (0.18f), area.getX(), area.getY(), base.darker (0.22f), area.getX(),
                                area.getBottom(), false);
    sheen.addColour (0.35, base.brighter (0.06f));
    sheen.addColour (0.8, base.darker (0.08f));
    g.setGradientFill (sheen);
    g.fillRect (area);

    // A broad diagonal reflection, as on a painted front under studio lights.
    juce::ColourGradient glare (juce::Colours::white.withAlpha (0.0f), area.getX(), area.getBottom(),
                                juce::Colours::white.withAlpha (0.0f), area.getRight(), area.getY(), false);
    glare.addColour (0.45, juce::Colours::white.withAlpha (0.05f));
    glare.addColour (0.55, juce::Colours::white.withAlpha (0.0f));
    g.setGradientFill (glare);
    g.fillRect (area);
}

void paintScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle)
{
    const auto disc = juce::Rectangle<float> (radius * 2, radius * 2).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // The drop shadow is offset down and right and made slightly larger, and it is painted first
    // so the head covers most of it.
    g.fillEllipse (disc.translated (0.6f, 0.9f).expanded (0.6f));

    // Light at the top-left fading to dark at the bottom-right makes the head look lit from the
    // upper left.
    juce::ColourGradient head (juce::Colour (0xffe4e6e8), disc.getX(), disc.getY(), juce::Colour (0xff6d7278), disc.getRight(),
                               disc.getBottom(), false);
    head.addColour (0.5, juce::Colour (0xffa9adb2));
    g.setGradientFill (head);
    g.fillEllipse (disc);
    g.setColour (juce::Colour (0xff3d4146));
    g.drawEllipse (disc, radius * 0.08f);

    const float slot = radius * 0.72f;
    // Two strokes a quarter turn apart form the cross. Each has a dark groove and a thin highlight
    // offset down and right.
    for (float a : { slotAngle, slotAngle + juce::MathConstants<float>::halfPi })
    {
        const auto d = juce::Point<float> (std::cos (a), std::sin (a)) * slot;
        g.setColour (juce::Colour (0xff2a2d31));
        g.drawLine ({ centre - d, centre + d }, radius * 0.26f);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.drawLine ({ centre - d + juce::Point<float> (0.4f, 0.5f), centre + d + juce::Point<float> (0.4f, 0.5f) },
                    radius * 0.07f);
    }
}

void engraveText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                  juce::Justification justification, juce::Colour ink)
{
    g.setFont (font);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // The dark copy sits half a pixel up and the light copy 0.6 px down. The ink drawn last covers
    // them, so only their edges show.
    g.drawText (text, area.translated (0.0f, -0.5f), justification, false);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawText (text, area.translated (0.0f, 0.6f), justification, false);
    g.setColour (ink);
    g.drawText (text, area, justification, false);
}

void engraveTextAt (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Point<float> centre,
                    juce::Colour ink)
{
    // The box is padded by 4 px in width and 2 px in height so the centred text fits inside it.
    const float width = font.getStringWidthFloat (text) + 4.0f;
    const float height = font.getHeight() + 2.0f;
    engraveText (g, text, font, juce::Rectangle<float> (width, height).withCentre (centre), juce::Justification::centred, ink);
}

juce::Point<float> polar (juce::Point<float> centre, float radius, double angle)
{
    // y uses -cos because screen y grows downward: angle 0 points up and pi/2 points right.
    return centre + juce::Point<float> ((float) std::sin (angle), (float) -std::cos (angle)) * radius;
}

void paintTick (juce::Graphics& g, juce::Point<float> centre, float r1, float r2, double angle, float thickness, juce::Colour ink)
{
    g.setColour (ink);
    g.drawLine ({ polar (centre, r1, angle), polar (centre, r2, angle) }, thickness);
}

} // namespace Kestrune::Artwork
