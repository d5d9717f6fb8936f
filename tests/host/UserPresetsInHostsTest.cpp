// A user's presets as hosts find them: the copies the plug-in keeps beside its own preset store,
// an LV2 bundle in ~/.lv2 (read here by lilv, as Ardour and jalv read it) and .vstpreset files in
// ~/.vst3/presets (loaded through JUCE's VST3 hosting, as a VST3 host's preset browser does). Each
// must play exactly what morvane-render plays from the preset's own file.
#include "tests/host/HostSupport.h"
#include "tests/host/Lv2TestHost.h"
#include "tests/host/RenderReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

#include <juce_audio_processors/juce_audio_processors.h>

using namespace HostSupport;
using namespace RenderReference;

namespace
{
/** A preset in the store: its group, name and the values its file names (the others default). */
struct StoredPreset
{
    const char* group;
    const char* utf8Name;
    std::map<juce::String, float> values;
    juce::String name() const { return juce::String::fromUTF8 (utf8Name); }
    juce::String label() const { return juce::String (group).isEmpty() ? name() : juce::String (group) + " / " + name(); }
};

const StoredPreset storedPresets[] = {
    { "", "Warm", { { "Pre Gain", 0.7f }, { "Pre Drive", 0.4f }, { "HF Gain", 0.65f }, { "Trim", 0.4f } } },
    { "Drums",
      "Kick Crush",
      { { "Pre Gain", 0.9f }, { "Pre Drive", 1.0f }, { "High pass", 1.0f }, { "HP Freq", 0.3f }, { "Mix", 0.5f } } },
    { "Vocals",
      "\xc3\x9cn\xc3\xaf"
      "code \xe2\x98\x82 & more",
      { { "Pre Gain", 0.2f }, { "Phase", 1.0f }, { "Auto Level", 1.0f } } },
    // Two names whose 64-bit string hashes are the same: each keeps a copy of its own.
    { "", "Rock(\xe2\x80\x99", { { "Pre Gain", 0.3f } } },
    { "", "Rock)\xe1\xbe\xb4", { { "Pre Gain", 0.8f } } },
};

/** Presets in the store whose names no copy can carry as they are: a Latin-1 name (no UTF-8), a
    line break in a name and a carriage return in a group. They get no copy, and every other
    preset stays listed. */
const std::pair<const char*, const char*> unwritableNames[] = { { "", "Caf\xe9" }, { "", "Line\nBreak" }, { "Gr\roup", "Fine" } };

/** Loads a .vstpreset file's bytes as a VST3 host's preset browser does: JUCE's VST3 hosting
    hands them to the SDK's preset loader (the class id checked, the component state set). */
bool loadVst3Preset (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& bytes)
{
    struct Loader : juce::ExtensionsVisitor
    {
        const juce::MemoryBlock& bytes;
        bool loaded = false;
        explicit Loader (const juce::MemoryBlock& b) : bytes (b) {}
        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (bytes); }
    } loader (bytes);
    plugin.getExtensions (loader);
    return loader.loaded;
}

juce::File storeFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Kestrune/Morvane/Presets");
}

juce::File storedFile (const StoredPreset& preset)
{
    const auto group = juce::String (preset.group);
    return (group.isEmpty() ? storeFolder() : storeFolder().getChildFile (group)).getChildFile (preset.name() + ".xml");
}

/** The user's presets saved, and the plug-in's editor opened once, as after saving them in it:
    the browser brings the hosts' copies in step. */
