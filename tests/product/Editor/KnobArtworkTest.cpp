// The knobs the editor draws at run time look exactly like the reference strips.
#include "framework/gui/DrawnFilmStrip.h"
#include "product/Editor/KnobArtwork.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kestrune;

namespace
{
juce::Image referenceStrip (const char* name)
{
    const auto file =
        juce::File (MORVANE_RESOURCES_DIR).getChildFile ("reference").getChildFile (juce::String (name).replace ("_png", ".png"));
    return juce::ImageFileFormat::loadFrom (file);
}

/** The first pixel of `frame` that differs between the two strips, as text; empty when none does. */
std::string firstDifference (const juce::Image& drawn, const juce::Image& reference, int frame, int frameSize)
{
    const juce::Image::BitmapData a (drawn, 0, frame * frameSize, frameSize, frameSize);
    const juce::Image::BitmapData b (reference, 0, frame * frameSize, frameSize, frameSize);
    for (int y = 0; y < frameSize; ++y)
        for (int x = 0; x < frameSize; ++x)
            if (a.getPixelColour (x, y) != b.getPixelColour (x, y))
                return "frame " + std::to_string (frame) + " at (" + std::to_string (x) + ", " + std::to_string (y)
                       + "): " + a.getPixelColour (x, y).toDisplayString (true).toStdString() + " drawn, "
                       + b.getPixelColour (x, y).toDisplayString (true).toStdString() + " in the reference";
    return {};
}
} // namespace

TEST (KnobArtwork, EveryFrameIsThePixelsOfTheReferenceStrip)
{
    for (const auto& design : KnobArtwork::strips())
    {
        const auto reference = referenceStrip (design.name);
        ASSERT_TRUE (reference.isValid()) << design.name;
        const auto drawn = KnobArtwork::strip (design.name);
        ASSERT_EQ (drawn.getBounds(), reference.getBounds()) << design.name;
        EXPECT_EQ (drawn.getWidth(), design.frameSize);
        EXPECT_EQ (drawn.getHeight(), design.frameSize * KnobArtwork::framesPerStrip);
        for (int frame = 0; frame < KnobArtwork::framesPerStrip; ++frame)
            ASSERT_EQ (firstDifference (drawn, reference, frame, design.frameSize), "") << design.name;
    }
}

TEST (KnobArtwork, FramesAreDrawnOnlyWhenShownAndSharedBetweenEditors)
{
    juce::ImageCache::releaseUnusedImages();
    auto strip = KnobArtwork::strip ("KnobCenter_png");
    ASSERT_TRUE (strip.isValid());
    EXPECT_EQ (DrawnFilmStrip::framesDrawn (strip), 0);

    // What a knob's paint does: one frame cut out of the strip.
    juce::Image screen (juce::Image::ARGB, 110, 109, true);
    juce::Graphics (screen).drawImage (strip, 0, 0, 110, 109, 0, 50 * 220, 220, 220);
    EXPECT_EQ (DrawnFilmStrip::framesDrawn (strip), 1);

    const auto again = KnobArtwork::strip ("KnobCenter_png");
    EXPECT_EQ (again.getPixelData(), strip.getPixelData()) << "a second editor shares the first one's strip";
    EXPECT_FALSE (KnobArtwork::strip ("NoSuchKnob_png").isValid());
    EXPECT_FALSE (KnobArtwork::strip (nullptr).isValid());
}

// The pointer of each knob is where the panel's printed scale expects it.
TEST (KnobArtwork, PointerFollowsTheFrames)
{
    for (const auto& design : KnobArtwork::strips())
    {
        const auto picture = KnobArtwork::strip (design.name);
        const auto size = design.frameSize;
        const auto centre = juce::Point<float> (size * 0.5f, size * 0.5f);
        const float radius = size * 0.28f; // on the pointer, inside the skirt of every knob
        const auto pixelAt = [&] (int frame, juce::Point<float> p) {
            return picture.getPixelAt ((int) p.x, frame * size + (int) p.y);
        };
        EXPECT_EQ (picture.getPixelAt (0, 0).getAlpha(), 0) << "transparent outside the knob";
        for (int frame : { 0, 50, 100 })
        {
            const double angle = -0.8 * M_PI + 1.6 * M_PI * frame / 100.0 + (design.style.turnedHalfway ? M_PI : 0.0);
            const auto tip = centre + juce::Point<float> ((float) std::sin (angle), (float) -std::cos (angle)) * radius;
            EXPECT_GT (pixelAt (frame, tip).getBrightness(), 0.8f) << design.name << " frame " << frame;
            for (int other : { 0, 50, 100 })
            {
                if (other == frame)
                    continue;
                EXPECT_LT (pixelAt (other, tip).getBrightness(), 0.6f)
                    << design.name << " frame " << other << " at frame " << frame << "'s pointer";
            }
        }
    }
}
