// The editor as a screen reader and a keyboard reach it: every control through JUCE's
// accessibility interfaces (the tree UI Automation and the macOS bridge read), and key presses
// sent through a real window's peer to the focused control, as the window system delivers them.
#include "product/Processor/MorvaneParameters.h"
#include "tests/support/MorvaneEditorFixture.h"

#include <gtest/gtest.h>

using namespace Kestrune;
using Kestrune::Testing::pumpMessages;

namespace
{
/** What the host hears of parameter changes, in order: "begin 3", "set 3", "end 3". */
struct HostLog : juce::AudioProcessorListener
{
    std::vector<std::string> events;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        events.push_back ("set " + std::to_string (index));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ("begin " + std::to_string (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ("end " + std::to_string (index));
    }
    /** One gesture of one parameter: what a host records as one step of automation and undo. */
    static std::vector<std::string> oneGesture (int index)
    {
        const auto i = std::to_string (index);
        return { "begin " + i, "set " + i, "end " + i };
    }
};

struct Accessible : Kestrune::Testing::EditorFixture
{
    HostLog host;
    void SetUp() override
    {
        const char* display = std::getenv ("DISPLAY");
        if (display == nullptr || *display == 0)
            GTEST_SKIP() << "no X display: run the tests through scripts/with-display.sh";
        Kestrune::Testing::EditorFixture::SetUp();
        // JUCE gives a component its accessibility handler once it is in a window, as a screen
        // reader meets it.
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        pumpMessages();
        instance.processor.addListener (&host);
    }
    void TearDown() override
    {
        instance.processor.removeListener (&host);
        Kestrune::Testing::EditorFixture::TearDown();
    }

    juce::Component* control (int parameter) { return editor->findChildWithID (instance.processor.parameterId (parameter)); }
    juce::RangedAudioParameter& parameter (int index) { return *instance.parameter (instance.processor.parameterId (index)); }
};

namespace P = MorvaneParameters;

/** A control bound to a parameter, what a screen reader is told of it, and a value set by
    typing the host's own text for it. */
struct ParameterCase
{
    int parameter;
    juce::AccessibilityRole role;
    float typed; // a normalised value, entered as the text the host shows for it
};

const ParameterCase parameterCases[] = {
    { P::preGain, juce::AccessibilityRole::slider, 0.6f },     { P::preDrive, juce::AccessibilityRole::slider, 0.375f },
    { P::hpFreq, juce::AccessibilityRole::slider, 0.75f },     { P::hfGain, juce::AccessibilityRole::slider, 0.25f },
    { P::trim, juce::AccessibilityRole::slider, 0.75f },       { P::mix, juce::AccessibilityRole::slider, 0.35f },
    { P::quality, juce::AccessibilityRole::slider, 1.0f },     { P::highPass, juce::AccessibilityRole::toggleButton, 1.0f },
    { P::phase, juce::AccessibilityRole::toggleButton, 1.0f }, { P::autoLevel, juce::AccessibilityRole::toggleButton, 1.0f },
    { P::power, juce::AccessibilityRole::toggleButton, 0.0f }, { P::renderQuality, juce::AccessibilityRole::toggleButton, 1.0f },
};
} // namespace

TEST_F (Accessible, EveryParameterControlIsNamedReadsTheHostsTextAndIsOperable)
{
    for (const auto& c : parameterCases)
    {
        auto& p = parameter (c.parameter);
        SCOPED_TRACE (p.getName (100).toStdString());
        auto* component = control (c.parameter);
        ASSERT_NE (component, nullptr);
        auto* handler = component->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getRole(), c.role);
        EXPECT_EQ (handler->getTitle(), p.getName (100)) << "the name hosts show";
        host.events.clear();

        if (c.role == juce::AccessibilityRole::slider)
        {
            auto* value = handler->getValueInterface();
            ASSERT_NE (value, nullptr);
            EXPECT_FALSE (value->isReadOnly());
            EXPECT_EQ (value->getCurrentValueAsString(), p.getCurrentValueAsText());
            value->setValueAsString (p.getText (c.typed, 0));
            EXPECT_NEAR (p.getValue(), c.typed, 1e-4f) << "typed " << p.getText (c.typed, 0);
            EXPECT_EQ (value->getCurrentValueAsString(), p.getCurrentValueAsText());
        }
        else
        {
            const bool before = p.getValue() >= 0.5f;
            EXPECT_EQ (handler->getCurrentState().isChecked(), before);
            ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::toggle)
                         || handler->getActions().invoke (juce::AccessibilityActionType::press));
            pumpMessages();
            EXPECT_EQ (p.getValue() >= 0.5f, ! before);
            EXPECT_EQ (handler->getCurrentState().isChecked(), ! before);
        }
        EXPECT_EQ (host.events, HostLog::oneGesture (c.parameter)) << "one host gesture";
    }
}