struct UserPresetsInHosts : ::testing::Test
{
    static void SetUpTestSuite()
    {
        for (const auto& preset : storedPresets)
        {
            ASSERT_TRUE (storedFile (preset).getParentDirectory().createDirectory());
            ASSERT_TRUE (storedFile (preset).replaceWithText (userPresetText (preset.values)));
        }
        ASSERT_TRUE (
            storeFolder().getChildFile ("Broken.xml").replaceWithText ("<KestrunePreset product=\"Morvane\" format=\"1\">"));
        for (const auto& [group, name] : unwritableNames)
        {
            // The bytes of the names as they are, which juce::File would take for UTF-8.
            auto folder = storeFolder().getFullPathName().toStdString();
            if (*group != 0)
                ASSERT_EQ (::mkdir ((folder += std::string ("/") + group).c_str(), 0755), 0);
            const auto path = folder + "/" + name + ".xml";
            const auto text = userPresetText ({ { "Pre Gain", 0.5f } }).toStdString();
            std::FILE* file = std::fopen (path.c_str(), "wb");
            ASSERT_NE (file, nullptr) << path;
            std::fwrite (text.data(), 1, text.size(), file);
            std::fclose (file);
        }
        auto plugin = loadPlugin ("VST3", 48000, 256);
        ASSERT_NE (plugin, nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // The copies are made away from the host's UI thread: the editor stays open until they are
        // there (the VST3 copies come last).
        for (int wait = 0; wait < 600 && ! allVst3CopiesMade(); ++wait)
            juce::Thread::sleep (100);
        ASSERT_TRUE (allVst3CopiesMade());
    }

    static juce::File vst3CopyOf (const StoredPreset& preset)
    {
        const auto group = juce::String (preset.group);
        return (group.isEmpty() ? vst3Folder() : vst3Folder().getChildFile (group)).getChildFile (preset.name() + ".vstpreset");
    }
    static bool allVst3CopiesMade()
    {
        return std::all_of (std::begin (storedPresets), std::end (storedPresets),
                            [] (const StoredPreset& preset) { return vst3CopyOf (preset).existsAsFile(); });
    }

    static juce::File vst3Folder()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/presets/Kestrune/Morvane");
    }
    static juce::File lv2Bundle()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".lv2/Morvane-user-presets.lv2");
    }

    const juce::AudioBuffer<float> input = testSignal (48000, 4096);
    juce::AudioBuffer<float> expected (const StoredPreset& preset) const
    {
        return rendered (input, 48000, 256, { "--preset", storedFile (preset).getFullPathName() });
    }
};
} // namespace

TEST_F (UserPresetsInHosts, EachVst3PresetFileLoadsThePresetsSound)
{
    for (const auto& preset : storedPresets)
    {
        const auto file = vst3CopyOf (preset);
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));

        auto plugin = loadPlugin ("VST3", 48000, 256);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (48000, 256);
        ASSERT_TRUE (loadVst3Preset (*plugin, bytes)) << preset.label();
        const auto own = ownValues (*plugin);
        for (const auto& [id, value] : preset.values)
            EXPECT_NEAR (own.at (id), value, 1e-6f) << preset.label() << " " << id;
        EXPECT_LT (largestDifference (process (*plugin, input, 256), expected (preset)), 1e-6f) << preset.label();
    }
    EXPECT_FALSE (vst3Folder().getChildFile ("Broken.vstpreset").exists()) << "a damaged preset has no copy";
    EXPECT_EQ (vst3Folder().findChildFiles (juce::File::findFiles, true, "*.vstpreset").size(), (int) std::size (storedPresets))
        << "no copy of a name no copy can carry";
}

TEST_F (UserPresetsInHosts, TheLv2BundleListsEachPresetAndLoadsItsSound)
{
    Lv2TestHost::Lv2World lv2;
    ASSERT_NE (lv2.plugin, nullptr);
    ASSERT_TRUE (lv2Bundle().getChildFile ("manifest.ttl").existsAsFile());
    LilvNode* bundle = lilv_new_file_uri (lv2.world, nullptr, (lv2Bundle().getFullPathName() + "/").toRawUTF8());
    lilv_world_load_bundle (lv2.world, bundle);
    lilv_node_free (bundle);

    // Every preset lilv relates to the plug-in, by label, as a host's preset menu lists them.
    std::map<juce::String, LilvState*> listed;
    LilvNode* presetClass = lv2.node (LV2_PRESETS__Preset);
    LilvNode* label = lv2.node (LILV_NS_RDFS "label");
    LilvNodes* presets = lilv_plugin_get_related (lv2.plugin, presetClass);
    LILV_FOREACH (nodes, i, presets)
    {
        const LilvNode* preset = lilv_nodes_get (presets, i);
        lilv_world_load_resource (lv2.world, preset);
        LilvNodes* labels = lilv_world_find_nodes (lv2.world, preset, label, nullptr);
        if (labels != nullptr && lilv_nodes_size (labels) == 1)
            listed[juce::CharPointer_UTF8 (lilv_node_as_string (lilv_nodes_get_first (labels)))] =
                lilv_state_new_from_world (lv2.world, &lv2.urids.map, preset);
        lilv_nodes_free (labels);
    }
    lilv_nodes_free (presets);
    lilv_node_free (label);
    lilv_node_free (presetClass);

    EXPECT_EQ (listed.size(), std::size (storedPresets) + 6)
        << "the six factory presets and the user's, not the damaged one nor those no copy can carry";
    for (const auto& preset : storedPresets)
    {
        ASSERT_EQ (listed.count (preset.label()), 1u) << preset.label();
        Lv2TestHost::Lv2Instance host (lv2, 48000, 256);
        host.restore (listed[preset.label()]);
        EXPECT_EQ (host.disagreement(), "") << preset.label();
        EXPECT_LT (largestDifference (host.process (input, 256), expected (preset)), 1e-6f) << preset.label();
    }
    for (auto& [name, state] : listed)
        lilv_state_free (state);
}
