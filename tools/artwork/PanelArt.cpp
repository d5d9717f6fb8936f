/*
 * Paints the two panel-sized pictures, the device front and the credits card, at the layout's
 * picture scale. PanelPicture creates the scaled picture and Graphics and paints the face. Each
 * painter then draws in editor pixels, at positions taken from MorvaneLayout. The helpers each
 * draw one kind of element: knob scales, switch holes, the lamp bezel, the rotated logo plate and
 * corner screws. Both painters return the picture without grain.
 */
#include "tools/artwork/PanelArt.h"

#include "product/Editor/MorvaneLayout.h"

namespace Kestrune::Artwork
{
namespace
{
namespace Layout = Kestrune::MorvaneLayout;

const juce::Colour panelPaint (0xff46525c);
const juce::Colour ink (0xfff2f0e8);
const juce::Colour softInk (0xffd8d6cf);

// These radii set where each scale's recess, ticks and labels start.
constexpr float knobBody = 50.0f;  // radius of the large knobs' skirt, logical pixels
constexpr float smallBody = 37.0f; // the FREQ knob
constexpr float mixBody = 26.0f;   // the MIX knob

struct Mark
{
    double travel; // 0..1 of the knob's sweep
    juce::String label;
};

/** A printed scale around a knob: minor ticks, major ticks with labels, the knob's recess. */
void paintScale (juce::Graphics& g, const Fonts& fonts, juce::Point<float> centre, float body, bool turned, int minorSteps,
                 const std::vector<Mark>& marks, float labelRadius, float labelHeight)
{
    // The recess the knob sits in: a soft shadow ring.
    for (int i = 6; i > 0; --i)
    {
        // Six rings of alpha 0.05, with radius body + 1 to body + 6, are offset down and right.
        // Their overlap darkens toward the knob, reaching six layers inside body + 1.
        g.setColour (juce::Colours::black.withAlpha (0.05f));
        g.fillEllipse (juce::Rectangle<float> (2 * (body + i), 2 * (body + i)).withCentre (centre.translated (0.8f, 1.6f)));
    }

    // minorSteps + 1 minor ticks span the whole sweep from 0 to 1, so minorSteps must be at least
    // 1. GAIN's 30 steps give one tick per 2 dB over its 60 dB.
    for (int i = 0; i <= minorSteps; ++i)
        paintTick (g, centre, body + 4.0f, body + 8.0f, Layout::pointerAngle ((double) i / minorSteps, turned), 0.9f, softInk);
    for (const auto& mark : marks)
    {
        const double angle = Layout::pointerAngle (mark.travel, turned);
        // Major ticks start slightly further in and reach further out than minor ones, at twice
        // the width. The label sits at labelRadius on the same angle.
        paintTick (g, centre, body + 3.5f, body + 11.0f, angle, 1.8f, ink);
        engraveTextAt (g, mark.label, fonts.semiboldAt (labelHeight), polar (centre, labelRadius, angle), ink);
    }
}

juce::Point<float> centreOf (juce::Rectangle<int> r)
{
    return r.toFloat().getCentre();
}

void paintSwitchHole (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    const auto centre = centreOf (bounds);
    // A 48-pixel chrome ring whose dark centre, reduced by 3.5, is 41 across. Its radius of 20.5
    // clears a switch cap of 18 logical pixels.
    const auto ring = juce::Rectangle<float> (48.0f, 48.0f).withCentre (centre);
    juce::ColourGradient chrome (juce::Colour (0xffeef0f2), ring.getX(), ring.getY(), juce::Colour (0xff5c6167), ring.getRight(),
                                 ring.getBottom(), false);
    // An extra stop at 0.55 puts a mid grey between the bright and dark ends of the diagonal.
    chrome.addColour (0.55, juce::Colour (0xff9aa0a6));
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillEllipse (ring.translated (0.7f, 1.2f).expanded (0.8f));
    g.setGradientFill (chrome);
    g.fillEllipse (ring);
    g.setColour (juce::Colour (0xff101214));
    g.fillEllipse (ring.reduced (3.5f));
    g.setColour (juce::Colours::black);
    g.drawEllipse (ring.reduced (3.5f), 1.0f);
}

void paintLampBezel (juce::Graphics& g)
{
    const auto centre = centreOf (Layout::signalLamp);
    const auto outer = juce::Rectangle<float> (30.0f, 30.0f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillEllipse (outer.translated (0.6f, 1.0f).expanded (0.6f));
    juce::ColourGradient chrome (juce::Colour (0xfff4f5f6), outer.getX(), outer.getY(), juce::Colour (0xff50555b),
                                 outer.getRight(), outer.getBottom(), false);
    g.setGradientFill (chrome);
    g.fillEllipse (outer);
    g.setColour (juce::Colour (0xff0b0d0c));
    // Reducing by 4 leaves a dark 22-pixel well inside the 30-pixel chrome rim.
    g.fillEllipse (outer.reduced (4.0f));
}

void paintLogo (juce::Graphics& g, const Fonts& fonts)
{
    // The plate extends 6 pixels beyond the logo's hotspot on each side horizontally and 4 pixels
    // vertically.
    const auto plate = Layout::logoHotspot.toFloat().expanded (6.0f, 4.0f);
    juce::ColourGradient brass (juce::Colour (0xff1d2226), plate.getX(), plate.getY(), juce::Colour (0xff0d1013),
                                plate.getRight(), plate.getBottom(), false);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (plate.translated (0.8f, 1.4f), 4.0f);
    g.setGradientFill (brass);
    g.fillRoundedRectangle (plate, 4.0f);
    g.setColour (juce::Colour (0xffb89a5a));
    g.drawRoundedRectangle (plate.reduced (2.5f), 3.0f, 1.0f);

    // The name reads upwards along the plate.
    juce::Graphics::ScopedSaveState state (g);
    const auto centre = plate.getCentre();
    // A quarter turn back about the plate's centre makes the text read upwards. The saved state
    // above undoes the rotation on return, so the screws drawn later are not rotated.
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, centre.x, centre.y));
    // Width and height are swapped because the box is laid out in the rotated frame: the plate's
    // height, less 12, becomes the text width.
    const auto area = juce::Rectangle<float> (plate.getHeight() - 12.0f, plate.getWidth() - 8.0f).withCentre (centre);
    g.setFont (fonts.boldAt (30.0f));
    g.setColour (juce::Colour (0xffe3c47e));
    g.drawText ("Morvane", area, juce::Justification::centred, false);
}

void paintScrews (juce::Graphics& g)
{
    const float w = (float) Layout::panelWidth, h = (float) Layout::panelHeight;
    const juce::Point<float> places[] = { { 16, 16 }, { 16, h - 16 }, { w - 16, 16 }, { w - 16, h - 16 } };
    // Each screw is turned 0.7 radians more than the last, from 0.3 to 2.4, so their slots do not
    // line up.
    float angle = 0.3f;
    for (auto p : places)
    {
        paintScrew (g, p, 6.5f, angle);
        angle += 0.7f;
    }
}

/** A panel-sized picture with its face painted, drawn at twice the size through a Graphics that
    works in editor pixels. */
struct PanelPicture
{
    // Members are built in declaration order (image, then g, then area), so g draws into the
    // finished image. The scale is added before the face, so all drawing here and by callers uses
    // editor pixels.
    explicit PanelPicture (juce::Colour face)
    {
        g.addTransform (juce::AffineTransform::scale ((float) Layout::pictureScale));
        paintPanelFace (g, area, face);
    }

