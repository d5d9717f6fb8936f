/*
 * Tests the plug-in editor through EditorFixture, which provides the editor, a processor instance,
 * an owner that can destroy the editor, a pendingPopup slot, and the knob, toggle and lamp lookups
 * used below. The tests pin the fixed 1158 by 266 size, every child's bounds and back-to-front
 * order, and how knobs, switches, the quality bar and the lamp follow their parameters and the
 * audio. Values set through instance.set reach the controls asynchronously, so a test pumps the
 * message loop before it reads a control. Lamp tests call timerCallback directly instead of
 * waiting for the timer. Mouse tests hand synthetic events straight to a component's handlers,
 * then read the processor's link flag, the parameter values and pendingPopup.
 */
#include "product/Editor/MorvaneEditor.h"
#include "tests/support/MorvaneEditorFixture.h"
#include "tests/support/Signals.h"

#include <atomic>
#include <thread>

using namespace Kestrune;
using Kestrune::Testing::EditorFixture;
using Kestrune::Testing::mouseEvent;

TEST_F (EditorFixture, FixedSizeWhateverTheHostAsks)
{
    // The second check shows that a host's setBounds with another position or size is overridden,
    // both back to the origin and back to 1158 by 266.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1158, 266));
    editor->setBounds (40, 30, 600, 400);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1158, 266));
}

TEST_F (EditorFixture, EveryComponentWhereTheLayoutPutsIt)
{
    // Each case pairs a component with its expected bounds in the editor's coordinates.
    const struct
    {
        juce::Component* component;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { &editor->background, { 0, 0, 1158, 237 } },
        { &editor->bannerButton, { 2, 239, 171, 27 } },
        { &editor->presetBrowser, { 636, 238, 290, 20 } },
        { &editor->settingsButton, { 1112, 238, 23, 27 } },
        { &editor->about, { 0, 0, 1158, 237 } },
        { &editor->aboutButton, { 1030, 50, 40, 150 } },
        { toggle ("High pass"), { 482, 165, 50, 54 } },
        { toggle ("Phase"), { 531, 165, 50, 54 } },
        { toggle ("Auto Level"), { 580, 165, 50, 54 } },
        { toggle ("Power"), { 629, 165, 50, 54 } },
        { knob ("Pre Gain"), { 152, 37, 148, 148 } },
        { knob ("Pre Drive"), { 316, 37, 148, 148 } },
        { knob ("HF Gain"), { 693, 37, 148, 148 } },
        { knob ("Trim"), { 865, 37, 148, 148 } },
        { knob ("HP Freq"), { 525, 44, 110, 109 } },
        { knob ("Mix"), { 52, 102, 76, 76 } },
        { lamp(), { 79, 44, 22, 22 } },
    };
    for (const auto& c : cases)
    {
        // A lookup that found nothing fails here, before the pointer is dereferenced for its
        // bounds and the failure message.
        ASSERT_NE (c.component, nullptr);
        EXPECT_EQ (c.component->getBounds(), c.bounds) << c.component->getComponentID() << " " << c.component->getName();
    }
    // versionLabel is a child of the about panel, so its bounds are relative to that panel; the
    // panel sits at (0, 0), so they also match editor coordinates.
    const auto label = editor->about.versionLabel.getBounds();
    EXPECT_EQ (label.getPosition(), juce::Point<int> (958, 30));
    EXPECT_EQ (label.getHeight(), 14);
    // presetBox is positioned inside presetBrowser, and getLocalArea converts its bounds to editor
    // coordinates. The browser starts at x 636 and the box at x 658, so the box begins 22 pixels
    // into the browser.
    EXPECT_EQ (editor->getLocalArea (&editor->presetBrowser, editor->presetBrowser.presetBox.getBounds()),
               juce::Rectangle<int> (658, 238, 120, 20))
        << "the drop-down where the frame places the preset selector";
    EXPECT_GT (label.getWidth(), 100);
    EXPECT_EQ (editor->about.versionLabel.getText(), "VERSION 3.3.1 BUILD 338");
}

