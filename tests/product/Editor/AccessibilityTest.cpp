// The editor as a screen reader and a keyboard reach it: every control through JUCE's
// accessibility interfaces (the tree UI Automation and the macOS bridge read), and key presses
// sent through a real window's peer to the focused control, as the window system delivers them.
#include "product/Processor/MorvaneParameters.h"
#include "tests/support/MorvaneEditorFixture.h"

#include <gtest/gtest.h>

#if JUCE_WINDOWS
#include <uiautomationclient.h>
#include <uiautomationcore.h>
#endif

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
#if ! JUCE_WINDOWS
        const char* display = std::getenv ("DISPLAY");
        if (display == nullptr || *display == 0)
            GTEST_SKIP() << "no X display: run the tests through scripts/with-display.sh";
#endif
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

    juce::Component* control (int parameter)
    {
        return editor->findChildWithID (instance.processor.parameterId (parameter));
    }
    juce::RangedAudioParameter& parameter (int index)
    {
        return *instance.parameter (instance.processor.parameterId (index));
    }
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
            {
                EXPECT_TRUE (child->getTitle().isNotEmpty() || child->getHelp().isNotEmpty())
                    << "an unnamed " << (int) child->getRole() << " at " << child->getComponent().getBounds().toString();
            }
            visit (*child);
        }
    };
    visit (*editor->getAccessibilityHandler());
}

namespace
{
/** Keys as the window system delivers them: to the window's peer, which hands them to the
    focused control and then up to its parents; true when the editor used the key. */
struct Keyboard : Accessible
{
    bool press (int code, juce::ModifierKeys mods = {})
    {
        // Tests running beside this one open windows on the same display and may take the
        // window system's focus; the window takes it back, with the control it had focused.
        if (auto* peer = editor->getPeer(); peer != nullptr && ! peer->isFocused())
        {
            peer->grabFocus();
            Kestrune::Testing::settle ([peer] { return peer->isFocused(); });
        }
        const bool used = editor->getPeer()->handleKeyPress (juce::KeyPress (code, mods, 0));
        pumpMessages(); // a button's click arrives as a message
        return used;
    }
    juce::String focused() const
    {
        auto* c = juce::Component::getCurrentlyFocusedComponent();
        auto* handler = c != nullptr ? c->getAccessibilityHandler() : nullptr;
        return handler != nullptr ? handler->getTitle() : juce::String ("(nothing a screen reader names)");
    }
};
} // namespace

TEST_F (Keyboard, TheAboutHotspotShowsAndHidesTheCreditsByKey)
{
    editor->aboutButton.grabKeyboardFocus();
    EXPECT_TRUE (press (juce::KeyPress::returnKey));
    EXPECT_TRUE (editor->about.isShown());
    EXPECT_TRUE (press (juce::KeyPress::spaceKey));
    EXPECT_FALSE (editor->about.isShown());
}

TEST_F (Keyboard, TabGoesThroughTheControlsInReadingOrderAndBack)
{
    editor->grabKeyboardFocus(); // a click on the panel
    const juce::StringArray readingOrder { "Mix",           "Pre Gain",         "Pre Drive",       "HP Freq", "High pass",
                                           "Phase",         "Auto Level",       "Power",           "HF Gain", "Trim",
                                           "About Morvane", "Kestrune website", "Previous preset", "Preset",  "Next preset",
                                           "Settings A",    "Settings B",       "Copy to B",       "Quality", "Render Quality",
                                           "Options" };
    juce::StringArray forward, backward;
    for (int i = 0; i < readingOrder.size(); ++i)
    {
        EXPECT_TRUE (press (juce::KeyPress::tabKey));
        forward.add (focused());
    }
    EXPECT_EQ (forward.joinIntoString (", "), readingOrder.joinIntoString (", "));
    for (int i = 0; i < readingOrder.size() - 1; ++i)
    {
        EXPECT_TRUE (press (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier));
        backward.insert (0, focused());
    }
    backward.add ("Options");
    EXPECT_EQ (backward.joinIntoString (", "), readingOrder.joinIntoString (", "));
}

TEST_F (Keyboard, AFocusedKnobTurnsByKeyEachKeyOneGesture)
{
    auto& gain = parameter (P::preGain);
    control (P::preGain)->grabKeyboardFocus();
    const struct
    {
        int key;
        juce::ModifierKeys mods;
        float from, to;
    } turns[] = {
        { juce::KeyPress::upKey, {}, 0.5f, 0.51f },
        { juce::KeyPress::rightKey, {}, 0.5f, 0.51f },
        { juce::KeyPress::downKey, {}, 0.5f, 0.49f },
        { juce::KeyPress::leftKey, {}, 0.5f, 0.49f },
        { juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0.5f, 0.501f }, // finer
        { juce::KeyPress::pageUpKey, {}, 0.5f, 0.6f },
        { juce::KeyPress::pageDownKey, {}, 0.5f, 0.4f },
        { juce::KeyPress::homeKey, {}, 0.5f, 0.0f },
        { juce::KeyPress::endKey, {}, 0.5f, 1.0f },
        { juce::KeyPress::pageUpKey, {}, 0.95f, 1.0f }, // never past the end
        { juce::KeyPress::deleteKey, {}, 0.9f, 0.5f },  // the default
        { juce::KeyPress::backspaceKey, {}, 0.1f, 0.5f },
    };
    for (const auto& t : turns)
    {
        gain.setValueNotifyingHost (t.from);
        editor->timerCallback();
        host.events.clear();
        EXPECT_TRUE (press (t.key, t.mods));
        EXPECT_NEAR (gain.getValue(), t.to, 1e-5f) << "key " << t.key << " from " << t.from;
        EXPECT_EQ (host.events, HostLog::oneGesture (P::preGain)) << "key " << t.key;
    }

    // Keys the knob does not use are the host's (its transport on Space, its shortcuts).
    host.events.clear();
    for (const auto& key :
         { juce::KeyPress (juce::KeyPress::spaceKey), juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 0),
           juce::KeyPress ('r'), juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::altModifier, 0) })
        EXPECT_FALSE (editor->getPeer()->handleKeyPress (key)) << key.getTextDescription();
    EXPECT_TRUE (host.events.empty());
}

