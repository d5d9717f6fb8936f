/*
 * Tests the image-strip controls: Knob, Toggle, ImageButton and ImageMeter. Each picks one frame
 * of its strip from its value or button state, takes the frame size from the strip rather than
 * from its bounds, and draws that frame scaled into its bounds. The tests also cover right-button
 * handling, a strip name that finds no image, and the pixels a knob draws.
 */
#include "framework/gui/Buttons.h"
#include "framework/gui/Knob.h"
#include "framework/gui/Meters.h"
#include "framework/gui/Toggle.h"
#include "resources/EmbeddedResources.h"
#include "tests/framework/example/ExampleEditorFixture.h"

using namespace Kestrune;
using Kestrune::Testing::mouseEvent;

TEST (Knob, FrameIsTheTruncatedShareOfTheRange)
{
    Knob knob (Example::knobStrip (101, 296), 101, { 0, 0, 148, 148 });
    EXPECT_EQ (knob.frameWidth, 296);
    EXPECT_EQ (knob.frameHeight, 296);
    knob.setRange (0.0, 1.0);
    const struct
    {
        double value;
        int frame;
    } cases[] = { { 0.0, 0 }, { 0.25, 25 }, { 0.5, 50 }, { 0.999, 99 }, { 1.0, 100 } };
    for (const auto& c : cases)
    {
        knob.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (knob.currentFrame(), c.frame) << c.value;
    }
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
}

TEST (Knob, RightButtonHandlersRunOnceAroundTheSlidersOwnHandling)
{
    Knob knob (Example::knobStrip (101, 296), 101, { 0, 0, 148, 148 });
    knob.setRange (0.0, 1.0);
    knob.setValue (0.5);
    int downs = 0, ups = 0;
    knob.onRightButtonDown = [&] { ++downs; };
    knob.onRightButtonUp = [&] { ++ups; };

    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const juce::Point<float> start (74, 74);
    knob.mouseDown (mouseEvent (knob, start, right, start));
    knob.mouseDrag (mouseEvent (knob, start.translated (0, -50), right, start, true));
    knob.mouseUp (mouseEvent (knob, start.translated (0, -50), right, start, true));
    EXPECT_EQ (downs, 1);
    EXPECT_EQ (ups, 1);
    EXPECT_NEAR (knob.getValue(), 0.7, 1e-9) << "moves as a left-button drag would";

    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    knob.mouseDown (mouseEvent (knob, start, left, start));
    knob.mouseUp (mouseEvent (knob, start, left, start));
    EXPECT_EQ (downs + ups, 2);
}

// Two columns halve the frame width from 200 to 100. Not inverted, on shows row 0 and off shows
// row 1, and inverted swaps the two.
TEST (Toggle, InvertedStripsShowTheOnStateInTheBottomRow)
{
    Toggle toggle ("ButtonHP_png", { 0, 0, 50, 54 });
    EXPECT_EQ (toggle.frameHeight, 109);
    EXPECT_EQ (toggle.frameWidth, 200);
    toggle.setNumColumns (2);
    EXPECT_EQ (toggle.frameWidth, 100);

    const struct
    {
        bool inverted, on;
        int row;
    } cases[] = { { false, true, 0 }, { false, false, 1 }, { true, true, 1 }, { true, false, 0 } };
    for (const auto& c : cases)
    {
        toggle.inverted = c.inverted;
        toggle.setToggleState (c.on, juce::dontSendNotification);
        EXPECT_EQ (toggle.currentRow(), c.row) << c.inverted << c.on;
    }
}

