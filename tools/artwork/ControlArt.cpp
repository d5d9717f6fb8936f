/*
 * Paints the switch, signal-lamp and bottom-bar button strips as pictures. Each public painter
 * creates one picture with newPicture and paints fixed-size frames into it, stacked top to bottom,
 * so frame n sits n frame-heights down. paintSwitch and paintGear are private helpers. The banner
 * and settings button share paintBarButton, which supplies each frame's area and ink.
 */
#include "tools/artwork/ControlArt.h"

#include <cmath>

namespace Kestrune::Artwork
{
namespace
{
void paintSwitch (juce::Graphics& g, juce::Rectangle<float> frame, juce::Colour lamp, bool pressed, bool lit)
{
    const auto c = frame.getCentre();
    const float r = 36.0f; // cap radius in pixels: 18 logical, inside the panel's switch hole
    // When pressed, the shadow offset shrinks from (1, 2.5) to (0.4, 1.0), so the cap looks pushed
    // in.
    const float depth = pressed ? 0.4f : 1.0f;

    const auto cap = juce::Rectangle<float> (2 * r, 2 * r).withCentre (c);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillEllipse (cap.translated (1.0f * depth, 2.5f * depth).expanded (1.5f));
    juce::ColourGradient body (juce::Colour (0xff5a5f66), cap.getX(), cap.getY(), juce::Colour (0xff17191c), cap.getRight(),
                               cap.getBottom(), false);
    g.setGradientFill (body);
    g.fillEllipse (cap);
    g.setColour (juce::Colours::white.withAlpha (pressed ? 0.10f : 0.22f));
    g.drawEllipse (cap.reduced (1.5f), 1.5f);

    // Lamp lens in the middle of the cap.
    const float lr = r * 0.58f;
    const auto lens = juce::Rectangle<float> (2 * lr, 2 * lr).withCentre (c);
    if (lit)
    {
        // Six translucent rings, each 1.6 pixels wider than the last, cover the lens six times and
        // the outer band once, so the halo fades outward.
        for (int i = 6; i > 0; --i)
        {
            g.setColour (lamp.withAlpha (0.07f));
            g.fillEllipse (lens.expanded ((float) i * 1.6f));
        }
        juce::ColourGradient glow (lamp.brighter (0.9f), c.x - lr * 0.2f, c.y - lr * 0.3f, lamp.darker (0.15f), c.x + lr,
                                   c.y + lr, true);
        g.setGradientFill (glow);
    }
    else
    {
        juce::ColourGradient dark (lamp.darker (1.6f), c.x - lr * 0.3f, c.y - lr * 0.4f, lamp.darker (3.5f), c.x + lr, c.y + lr,
                                   true);
        g.setGradientFill (dark);
    }
    g.fillEllipse (lens);
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.55f : 0.25f));
    g.fillEllipse (juce::Rectangle<float> (lr * 0.7f, lr * 0.45f).withCentre (c.translated (-lr * 0.3f, -lr * 0.45f)));
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawEllipse (lens, 1.2f);
}

// Sixteen corners, one every pi/8 radians, alternate between tip radius r and root radius 0.76 r.
// Each corner adds two points 0.17 radians either side of its angle, which gives flat-topped
// teeth.
void paintGear (juce::Graphics& g, juce::Point<float> c, float r, juce::Colour colour)
{
    juce::Path gear;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i)
    {
        const double a0 = i * juce::MathConstants<double>::pi / teeth;
        const float radius = (i % 2 == 0) ? r : r * 0.76f;
        const auto p0 = polar (c, radius, a0 - 0.17), p1 = polar (c, radius, a0 + 0.17);
        if (i == 0)
            gear.startNewSubPath (p0);
        else
            gear.lineTo (p0);
        gear.lineTo (p1);
    }
    gear.closeSubPath();
    gear.addEllipse (juce::Rectangle<float> (r * 0.8f, r * 0.8f).withCentre (c));
    // Even-odd filling turns the 0.4 r circle into a hole. For r = 17 the tips reach 17, the roots
    // about 12.9 and the hole 6.8.
    gear.setUsingNonZeroWinding (false);
    g.setColour (colour);
    g.fillPath (gear);
}
} // namespace