TEST_F (EditorFixture, ChildrenFromBackToFront)
{
    // getChildren lists components back to front, so the about panel at index 0 is drawn behind
    // everything else. Whole vectors are compared, so an extra child, a missing child or a
    // reordered one all fail.
    std::vector<juce::Component*> expected { &editor->about,
                                             &editor->background,
                                             &editor->bannerButton,
                                             &editor->settingsButton,
                                             &editor->aboutButton,
                                             &editor->presetBrowser,
                                             toggle ("High pass"),
                                             toggle ("Phase"),
                                             toggle ("Auto Level"),
                                             toggle ("Power"),
                                             knob ("Pre Gain"),
                                             knob ("Pre Drive"),
                                             knob ("HF Gain"),
                                             knob ("Trim"),
                                             knob ("HP Freq"),
                                             knob ("Mix"),
                                             lamp(),
                                             editor->barSelectors[0],
                                             editor->barSwitches[0] };
    std::vector<juce::Component*> children;
    for (auto* child : editor->getChildren())
        children.push_back (child);
    EXPECT_EQ (children, expected);
}

TEST_F (EditorFixture, KnobFramesFollowTheParameters)
{
    // Knob frames run from 0 to 100: Pre Gain's default of 0.5 shows frame 50, and Pre Drive's
    // default of 0 shows frame 0.
    EXPECT_EQ (knob ("Pre Gain")->currentFrame(), 50);
    EXPECT_EQ (knob ("Pre Drive")->currentFrame(), 0);
    const struct
    {
        float value;
        int frame;
    } cases[] = { { 0.999f, 99 }, { 0.25f, 25 }, { 1.0f, 100 }, { 0.0f, 0 } };
    for (const auto& c : cases)
    {
        instance.set ("Trim", c.value);
        Kestrune::Testing::pumpMessages(); // attachments update asynchronously
        EXPECT_EQ (knob ("Trim")->currentFrame(), c.frame) << c.value;
    }
    EXPECT_TRUE (knob ("Trim")->isDoubleClickReturnEnabled());
    // A double-click sends Trim back to 0.5, the value that shows frame 50.
    EXPECT_EQ (knob ("Trim")->getDoubleClickReturnValue(), 0.5);
}

TEST_F (EditorFixture, TheBarsQualityControlsFollowAndSetTheirParameters)
{
    auto* quality = editor->barSelectors[0];
    auto* render = editor->barSwitches[0];
    EXPECT_EQ (quality->getComponentID(), "Quality");
    // The selector has three positions, 0 to 2, and the default sits in the middle.
    EXPECT_EQ (quality->position(), 1) << "Standard";
    EXPECT_FALSE (render->getToggleState());
    // The host moves them; the bar follows, a host's value between positions shown at the nearest.
    for (const auto& [value, position] : { std::pair { 1.0f, 2 }, std::pair { 0.7f, 1 }, std::pair { 0.2f, 0 } })
    {
        // The shown position is the nearest to value times 2: 0.7 gives 1.4 and shows position 1,
        // and 0.2 gives 0.4 and shows position 0.
        instance.set ("Quality", value);
        Kestrune::Testing::pumpMessages();
        EXPECT_EQ (quality->position(), position) << value;
    }
    // The user chooses: a position, never a value between.
    quality->setValue (0.6, juce::sendNotificationSync);
    EXPECT_EQ (instance.text ("Quality"), "Standard");
    // The 0.6 set on the control reaches the parameter as exactly 0.5, its nearest position, so a
    // host never sees a value between positions.
    EXPECT_EQ (instance.parameter ("Quality")->getValue(), 0.5f);
    // triggerClick is delivered through the message loop, so messages are pumped before the
    // parameter is read.
    render->triggerClick();
    Kestrune::Testing::pumpMessages();
    EXPECT_EQ (instance.text ("Render Quality"), "High");
    // Both stand right of the preset browser, inside the bar.
    EXPECT_GT (quality->getX(), editor->presetBrowser.getRight());
    EXPECT_GT (render->getX(), quality->getRight());
    EXPECT_LT (render->getRight(), editor->settingsButton.getX());
}

TEST_F (EditorFixture, SwitchesLightInTheBottomRow)
{
    // A toggle's strip has two columns, each 100 pixels wide; row 1 is the lit state. Power starts
    // on, and High pass and Phase start off.
    EXPECT_EQ (toggle ("Power")->currentRow(), 1);
    EXPECT_EQ (toggle ("High pass")->currentRow(), 0);
    EXPECT_EQ (toggle ("Phase")->currentRow(), 0);
    EXPECT_EQ (toggle ("High pass")->numColumns, 2);
    EXPECT_EQ (toggle ("High pass")->frameWidth, 100);
    EXPECT_EQ (toggle ("Power")->frameWidth, 100);

    // A synchronous notification passes the new state to the parameter at once, so no pumping is
    // needed before its text is read.
    toggle ("Phase")->setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (toggle ("Phase")->currentRow(), 1);
    EXPECT_EQ (instance.text ("Phase"), "On") << "a click reaches the parameter";
}