    juce::Image image { newPicture (Layout::panelWidth * Layout::pictureScale, Layout::panelHeight* Layout::pictureScale) };
    juce::Graphics g { image };
    const juce::Rectangle<float> area { 0, 0, (float) Layout::panelWidth, (float) Layout::panelHeight };
};
} // namespace

juce::Image paintBackground (const Fonts& fonts)
{
    PanelPicture picture (panelPaint);
    auto& g = picture.g;
    const auto panel = picture.area;
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    // At y = 0.5 and at bottom - 0.5, a 1-pixel line lies just inside the panel, giving a light
    // top edge and a dark bottom edge.
    g.drawLine (0, 0.5f, panel.getRight(), 0.5f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawLine (0, panel.getBottom() - 0.5f, panel.getRight(), panel.getBottom() - 0.5f, 1.0f);

    // A printed rule framing the controls.
    g.setColour (softInk.withAlpha (0.55f));
    // The rule is inset 34 left and right and 12 top and bottom, then loses 96 more on the right.
    g.drawRoundedRectangle (panel.reduced (34.0f, 12.0f).withTrimmedRight (96.0f), 6.0f, 0.8f);

    // SIG lamp
    paintLampBezel (g);
    engraveTextAt (g, "SIG", fonts.boldAt (13.0f), centreOf (Layout::signalLamp).translated (0, -27), ink);

    // GAIN 18..78 dB
    {
        std::vector<Mark> marks;
        // Seven marks, 18 to 78 dB in tens, at travel (dB - 18) / 60, so 48 dB lands at 0.5.
        for (int db = 18; db <= 78; db += 10)
            marks.push_back ({ (db - 18) / 60.0, juce::String (db) });
        const auto c = centreOf (Layout::preGainKnob);
        paintScale (g, fonts, c, knobBody, false, 30, marks, knobBody + 19.0f, 11.5f);
        engraveTextAt (g, "GAIN", fonts.boldAt (15.0f), c.translated (0, knobBody + 26.0f), ink);
    }
    // CRANK x1..x5
    {
        std::vector<Mark> marks;
        // Five marks at quarters of the sweep, from 1X at 0 to 5X at 1.
        for (int x = 1; x <= 5; ++x)
            marks.push_back ({ (x - 1) / 4.0, juce::String (x) + "X" });
        const auto c = centreOf (Layout::preDriveKnob);
        paintScale (g, fonts, c, knobBody, false, 16, marks, knobBody + 19.0f, 11.5f);
        engraveTextAt (g, "CRANK", fonts.boldAt (15.0f), c.translated (0, knobBody + 26.0f), ink);
    }
    // FREQ OFF..320 Hz over the three switches
    {
        const std::vector<Mark> marks { { 0.0, "OFF" }, { 0.25, "40" }, { 0.5, "80" }, { 0.75, "160" }, { 1.0, "320" } };
        const auto c = centreOf (Layout::hpFreqKnob);
        paintScale (g, fonts, c, smallBody, false, 16, marks, smallBody + 18.0f, 10.5f);
        engraveTextAt (g, "FREQ", fonts.boldAt (13.0f), c.translated (0, -(smallBody + 31.0f)), ink);
    }
    paintSwitchHole (g, Layout::highPassSwitch);
    paintSwitchHole (g, Layout::phaseSwitch);
    paintSwitchHole (g, Layout::autoLevelSwitch);
    paintSwitchHole (g, Layout::powerSwitch);
    // Each switch name sits 30.5 pixels below its hole's centre.
    const auto switchLabel = [&] (juce::Rectangle<int> r, const juce::String& text) {
        engraveTextAt (g, text, fonts.semiboldAt (9.5f), centreOf (r).translated (0, 30.5f), ink);
    };
    switchLabel (Layout::highPassSwitch, "HP");
    switchLabel (Layout::phaseSwitch, juce::CharPointer_UTF8 ("\xc3\x98"));
    switchLabel (Layout::autoLevelSwitch, "AUTO");
    switchLabel (Layout::powerSwitch, "POWER");

    // MIX 0..100 %, under the lamp
    {
        const std::vector<Mark> marks { { 0.0, "0" }, { 0.5, "50" }, { 1.0, "100" } };
        const auto c = centreOf (Layout::mixKnob);
        paintScale (g, fonts, c, mixBody, false, 10, marks, mixBody + 18.0f, 10.0f);
        engraveTextAt (g, "MIX", fonts.boldAt (13.0f), c.translated (0, mixBody + 24.0f), ink);
    }

    // SHELF: minus at upper right, zero at the bottom, plus at upper left
    {
        // Marks fall at every sixth of the sweep. The 12 minor steps put a minor tick on each mark
        // and one halfway between.
        const std::vector<Mark> marks { { 0.0, juce::CharPointer_UTF8 ("\xe2\x88\x92") },
                                        { 1.0 / 6, "10" },
                                        { 2.0 / 6, "5" },
                                        { 0.5, "0" },
                                        { 4.0 / 6, "5" },
                                        { 5.0 / 6, "10" },
                                        { 1.0, "+" } };
        const auto c = centreOf (Layout::hfGainKnob);
        // Only this scale passes turned as true, which paintScale hands to pointerAngle for every
        // tick and label.
        paintScale (g, fonts, c, knobBody, true, 12, marks, knobBody + 19.0f, 12.5f);
        engraveTextAt (g, "SHELF", fonts.boldAt (15.0f), c.translated (0, -(knobBody + 27.0f)), ink);
    }
    // TRIM -30..30 dB
    {
        std::vector<Mark> marks;
        // Negative values print a separate sign string before the magnitude: -20 sits at travel
        // 10/60 and shows that sign followed by 20. Zero and above use the plain number.
        for (int db = -30; db <= 30; db += 10)
            marks.push_back ({ (db + 30) / 60.0, db < 0
                                                     ? juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) + juce::String (-db)
                                                     : juce::String (db) });
        const auto c = centreOf (Layout::trimKnob);
        paintScale (g, fonts, c, knobBody, false, 12, marks, knobBody + 19.0f, 11.5f);
        engraveTextAt (g, "TRIM", fonts.boldAt (15.0f), c.translated (0, knobBody + 26.0f), ink);
    }

    engraveText (g, "TRANSFORMER CHANNEL PREAMPLIFIER", fonts.semiboldAt (9.0f), { 44.0f, 206.0f, 260.0f, 12.0f },
                 juce::Justification::centredLeft, softInk);
    // The logo and screws are drawn last, over anything painted before them.
    paintLogo (g, fonts);
    paintScrews (g);

    return picture.image; // the grain is added as the picture is decoded (resources/PaintGrain.h)
}

