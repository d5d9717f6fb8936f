// What the host shows is what the plug-in holds: after a change the host makes (a switch set
// between its positions) or the plug-in makes on its own (a program chosen through the host's
// program parameter, a restored state), every parameter's value on the host side equals the
// plug-in's.
#include "tests/host/HostSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

using namespace HostSupport;

namespace
{
constexpr int blockSize = 64;
constexpr float tolerance = 1e-6f;

struct Rig
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioBuffer<float> block { 2, blockSize };
    juce::MidiBuffer midi;

    juce::AudioProcessorParameter& parameter (const juce::String& name) { return *parameterNamed (*plugin, name); }

    void processBlocks (int count = 2)
    {
        for (int i = 0; i < count; ++i)
        {
            block.clear();
            plugin->processBlock (block, midi);
        }
    }

    /** The first parameter whose host-side value differs from the plug-in's own, once the
        messages have had time to flow; empty when they all agree. */
    juce::String disagreement()
    {
        juce::String first;
        settle ([&] {
            first = {};
            for (const auto& [id, own] : ownValues (*plugin))
                if (auto* p = parameterNamed (*plugin, id);
                    p != nullptr && std::abs (p->getValue() - own) > tolerance && first.isEmpty())
                    first = id + ": host " + juce::String (p->getValue()) + ", plug-in " + juce::String (own);
            return first.isEmpty();
        });
        return first;
    }
};

struct Case
{
    juce::String name;
    std::function<void (Rig&)> run;
};

/** The host sets a value, as its generic controls or automation do. */
void hostSets (Rig& rig, const juce::String& id, float value)
{
    rig.parameter (id).setValueNotifyingHost (value);
    rig.processBlocks();
}

std::vector<Case> cases (Rig& rig)
{
    std::vector<Case> all;
    for (const char* id : { "Power", "Phase", "High pass" })
        for (float inBetween : { 0.485f, 0.786f })
            all.push_back ({ juce::String ("host sets ") + id + " to " + juce::String (inBetween),
                             [=] (Rig& r) { hostSets (r, id, inBetween); } });

    auto* program = parameterNamed (*rig.plugin, "Program");
    const int programs = rig.plugin->getNumPrograms();
    for (int k = 0; program != nullptr && k < programs; ++k)
        all.push_back ({ "host chooses program " + juce::String (k), [=] (Rig& r) {
                            r.parameter ("Program").setValueNotifyingHost ((float) k / (float) (programs - 1));
                            r.processBlocks();
                        } });

    // The validator's sequence: save, the host moves one parameter, restore what was saved.
    std::mt19937 random (20261213);
    for (const char* id : { "Power", "Phase", "High pass", "Pre Gain", "Pre Drive", "HP Freq", "Trim", "HF Gain" })
    {
        const float value = std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
        all.push_back ({ juce::String ("save, host sets ") + id + ", restore", [=] (Rig& r) {
                            juce::MemoryBlock saved;
                            r.plugin->getStateInformation (saved);
                            const auto before = ownValues (*r.plugin);
                            hostSets (r, id, value);
                            r.plugin->setStateInformation (saved.getData(), (int) saved.getSize());
                            r.processBlocks();
                            EXPECT_NEAR (r.parameter (id).getValue(), before.at (id), tolerance) << id;
                        } });
    }
    return all;
}

struct HostSync : ::testing::TestWithParam<const char*>
{
    juce::String format = GetParam();
    Rig rig;

    void SetUp() override
    {
        rig.plugin = loadPlugin (format, 48000, blockSize);
        ASSERT_NE (rig.plugin, nullptr);
        rig.plugin->prepareToPlay (48000, blockSize);
        rig.processBlocks(); // disarms the session-program guard, as playing does
    }
};
} // namespace

TEST_P (HostSync, HostSideValuesFollowThePlugInInEveryCaseAndOrder)
{
    if (format == "LV2")
        GTEST_SKIP() << "an LV2 host owns the values of its input ports and has no program parameter; the lilv host "
                        "test checks what an LV2 host reads";

    ASSERT_NE (parameterNamed (*rig.plugin, "Program"), nullptr) << "the wrapper's program parameter";
    auto all = cases (rig);
    for (int round = 0; round < 3; ++round)
    {
        for (auto& c : all)
        {
            c.run (rig);
            EXPECT_EQ (rig.disagreement(), juce::String()) << format << ", round " << round << ": " << c.name;
        }
        std::shuffle (all.begin(), all.end(), std::mt19937 ((unsigned) round + 1));
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostSync, ::testing::Values ("VST3", "LV2"));

TEST_P (HostSync, ARestoredStateBringsBackTheHostsOwnValuesAndProgram)
{
    if (format == "LV2")
        GTEST_SKIP() << "an LV2 host saves and restores its input ports' values itself";

    // The validator's sequence: values set as the host's automation sets them (raw, between a
    // switch's positions), the state saved, other values set, the state restored. What the host
    // reads back must be what it set, right after the restore.

    const struct
    {
        const char* id;
        float set, other;
    } cases[] = {
        { "Power", 0.392f, 0.9f },
        { "Phase", 0.786f, 0.1f },
        { "High pass", 0.485f, 0.6f },
        { "Program", 0.4f, 0.8f },
    };
    for (const auto& c : cases)
    {
        auto& p = rig.parameter (c.id);
        p.setValue (c.set);
        rig.processBlocks();
        juce::MemoryBlock saved;
        rig.plugin->getStateInformation (saved);
        const float held = p.getValue();
        p.setValue (c.other);
        rig.plugin->setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_NEAR (held, c.set, tolerance) << c.id;
        EXPECT_NEAR (p.getValue(), c.set, tolerance) << c.id << " after the restore";
    }
}

TEST_P (HostSync, AProgramsValuesReachTheHostBeforeItsCallReturns)
{
    if (format == "LV2")
        GTEST_SKIP() << "an LV2 host has no program parameter";

    // The host chooses programs on its own thread; the plug-in's message thread is another. The
    // host reads the values at once (no messages pumped), as a host saving right after does.
    const int programs = rig.plugin->getNumPrograms();
    ASSERT_GT (programs, 2);
    for (int k : { 2, 0, programs - 1, 1 })
    {
        rig.parameter ("Program").setValue ((float) k / (float) (programs - 1));
        juce::MemoryBlock state;
        rig.plugin->getStateInformation (state); // hands the program to the plug-in, as hosts' saves do
        for (const auto& [id, own] : ownValues (*rig.plugin))
            if (auto* p = parameterNamed (*rig.plugin, id))
            {
                EXPECT_NEAR (p->getValue(), own, tolerance) << "program " << k << ": " << id;
            }
    }
}