TEST_F (EditorFixture, HostLearnsTheParameterUnderTheMouse)
{
    // Indices follow the host's parameter order: Power 0, Phase 1, Pre Gain 3, Trim 6. A component
    // tied to no parameter gives -1.
    EXPECT_EQ (editor->getControlParameterIndex (*knob ("Pre Gain")), 3);
    EXPECT_EQ (editor->getControlParameterIndex (*knob ("Trim")), 6);
    EXPECT_EQ (editor->getControlParameterIndex (*toggle ("Phase")), 1);
    EXPECT_EQ (editor->getControlParameterIndex (*toggle ("Power")), 0);
    EXPECT_EQ (editor->getControlParameterIndex (editor->background), -1);
    EXPECT_EQ (editor->getControlParameterIndex (editor->settingsButton), -1);
}

TEST_F (EditorFixture, LampFollowsTheOutputLevel)
{
    // The strip's frames for the lamp's values, at and around the top and the bottom.
    const struct
    {
        double level;
        int frame;
    } cases[] = { { 1.0, 14 }, { 1.5, 14 }, { 0.999, 13 }, { 0.001, 0 } };
    for (const auto& c : cases)
    {
        lamp()->setValue (MorvaneDsp::lampValue (c.level));
        EXPECT_EQ (lamp()->currentFrame(), c.frame) << c.level;
    }

    // From the audio: lit by a loud signal, dark after silence, dark while the power is off.
    instance.processor.prepareToPlay (48000, 480);
    const auto loud = Kestrune::Testing::sine (1000, 0.9, 48000, 480);
    const std::vector<double> silence (48000);
    instance.run ({ loud, loud }, 480);
    // Calling the timer callback directly reads the level published by the blocks just run, with
    // no wait for the real timer.
    editor->timerCallback();
    EXPECT_GE (lamp()->currentFrame(), 12);
    instance.run ({ silence, silence }, 480);
    editor->timerCallback();
    EXPECT_EQ (lamp()->currentFrame(), 0);
    instance.set ("Power", 0.0f);
    instance.run ({ loud, loud }, 480);
    editor->timerCallback();
    EXPECT_EQ (lamp()->currentFrame(), 0) << "dark while the power is off";
    // The timer keeps running even while the lamp stays dark with the power off.
    EXPECT_TRUE (editor->isTimerRunning());
}

TEST_F (EditorFixture, RightButtonDragOnGainMovesTrimTheOtherWay)
{
    auto& gain = *knob ("Pre Gain");
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const juce::Point<float> start (74, 74);
    // At the default sensitivity 215 pixels sweep the full range: 21.5 pixels up is +0.1.
    gain.mouseDown (mouseEvent (gain, start, right, start));
    // A right-button press turns the processor's link on for the whole gesture.
    EXPECT_TRUE (instance.processor.link->enabled.load());
    gain.mouseDrag (mouseEvent (gain, start.translated (0, -21.5f), right, start, true));
    gain.mouseUp (mouseEvent (gain, start.translated (0, -21.5f), right, start, true));
    // Releasing the button turns the link off again once the drag is over.
    EXPECT_FALSE (instance.processor.link->enabled.load());
    EXPECT_NEAR (instance.parameter ("Pre Gain")->getValue(), 0.6f, 1e-4);
    // Both knobs start at 0.5. The 21.5-pixel upward drag adds 0.1 to Pre Gain and takes 0.1 from
    // Trim.
    EXPECT_NEAR (instance.parameter ("Trim")->getValue(), 0.4f, 1e-4);

    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    gain.mouseDown (mouseEvent (gain, start, left, start));
    gain.mouseDrag (mouseEvent (gain, start.translated (0, 21.5f), left, start, true));
    gain.mouseUp (mouseEvent (gain, start.translated (0, 21.5f), left, start, true));
    // The left drag goes 21.5 pixels down, so Pre Gain falls back to 0.5 while Trim stays at 0.4.
    EXPECT_NEAR (instance.parameter ("Pre Gain")->getValue(), 0.5f, 1e-4);
    EXPECT_NEAR (instance.parameter ("Trim")->getValue(), 0.4f, 1e-4) << "a left drag moves one knob";
}