TEST_F (Keyboard, SwitchesAndTheQualitySelectorByKey)
{
    for (const int index : { (int) P::highPass, (int) P::phase, (int) P::autoLevel, (int) P::power, (int) P::renderQuality })
    {
        auto& p = parameter (index);
        control (index)->grabKeyboardFocus();
        for (const int key : { (int) juce::KeyPress::returnKey, (int) juce::KeyPress::spaceKey })
        {
            const float before = p.getValue();
            host.events.clear();
            EXPECT_TRUE (press (key));
            EXPECT_EQ (p.getValue(), 1.0f - before) << p.getName (100) << " key " << key;
            EXPECT_EQ (host.events, HostLog::oneGesture (index)) << p.getName (100);
        }
    }

    auto& quality = parameter (P::quality);
    control (P::quality)->grabKeyboardFocus();
    EXPECT_TRUE (press (juce::KeyPress::rightKey));
    EXPECT_EQ (quality.getCurrentValueAsText(), "High");
    EXPECT_TRUE (press (juce::KeyPress::homeKey));
    EXPECT_EQ (quality.getCurrentValueAsText(), "Eco");
    EXPECT_TRUE (press (juce::KeyPress::deleteKey));
    EXPECT_EQ (quality.getCurrentValueAsText(), "Standard");
}

// Under Wine the box's change message came seconds late or not at all: Linux only.
#if ! JUCE_WINDOWS
TEST_F (Keyboard, TheBrowserChoosesAPresetByKey)
{
    auto& box = editor->presetBrowser.presetBox;
    box.grabKeyboardFocus();
    const auto& session = instance.processor.presetSession;
    // The box tells of a choice by a message: wait for it, as the user does.
    for (const int preset : { 0, 1 })
    {
        EXPECT_TRUE (press (juce::KeyPress::downKey));
        EXPECT_TRUE (Kestrune::Testing::settle ([&] { return session.loaded().factoryIndex == preset; }))
            << "loaded, as a click in the list loads it";
        EXPECT_EQ (editor->presetBrowser.shownText(), instance.processor.preset (preset).name);
    }
}
#endif

// The focus mark shows on the focused control only: the rest of the panel, and the whole panel
// once the focus has gone, are the pixels they were.
TEST_F (Keyboard, TheFocusMarkIsTheOnlyChange)
{
    const auto before = editor->createComponentSnapshot (editor->getLocalBounds());
    auto* gain = control (P::preGain);
    gain->grabKeyboardFocus();
    const auto marked = editor->createComponentSnapshot (editor->getLocalBounds());
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            if (before.getPixelAt (x, y) != marked.getPixelAt (x, y))
                ++(gain->getBounds().contains (x, y) ? changedInside : changedOutside);
    EXPECT_GT (changedInside, 100) << "the mark is drawn";
    EXPECT_EQ (changedOutside, 0);

    editor->grabKeyboardFocus();
    const auto after = editor->createComponentSnapshot (editor->getLocalBounds());
    for (int y = 0; y < before.getHeight(); y += 1)
        for (int x = 0; x < before.getWidth(); x += 1)
            ASSERT_EQ (before.getPixelAt (x, y), after.getPixelAt (x, y)) << x << "," << y;
}

#if JUCE_WINDOWS
// What UI Automation clients (Narrator, NVDA, JAWS) ask first of a control: JUCE's provider for it
// must answer with the name hosts show.
TEST_F (Accessible, TheWindowsAutomationProviderAnswersWithEachControlsName)
{
    for (const int index :
         { (int) P::preGain, (int) P::preDrive, (int) P::hpFreq, (int) P::mix, (int) P::power, (int) P::quality })
    {
        auto* handler = control (index)->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        auto* native = reinterpret_cast<IUnknown*> (handler->getNativeImplementation());
        ASSERT_NE (native, nullptr) << "no UI Automation provider";
        IRawElementProviderSimple* provider = nullptr;
        ASSERT_EQ (native->QueryInterface (__uuidof(IRawElementProviderSimple), (void**) &provider), S_OK);

        VARIANT name;
        VariantInit (&name);
        ASSERT_EQ (provider->GetPropertyValue (UIA_NamePropertyId, &name), S_OK);
        ASSERT_EQ (name.vt, VT_BSTR);
        EXPECT_EQ (juce::String (name.bstrVal), parameter (index).getName (100));
        VariantClear (&name);

        provider->Release();
    }
}
#endif
