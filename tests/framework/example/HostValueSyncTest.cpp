// The sync that keeps the host's view of each parameter in step with the plug-in, checked against
// a stand-in for a plug-in wrapper: it passes changes on to the host except while it applies a
// change from the host, as JUCE's VST3 wrapper does.
#include "framework/base_processor/BaseProcessor.h"
#include "framework/base_processor/PluginInstance.h"
#include "tests/framework/example/ExampleProduct.h"
#include "tests/support/Gesture.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

using namespace Kestrune;
using P = Kestrune::Example::ExampleProcessor;

namespace
{
/** What the host shows, as a wrapper keeps it up to date. */
struct Wrapper : juce::AudioProcessorListener
{
    explicit Wrapper (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~Wrapper() override { processor.removeListener (this); }

    /** The host changes a parameter: the wrapper sets it and passes on nothing meanwhile. */
    void hostSets (int hostIndex, float value)
    {
        applyingHostChange = true;
        processor.getParameters()[hostIndex]->setValueNotifyingHost (value);
        applyingHostChange = false;
        shown[hostIndex] = value;
    }

    template <typename Change>
    void whileApplyingHostChange (Change change)
    {
        applyingHostChange = true;
        change();
        applyingHostChange = false;
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (applyingHostChange)
            return;
        shown[index] = value;
        ++told[index];
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    /** Parameters whose shown value differs from the plug-in's own. */
    std::vector<int> outOfStep() const
    {
        std::vector<int> indices;
        for (int i = 0; i < processor.getParameters().size(); ++i)
        {
            const auto found = shown.find (i);
            const float host = found != shown.end() ? found->second : processor.getParameters()[i]->getDefaultValue();
            if (host != processor.getParameters()[i]->getValue())
                indices.push_back (i);
        }
        return indices;
    }

    juce::AudioProcessor& processor;
    std::atomic<bool> applyingHostChange { false };
    std::map<int, float> shown;
    std::map<int, int> told;
};

struct SyncFixture : ::testing::Test
{
    std::unique_ptr<juce::AudioProcessor> instance = Kestrune::createPluginInstance();
    BaseProcessor& processor = dynamic_cast<BaseProcessor&> (*instance);
    Wrapper wrapper { *instance };

    int hostIndexOf (int index) const
    {
        return processor.parameterState.getParameter (processor.parameterId (index))->getParameterIndex();
    }

    void SetUp() override
    {
        processor.prepareToPlay (48000, 64);
        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        juce::MidiBuffer midi;
        processor.processBlock (block, midi); // past the first-change guard
    }
};
} // namespace

TEST_F (SyncFixture, ASwitchKeepsTheHostsValueExactlyAndNothingIsEchoed)
{
    // A host compares the value it set with the one it reads back (and a saved state brings
    // back): the switch holds it as set, and the engine reads its position from it.
    const struct
    {
        int index;
        float set, engine;
    } cases[] = {
        { P::active, 0.485f, 0.0f },
        { P::active, 0.786f, 1.0f },
        { P::mute, 0.5f, 1.0f },
        { P::mute, 0.392f, 0.0f },
    };
    for (const auto& c : cases)
    {
        const int host = hostIndexOf (c.index);
        wrapper.told.clear();
        wrapper.hostSets (host, c.set);
        processor.hostSync.tellHost();
        EXPECT_EQ (processor.getParameters()[c.index]->getValue(), c.set);
        EXPECT_EQ (processor.engineValue (c.index), c.engine);
        EXPECT_TRUE (wrapper.outOfStep().empty()) << c.index;
        EXPECT_TRUE (wrapper.told.empty()) << c.index;
    }
}

TEST_F (SyncFixture, AValueTakenAsGivenIsNotEchoed)
{
    // Automation of a continuous parameter: the plug-in holds what the host sent.
    wrapper.hostSets (hostIndexOf (P::level), 0.3f);
    wrapper.hostSets (hostIndexOf (P::drive), 0.9f);
    processor.hostSync.tellHost();
    EXPECT_TRUE (wrapper.told.empty());
    EXPECT_TRUE (wrapper.outOfStep().empty());
}

TEST_F (SyncFixture, ProgramsAndRestoresAppliedWhileTheWrapperIsMutedReachTheHost)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    for (int program = 1; program < processor.getNumPrograms(); ++program)
    {
        // The host's program parameter is applied in the audio callback, inside the wrapper.
        std::thread audio ([&] { wrapper.whileApplyingHostChange ([&] { processor.setCurrentProgram (program); }); });
        audio.join();
        ASSERT_FALSE (wrapper.outOfStep().empty()) << "the wrapper alone leaves the host behind";
        wrapper.told.clear();
        processor.hostSync.tellHost();
        EXPECT_TRUE (wrapper.outOfStep().empty()) << "program " << program;
        for (const auto& [index, count] : wrapper.told)
            EXPECT_EQ (count, 1) << "program " << program << ", parameter " << index;
    }

    wrapper.whileApplyingHostChange ([&] { processor.setStateInformation (saved.getData(), (int) saved.getSize()); });
    processor.hostSync.tellHost();
    EXPECT_TRUE (wrapper.outOfStep().empty()) << "restore";
}

TEST_F (SyncFixture, ChangesOutsideTheWrappersCallbackReachTheHostAtOnce)
{
    // The editor's preset selector and a parameter link work on the message thread, where the
    // wrapper passes every change on; the sync may tell them once more, never more.
    processor.setCurrentProgram (3);
    EXPECT_TRUE (wrapper.outOfStep().empty());
    processor.hostSync.tellHost();
    EXPECT_TRUE (wrapper.outOfStep().empty());
    for (const auto& [index, count] : wrapper.told)
        EXPECT_LE (count, 2) << index;

    wrapper.told.clear();
    Testing::setAsGesture (processor, P::level, 0.2f);
    processor.hostSync.tellHost();
    EXPECT_TRUE (wrapper.outOfStep().empty());
    EXPECT_EQ (wrapper.told, (std::map<int, int> { { hostIndexOf (P::level), 1 } }));

    // The drive-level link moves the other parameter within the same gesture.
    auto& example = dynamic_cast<Example::ExampleProcessor&> (*instance);
    example.link->enabled = true;
    Testing::setAsGesture (processor, P::drive, 0.7f);
    example.link->enabled = false;
    EXPECT_NEAR (instance->getParameters()[hostIndexOf (P::level)]->getValue(), 0.2f - (0.7f - 0.8f), 1e-6f)
        << "Driven has Drive at 0.8";
    processor.hostSync.tellHost();
    EXPECT_TRUE (wrapper.outOfStep().empty());
}

TEST_F (SyncFixture, TheTimerTellsTheHostOnItsOwn)
{
    wrapper.hostSets (hostIndexOf (P::mute), 0.786f);
    EXPECT_TRUE (Kestrune::Testing::settle ([&] { return wrapper.outOfStep().empty(); }));
}