TEST_F (EditorFixture, ClosingDuringARightDragLeavesNoLink)
{
    auto& trim = *knob ("Trim");
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    trim.mouseDown (mouseEvent (trim, { 74, 74 }, right, { 74, 74 }));
    EXPECT_TRUE (instance.processor.link->enabled.load());
    // Destroying the editor in the middle of a right-button gesture must clear the link. Otherwise
    // the later host change to Pre Gain would still move Trim away from its default of 0.5.
    owner.reset();
    EXPECT_FALSE (instance.processor.link->enabled.load());
    instance.set ("Pre Gain", 0.9f);
    EXPECT_EQ (instance.parameter ("Trim")->getValue(), 0.5f);
}

TEST_F (EditorFixture, HotspotShowsTheCreditsAndAClickHidesThem)
{
    EXPECT_FALSE (editor->about.isShown());
    // triggerClick is delivered through the message loop, so messages are pumped before the panel
    // is checked.
    editor->aboutButton.triggerClick();
    Kestrune::Testing::pumpMessages();
    EXPECT_TRUE (editor->about.isShown());

    // Any release on the credits, a right one included, hides them, returns the panel to the back
    // of the child order and opens no menu.
    editor->about.mouseUp (
        mouseEvent (editor->about, { 10, 10 }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), { 10, 10 }));
    EXPECT_FALSE (editor->about.isShown());
    EXPECT_EQ (editor->getIndexOfChildComponent (&editor->about), 0);
    EXPECT_EQ (pendingPopup, nullptr) << "a click on the credits opens no menu";
}

TEST_F (EditorFixture, RightReleaseOverThePanelOpensTheMenu)
{
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    // A left release over the background opens nothing; only a right release sets pendingPopup.
    editor->mouseUp (
        mouseEvent (editor->background, { 300, 200 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), { 300, 200 }));
    EXPECT_EQ (pendingPopup, nullptr);
    editor->mouseUp (mouseEvent (editor->background, { 300, 200 }, right, { 300, 200 }));
    EXPECT_NE (pendingPopup, nullptr);

    pendingPopup = nullptr;
    auto& gain = *knob ("Pre Gain");
    // A right-button release on a knob ends the knob's link gesture and never reaches the editor's
    // menu handler.
    gain.mouseDown (mouseEvent (gain, { 74, 74 }, right, { 74, 74 }));
    gain.mouseUp (mouseEvent (gain, { 74, 74 }, right, { 74, 74 }));
    EXPECT_EQ (pendingPopup, nullptr) << "releases over a control go to the control alone";
}

TEST (BaseEditorFrame, WithoutMetersTheTimerNeverStarts)
{
    Kestrune::Testing::MorvaneInstance instance;
    BaseEditor editor (instance.processor);
    // A bare BaseEditor has the same frame size, places its hotspot elsewhere, and never starts
    // the meter timer.
    EXPECT_FALSE (editor.isTimerRunning());
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1158, 266));
    EXPECT_EQ (editor.aboutButton.getBounds(), juce::Rectangle<int> (115, 105, 75, 75));
}

TEST_F (EditorFixture, LampReadsTheMeterWhileAudioRunsOnAnotherThread)
{
    // The editor's timer and the audio thread share the level only through the atomic it is
    // published in once a block; the ThreadSanitizer build (scripts/tsan.sh) shows no race.
    instance.processor.prepareToPlay (48000, 64);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    // Each 64-sample block alternates between +0.9 and -0.9, a loud tone at half the sample rate.
    // The thread keeps processing blocks until stop is set.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        while (! stop)
        {
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < 64; ++n)
                    buffer.setSample (c, n, n % 2 == 0 ? 0.9f : -0.9f);
            instance.processor.processBlock (buffer, midi);
            ++blocks;
        }
    });

    int litFrames = 0;
    // The loop runs at least 400 ticks and keeps going until the audio thread has finished 100
    // blocks. This gives the lamp real audio to show even if the thread starts late. Each tick
    // checks that the frame stays within 0 to 14 while the level is being written.
    for (int i = 0; i < 400 || blocks < 100; ++i)
    {
        editor->timerCallback();
        const int frame = lamp()->currentFrame();
        ASSERT_GE (frame, 0);
        ASSERT_LE (frame, 14);
        litFrames += frame > 0 ? 1 : 0;
        juce::Thread::sleep (1);
    }
    // stop must be set before join; otherwise the audio thread would loop forever and join would
    // never return.
    stop = true;
    audio.join();
    EXPECT_GT (litFrames, 0) << "a loud signal lights the lamp";
}