juce::Image paintAbout (const Fonts& fonts)
{
    // The credits card reuses the panel size and scale, with a near-black face.
    PanelPicture picture (juce::Colour (0xff1b1f23));
    auto& g = picture.g;
    const auto card = picture.area;
    const juce::Colour gold (0xffe3c47e);
    g.setColour (gold.withAlpha (0.8f));
    g.drawRoundedRectangle (card.reduced (12.0f), 8.0f, 1.0f);

    g.setColour (gold);
    g.setFont (fonts.boldAt (54.0f));
    g.drawText ("Morvane", juce::Rectangle<float> (60, 40, 500, 64), juce::Justification::centredLeft, false);
    g.setColour (softInk);
    g.setFont (fonts.regularAt (17.0f));
    g.drawText ("Transformer-coupled channel preamplifier", juce::Rectangle<float> (62, 104, 600, 22),
                juce::Justification::centredLeft, false);

    g.setFont (fonts.regularAt (12.5f));
    const char* lines[] = {
        "Design, circuit modelling and DSP: Kestrune",
        "Typefaces: Source Sans Pro by Adobe (SIL Open Font License 1.1),",
        "Liberation Mono by Red Hat (SIL Open Font License 1.1)",
        "Built with JUCE and Eigen",
    };
    // Credit lines are 17 pixels apart from y = 146, so the fourth starts at 197.
    float y = 146.0f;
    for (auto* line : lines)
    {
        g.drawText (line, juce::Rectangle<float> (62, y, 700, 16), juce::Justification::centredLeft, false);
        y += 17.0f;
    }

    g.setColour (gold);
    g.setFont (fonts.boldAt (24.0f));
    // Both bottom texts are placed relative to the card's right and bottom edges, right-justified.
    g.drawText ("KESTRUNE", juce::Rectangle<float> (card.getRight() - 300, card.getBottom() - 64, 240, 30),
                juce::Justification::centredRight, false);
    g.setFont (fonts.regularAt (11.0f));
    g.setColour (softInk.withAlpha (0.7f));
    g.drawText ("Click anywhere to return to the panel",
                juce::Rectangle<float> (card.getRight() - 360, card.getBottom() - 36, 300, 14), juce::Justification::centredRight,
                false);

    return picture.image; // the grain is added as the picture is decoded
}

} // namespace Kestrune::Artwork