// The strip has two frames. Frame 1 shows only in buttonDown, and hovering falls back to frame 0.
TEST (ImageButton, PressedFrameOnlyWhileHeldDown)
{
    ImageButton button (Resources::image (Resources::Table::common, "settings_png"), 2, { 0, 0, 23, 27 });
    EXPECT_EQ (button.getName(), "ImageButton");
    EXPECT_EQ (button.frameHeight, 54);
    button.setState (juce::Button::buttonOver);
    EXPECT_EQ (button.currentFrame(), 0) << "hovering has no picture of its own";
    button.setState (juce::Button::buttonDown);
    EXPECT_EQ (button.currentFrame(), 1);
    button.setState (juce::Button::buttonNormal);
    EXPECT_EQ (button.currentFrame(), 0);
}

// Values are clamped to 0..1 and the frame is value * 14 truncated: 0.9999 gives 13.9986, so frame
// 13. Just under 1/14 stays at frame 0, and 0.5 gives exactly 7.
TEST (Meters, ValuesAreClampedAndFramesTruncated)
{
    ImageMeter lamp ("SignalLED_png", 15, { 0, 0, 22, 22 });
    EXPECT_EQ (lamp.frameHeight, 44);
    const struct
    {
        double value, shown;
        int frame;
    } cases[] = {
        { 1.5, 1.0, 14 }, { -0.2, 0.0, 0 }, { 0.9999, 0.9999, 13 }, { 1.0, 1.0, 14 }, { 1.0 / 14.0 - 1e-9, 1.0 / 14.0 - 1e-9, 0 },
        { 0.5, 0.5, 7 }
    };
    for (const auto& c : cases)
    {
        lamp.setValue (c.value);
        EXPECT_EQ (lamp.value, c.shown) << c.value;
        EXPECT_EQ (lamp.currentFrame(), c.frame) << c.value;
    }
}

// A name that finds no image leaves every frame size 0 and draws fully transparent pixels. The
// knob is never given a range here, yet it still keeps the value 3.0.
TEST (Controls, MissingStripsDrawNothingButStillWork)
{
    Knob knob ("NoSuchStrip_png", 101, { 0, 0, 40, 40 });
    Toggle toggle ("NoSuchStrip_png", { 0, 0, 40, 40 });
    ImageMeter meter ("NoSuchStrip_png", 15, { 0, 0, 20, 20 });
    EXPECT_EQ (knob.frameWidth + knob.frameHeight + toggle.frameWidth + toggle.frameHeight + meter.frameHeight, 0);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &knob, &toggle, &meter })
    {
        const auto picture = c->createComponentSnapshot (c->getLocalBounds());
        EXPECT_EQ (picture.getPixelAt (10, 10).getAlpha(), 0);
    }
    knob.setValue (3.0);
    EXPECT_EQ (knob.getValue(), 3.0);
}

// A 296 strip drawn into 148 bounds is at half scale, so bounds pixel (x, y) maps to strip pixel
// (2x, frame * 296 + 2y). At value 0 the angle is -0.8π, giving x = (int) (74 - 23.5) = 50 and y =
// (int) (74 + 32.4) = 106, which lies on the white pointer.
TEST (Controls, KnobDrawsItsFrameScaledIntoItsBounds)
{
    Knob knob (Example::knobStrip (101, 296), 101, { 0, 0, 148, 148 });
    knob.setRange (0.0, 1.0);
    const auto strip = Example::knobStrip (101, 296);
    for (double value : { 0.0, 1.0 })
    {
        knob.setValue (value, juce::dontSendNotification);
        const auto drawn = knob.createComponentSnapshot (knob.getLocalBounds());
        // A point on the pointer of the frame at half size.
        const double angle = -0.8 * M_PI + 1.6 * M_PI * value;
        const int x = (int) (74 + 40 * std::sin (angle)), y = (int) (74 - 40 * std::cos (angle));
        const auto expected = strip.getPixelAt (2 * x, knob.currentFrame() * 296 + 2 * y);
        EXPECT_NEAR (drawn.getPixelAt (x, y).getBrightness(), expected.getBrightness(), 0.15f) << value;
        EXPECT_GT (drawn.getPixelAt (x, y).getBrightness(), 0.7f) << value;
    }
}