TEST_F (Accessible, TheHostsTextsAreWhatAScreenReaderReads)
{
    const struct
    {
        int parameter;
        float value;
        const char* text;
    } texts[] = {
        { P::preGain, 0.6f, "54.00 dB" }, { P::preDrive, 0.375f, "2.50" }, { P::hpFreq, 0.5f, "80.0 Hz" },
        { P::mix, 0.35f, "35 %" },        { P::quality, 1.0f, "High" },
    };
    for (const auto& t : texts)
    {
        parameter (t.parameter).setValueNotifyingHost (t.value);
        editor->timerCallback();
        auto* value = control (t.parameter)->getAccessibilityHandler()->getValueInterface();
        EXPECT_EQ (value->getCurrentValueAsString(), t.text);
        EXPECT_EQ (value->getCurrentValueAsString(), parameter (t.parameter).getCurrentValueAsText());
    }
}

TEST_F (Accessible, TheOtherControlsHaveRolesAndTitlesAndThePicturesAreHidden)
{
    auto& browser = editor->presetBrowser;
    const struct
    {
        juce::Component* component;
        juce::AccessibilityRole role;
        const char* title;
    } others[] = {
        { &browser.presetBox, juce::AccessibilityRole::comboBox, "Preset" },
        { &browser.previousButton, juce::AccessibilityRole::button, "Previous preset" },
        { &browser.nextButton, juce::AccessibilityRole::button, "Next preset" },
        { &browser.slotAButton, juce::AccessibilityRole::button, "Settings A" },
        { &browser.slotBButton, juce::AccessibilityRole::button, "Settings B" },
        { &browser.copyButton, juce::AccessibilityRole::button, "Copy to B" },
        { &editor->settingsButton, juce::AccessibilityRole::button, "Options" },
        { &editor->bannerButton, juce::AccessibilityRole::button, "Kestrune website" },
        { &editor->aboutButton, juce::AccessibilityRole::button, "About Morvane" },
        { lamp(), juce::AccessibilityRole::progressBar, "Signal lamp" },
    };
    for (const auto& o : others)
    {
        ASSERT_NE (o.component, nullptr) << o.title;
        auto* handler = o.component->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << o.title;
        EXPECT_EQ (handler->getRole(), o.role) << o.title;
        EXPECT_EQ (handler->getTitle(), o.title);
    }
    auto* level = lamp()->getAccessibilityHandler()->getValueInterface();
    ASSERT_NE (level, nullptr);
    EXPECT_TRUE (level->isReadOnly()) << "the lamp only shows";
    lamp()->setValue (0.5);
    EXPECT_EQ (level->getCurrentValueAsString(), "50 %");

    for (juce::Component* picture : { (juce::Component*) &editor->background, (juce::Component*) &editor->about })
        EXPECT_EQ (picture->getAccessibilityHandler(), nullptr) << "decorative: out of the tree";

    // Everything a screen reader can reach has a name.
    std::function<void (juce::AccessibilityHandler&)> visit = [&visit] (juce::AccessibilityHandler& handler) {
        for (auto* child : handler.getChildren())
        {
            if (child->getRole() != juce::AccessibilityRole::ignored && child->getRole() != juce::AccessibilityRole::unspecified)
                EXPECT_TRUE (child->getTitle().isNotEmpty() || child->getHelp().isNotEmpty())
                    << "an unnamed " << (int) child->getRole() << " at " << child->getComponent().getBounds().toString();
            visit (*child);
        }
    };
    visit (*editor->getAccessibilityHandler());
}
