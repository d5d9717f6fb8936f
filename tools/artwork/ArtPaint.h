#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Kestrune::Artwork
{
/** The typefaces every picture is lettered with, loaded from font files so that the pictures
    come out the same on every machine. */
struct Fonts
{
    juce::Typeface::Ptr regular, semibold, bold;

    juce::Font regularAt (float height) const { return juce::Font (regular).withHeight (height); }
    juce::Font semiboldAt (float height) const { return juce::Font (semibold).withHeight (height); }
    juce::Font boldAt (float height) const { return juce::Font (bold).withHeight (height); }
};

/** A new ARGB picture of the given pixel size, cleared to transparent. */
juce::Image newPicture (int width, int height);

/** Painted steel: a soft vertical sheen over the base colour. */
void paintPanelFace (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour base);

/** A cross-head screw seen from the front, lit from the upper left. */
void paintScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);

/** Text as engraved and filled with paint: a dark edge above, a faint highlight below. */
void engraveText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                  juce::Justification justification, juce::Colour ink);

/** Text centred on a point. */
void engraveTextAt (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Point<float> centre,
                    juce::Colour ink);

/** A point at `radius` from `centre` in the direction `angle` (radians clockwise from up). */
juce::Point<float> polar (juce::Point<float> centre, float radius, double angle);

/** A printed tick from radius r1 to r2 at `angle`. */
void paintTick (juce::Graphics& g, juce::Point<float> centre, float r1, float r2, double angle, float thickness,
                juce::Colour ink);

} // namespace Kestrune::Artwork