// Frames are 100 x 109 and row 1 is pressed. Only column 0 lights its lamp, so with darkColumn the
// picture is 200 x 218 and its second column shows the press with the lamp off.
juce::Image paintSwitchStrip (juce::Colour lamp, bool darkColumn)
{
    const int columns = darkColumn ? 2 : 1;
    auto image = newPicture (100 * columns, 218);
    juce::Graphics g (image);
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < 2; ++row)
        {
            const auto frame = juce::Rectangle<float> (100.0f * column, 109.0f * row, 100.0f, 109.0f);
            const bool pressed = row == 1;
            paintSwitch (g, frame, lamp, pressed, pressed && column == 0);
        }
    return image;
}

juce::Image paintSignalLamp()
{
    // Frames 0 to 13 step from dark to bright green in thirteenths, so frame 13 is fully bright.
    // Frame 14 is red.
    const int frames = 15;
    auto image = newPicture (44, 44 * frames);
    juce::Graphics g (image);
    for (int frame = 0; frame < frames; ++frame)
    {
        const auto c = juce::Point<float> (22.0f, 44.0f * frame + 22.0f);
        juce::Colour colour;
        if (frame == frames - 1)
            colour = juce::Colour (0xffff2a1c);
        else
            colour = juce::Colour (0xff0c2a12).interpolatedWith (juce::Colour (0xff5dff7a), frame / 13.0f);
        const float level = frame / 14.0f;

        const auto lens = juce::Rectangle<float> (30.0f, 30.0f).withCentre (c);
        // Frame 0 has no halo. The red frame adds 0.06 per ring, giving 0.12, against about 0.056
        // for frame 13.
        for (int i = 4; i > 0 && frame > 0; --i)
        {
            g.setColour (colour.withAlpha (0.06f * level + (frame == frames - 1 ? 0.06f : 0.0f)));
            g.fillEllipse (lens.expanded ((float) i * 1.5f));
        }
        juce::ColourGradient dome (colour.brighter (0.3f + level), c.x - 4, c.y - 6, colour.darker (0.5f), c.x + 12, c.y + 14,
                                   true);
        g.setGradientFill (dome);
        g.fillEllipse (lens);
        g.setColour (juce::Colours::white.withAlpha (0.18f + 0.3f * level));
        g.fillEllipse (juce::Rectangle<float> (12.0f, 7.0f).withCentre (c.translated (-4, -7)));
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawEllipse (lens, 1.0f);
    }
    return image;
}

namespace
{
/** A bottom-bar button: two frames on black, normal above pressed, the face's ink dimmed when
    pressed. */
template <typename PaintFace>
juce::Image paintBarButton (int width, PaintFace&& paintFace)
{
    auto image = newPicture (width, 108);
    juce::Graphics g (image);
    for (int frame = 0; frame < 2; ++frame)
    {
        const auto area = juce::Rectangle<float> (0.0f, 54.0f * frame, (float) width, 54.0f);
        g.setColour (juce::Colours::black);
        g.fillRect (area);
        // Frame 0 gets the light ink and frame 1 the dimmer pressed ink, each over its own black
        // fill.
        paintFace (g, area, frame == 0 ? juce::Colour (0xffd9d5c9) : juce::Colour (0xff8d8a82));
    }
    return image;
}
} // namespace

juce::Image paintBanner (const Fonts& fonts)
{
    return paintBarButton (342, [&fonts] (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour ink) {
        // Emblem: a diamond with a K cut out.
        const auto mark = area.withWidth (54.0f).reduced (10.0f).translated (6.0f, 0);
        juce::Path diamond;
        diamond.addTriangle (mark.getCentreX(), mark.getY(), mark.getRight(), mark.getCentreY(), mark.getCentreX(),
                             mark.getBottom());
        diamond.addTriangle (mark.getCentreX(), mark.getY(), mark.getX(), mark.getCentreY(), mark.getCentreX(), mark.getBottom());
        g.setColour (ink);
        g.fillPath (diamond);
        g.setColour (juce::Colours::black);
        g.setFont (fonts.boldAt (22.0f));
        g.drawText ("K", mark, juce::Justification::centred, false);

        g.setColour (ink);
        g.setFont (fonts.boldAt (34.0f).withExtraKerningFactor (0.12f));
        // Starting 70 pixels in keeps the word clear of the emblem, which ends at 50.
        g.drawText ("KESTRUNE", area.withTrimmedLeft (70.0f), juce::Justification::centredLeft, false);
    });
}

juce::Image paintSettingsButton()
{
    return paintBarButton (46, [] (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour ink) {
        // Tip radius 17 in each 46 x 54 frame.
        paintGear (g, area.getCentre(), 17.0f, ink);
    });
}

} // namespace Kestrune::Artwork
