// States saved by earlier versions, committed as those versions wrote them: every later version
// restores them to the same values, the same program and the same sound, and any parameter
// added since stands at its default.
#include "tests/support/MorvaneInstance.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

using Kestrune::Testing::MorvaneInstance;

namespace
{
juce::MemoryBlock fixture (const char* name)
{
    juce::MemoryBlock bytes;
    const auto folder = juce::File (MORVANE_RESOURCES_DIR).getSiblingFile ("tests").getChildFile ("product/Processor/fixtures");
    EXPECT_TRUE (folder.getChildFile (name).loadFileAsData (bytes)) << name;
    return bytes;
}
} // namespace

TEST (SavedStates, StatesOfEarlierVersionsRestoreTheirValuesProgramAndSound)
{
    // 3.0.0 knew Power, Phase, High pass, Pre Gain, Pre Drive, HP Freq, Trim and HF Gain; 3.1.0
    // added Auto Level and Mix.
    constexpr int maxSaved = 10;
    const struct
    {
        const char* file;
        int program;
        int savedParameters;
        double values[maxSaved]; // as the file holds them
        double sound[8];         // the right channel's samples 37, 637, ... 4237 as the saving version made them
    } cases[] = {
        { "state-3.0.0-default.chunk",
          0,
          8,
          { 1, 0, 0, 0.5, 0, 0.5, 0.5, 0.5 },
          { -0.306953251, -0.00588991446, 0.327533454, -0.335204631, 0.0294831581, 0.443708956, 0.104068004, -0.0366182104 } },
        { "state-3.0.0-tiny-monster-edited.chunk",
          5,
          8,
          { 1, 0, 1, 0.5950000286102295, 0.5095599889755249, 0.976705014705658, 0.4375, 0.8259090185165405 },
          { -0.317219675, -0.0424305201, 0.876822174, -1.29110074, 0.31814456, 1.87728882, 0.552126527, 0.569383204 } },
        { "state-3.1.0-default.chunk",
          0,
          10,
          { 1, 0, 0, 0.5, 0, 0.5, 0.5, 0.5, 0, 1 },
          { -0.306953251, -0.00588991446, 0.327533454, -0.335204631, 0.0294831581, 0.443708956, 0.104068004, -0.0366182104 } },
        { "state-3.1.0-gain-staged.chunk", // Auto Level on, the blend at 62 %
          0,
          10,
          { 1, 0, 0, 0.63999998569488525, 0, 0.5, 0.5, 0.30000001192092896, 1, 0.62000000476837158 },
          { -0.307016671, -0.00511674583, 0.33964479, -0.316949219, 0.0317588374, 0.44070968, 0.110141568, -0.127783313 } },
    };
    const auto x = Kestrune::Testing::noise (0.5, 4800);
    for (const auto& c : cases)
    {
        const auto chunk = fixture (c.file);
        MorvaneInstance restored;
        // Over an instance where the later parameters are far from their defaults: a restore
        // must not leave them there.
        restored.set ("Auto Level", 1.0f);
        restored.set ("Mix", 0.3f);
        restored.set ("Quality", 1.0f);
        restored.set ("Render Quality", 1.0f);
        ASSERT_TRUE (restored.processor.restoreState (chunk.getData(), (int) chunk.getSize())) << c.file;
        EXPECT_EQ (restored.processor.getCurrentProgram(), c.program) << c.file;
        const auto& parameters = restored.processor.getParameters();
        for (int i = 0; i < parameters.size(); ++i)
            EXPECT_EQ (parameters[i]->getValue(), i < c.savedParameters ? (float) c.values[i] : parameters[i]->getDefaultValue())
                << c.file << ", " << parameters[i]->getName (64);

        // The sound is that of an instance given the same values directly.
        MorvaneInstance direct;
        for (int i = 0; i < c.savedParameters; ++i)
            direct.processor.getParameters()[i]->setValueNotifyingHost ((float) c.values[i]);
        for (auto* instance : { &restored, &direct })
            instance->processor.prepareToPlay (48000, 512);
        const auto output = restored.run ({ x, x }, 512);
        EXPECT_EQ (output, direct.run ({ x, x }, 512)) << c.file;
        // And that sound is the one the version that saved the state made (to single precision:
        // the builds for each instruction set and platform agree to 1e-9).
        for (int k = 0; k < 8; ++k)
            EXPECT_NEAR (output[1][(size_t) (600 * k + 37)], c.sound[k], 1e-7) << c.file << ", sample " << 600 * k + 37;
    }
}

// A user preset file of version 3.0 names the eight parameters it knew: loaded over an instance
// with Auto Level on and the blend half dry, it brings back the sound it was saved with.
TEST (SavedStates, AUserPresetOfAnEarlierVersionIsTheWholeSoundItWas)
{
    const auto example =
        juce::File (MORVANE_RESOURCES_DIR).getSiblingFile ("docs").getChildFile ("presets/Vocals/Warm Vocal.xml");
    MorvaneInstance loaded, direct;
    loaded.set ("Auto Level", 1.0f);
    loaded.set ("Mix", 0.5f);
    ASSERT_TRUE (loaded.processor.loadUserPreset (example).wasOk());
    EXPECT_EQ (loaded.text ("Auto Level"), "Off");
    EXPECT_EQ (loaded.text ("Mix"), "100 %");

    const std::pair<const char*, float> saved[] = { { "Power", 1.0f },     { "Phase", 0.0f },     { "High pass", 1.0f },
                                                    { "Pre Gain", 0.55f }, { "Pre Drive", 0.2f }, { "HP Freq", 0.5f },
                                                    { "Trim", 0.45f },     { "HF Gain", 0.58f } };
    for (const auto& [id, value] : saved)
        direct.set (id, value);
    const auto x = Kestrune::Testing::noise (0.5, 4800);
    for (auto* instance : { &loaded, &direct })
        instance->processor.prepareToPlay (48000, 512);
    EXPECT_EQ (loaded.run ({ x, x }, 512), direct.run ({ x, x }, 512));
}
