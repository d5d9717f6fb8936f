// The CLAP's presets as a CLAP host finds and loads them: it runs the preset discovery factory as
// a host's indexer does (declared file types and locations, then each location crawled through
// the provider's metadata), and loads every preset found through the preset-load extension,
// which must play exactly what morvane-render plays from the same preset.
#include "framework/files/UserFolders.h"
#include "tests/host/ChunkValues.h"
#include "tests/host/RenderReference.h"

#include <gtest/gtest.h>

#include "tests/host/ClapTestHost.h"

using namespace ClapTestHost;
using namespace RenderReference;

namespace
{
/** Where the plug-in keeps the user's presets in this test's home. */
juce::File userStore()
{
#if JUCE_WINDOWS
    // On Windows the store sits under the application data folder; SetUp fills it and TearDown
    // deletes it whole.
    return Kestrune::applicationDataFolder().getChildFile ("Kestrune/Morvane/Presets");
#else
    // Elsewhere the same relative path is taken under the home directory's .local/share.
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Kestrune/Morvane/Presets");
#endif
}

/** A host's indexer: what the provider declared to it. */
struct Indexer
{
    // File extensions in the order the provider declared them; discover only searches for the
    // first one.
    std::vector<std::string> extensions;
    struct Location
    {
        uint32_t flags, kind;
        // A location the provider passed as null is kept as an empty string, since std::string
        // cannot be built from a null pointer.
        std::string name, location;
    };
    std::vector<Location> locations;
    // Callbacks follow the CLAP struct order: declare_filetype, declare_location,
    // declare_soundpack (always refused), then get_extension (offers none). indexer_data is this,
    // so the provider reaches back into this object, and the Indexer must stay where it was made
    // for as long as a provider holds the struct.
    clap_preset_discovery_indexer_t indexer {
        CLAP_VERSION_INIT,
        "Morvane test indexer",
        "Kestrune",
        "",
        "1",
        this,
        [] (const clap_preset_discovery_indexer_t* i, const clap_preset_discovery_filetype_t* type) {
            self (i).extensions.push_back (type->file_extension);
            return true;
        },
        [] (const clap_preset_discovery_indexer_t* i, const clap_preset_discovery_location_t* l) {
            self (i).locations.push_back ({ l->flags, l->kind, l->name, l->location != nullptr ? l->location : "" });
            return true;
        },
        [] (const clap_preset_discovery_indexer_t*, const clap_preset_discovery_soundpack_t*) { return false; },
        [] (const clap_preset_discovery_indexer_t*, const char*) -> const void* { return nullptr; },
    };
    // Recovers the owning Indexer from the indexer_data pointer stored at construction.
    static Indexer& self (const clap_preset_discovery_indexer_t* i) { return *static_cast<Indexer*> (i->indexer_data); }
};

/** A preset as the host's database keeps it. */
struct Found
{
    uint32_t kind;
    std::string location, name, key, pluginAbi, pluginId;
    // Stays 0 unless the provider calls set_flags for this preset.
    uint32_t flags = 0;
    // For user presets the provider reports the subfolder as a feature, e.g. "Drums" for
    // Drums/Kick Crush.xml.
    std::vector<std::string> features;
};

/** The host's metadata receiver for one location. */
struct Receiver
{
    // discover sets kind and location before calling get_metadata, and begin_preset stamps both on
    // every preset it records.
    uint32_t kind = 0;
    std::string location;
    std::vector<Found> found;
    std::vector<std::string> errors;
    // Callbacks follow the CLAP struct order: on_error, begin_preset, add_plugin_id,
    // set_soundpack_id, set_flags, add_creator, set_description, set_timestamps, add_feature,
    // add_extra_info. Only errors, names, keys, plugin ids, flags and features are kept.
    clap_preset_discovery_metadata_receiver_t receiver {
        this,
        [] (const clap_preset_discovery_metadata_receiver_t* r, int32_t, const char* message) {
            // Errors are collected so discover can check them against what get_metadata returned.
            self (r).errors.push_back (message);
        },
        [] (const clap_preset_discovery_metadata_receiver_t* r, const char* name, const char* key) {
            auto& s = self (r);
            // Each begin_preset opens a new Found, with a null name or key stored as an empty
            // string; returning true asks for that preset's metadata.
            s.found.push_back ({ s.kind, s.location, name != nullptr ? name : "", key != nullptr ? key : "", {}, {}, 0, {} });
            return true;
        },
        [] (const clap_preset_discovery_metadata_receiver_t* r, const clap_universal_plugin_id_t* id) {
            // Plugin id, flags and features go to the preset begun most recently, so they rely on
            // begin_preset having come first.
            self (r).found.back().pluginAbi = id->abi;
            self (r).found.back().pluginId = id->id;
        },
        [] (const clap_preset_discovery_metadata_receiver_t*, const char*) {},
        [] (const clap_preset_discovery_metadata_receiver_t* r, uint32_t flags) { self (r).found.back().flags = flags; },
        [] (const clap_preset_discovery_metadata_receiver_t*, const char*) {},
        [] (const clap_preset_discovery_metadata_receiver_t*, const char*) {},
        [] (const clap_preset_discovery_metadata_receiver_t*, clap_timestamp, clap_timestamp) {},
        [] (const clap_preset_discovery_metadata_receiver_t* r, const char* feature) {
            self (r).found.back().features.push_back (feature);
        },
        [] (const clap_preset_discovery_metadata_receiver_t*, const char*, const char*) {},
    };
    static Receiver& self (const clap_preset_discovery_metadata_receiver_t* r)
    {
        return *static_cast<Receiver*> (r->receiver_data);
    }
};

// Each test runs against a user store holding two good presets, one in a subfolder, and one
// damaged file.
struct ClapPresets : ::testing::Test
{
    void SetUp() override
    {
        // Every test needs the plug-in's entry point, so a missing one stops the test here.
        ASSERT_NE (entry(), nullptr);
        const auto drums = userStore().getChildFile ("Drums");
        ASSERT_TRUE (drums.createDirectory());
        ASSERT_TRUE (userStore()
                         .getChildFile ("Warm.xml")
                         .replaceWithText (ChunkValues::userPresetText (
                             { { "Pre Gain", 0.7f }, { "Pre Drive", 0.4f }, { "HF Gain", 0.65f } })));
        ASSERT_TRUE (drums.getChildFile ("Kick Crush.xml")
                         .replaceWithText (
                             ChunkValues::userPresetText ({ { "Pre Gain", 0.9f }, { "Pre Drive", 1.0f }, { "Mix", 0.5f } })));
        // The opening tag is never closed, so the provider is expected to report it as not
        // well-formed and list no preset for it.
        ASSERT_TRUE (userStore().getChildFile ("Broken.xml").replaceWithText ("<KestrunePreset product=\"Morvane\""));
    }
    // Deleting the whole store keeps presets from one test out of the next.
    void TearDown() override { userStore().deleteRecursively(); }

    /** The discovery as a host runs it: every preset found, and the errors the provider told. */
    std::pair<std::vector<Found>, std::vector<std::string>> discover (Indexer& indexer)
    {
        std::vector<Found> found;
        std::vector<std::string> errors;
        const auto* factory =
            static_cast<const clap_preset_discovery_factory_t*> (entry()->get_factory (CLAP_PRESET_DISCOVERY_FACTORY_ID));
        EXPECT_NE (factory, nullptr);
        // Only a factory with exactly one provider is expected; anything else yields empty results
        // for the test to fail on.
        if (factory == nullptr || factory->count (factory) != 1)
            return {};
        // The loop below reads indexer.locations only after init returns, so the provider is
        // expected to declare its file types and locations during init.
        const auto* provider = factory->create (factory, &indexer.indexer, factory->get_descriptor (factory, 0)->id);
        EXPECT_NE (provider, nullptr);
        if (provider == nullptr || ! provider->init (provider))
            return {};
        for (const auto& location : indexer.locations)
        {
            std::vector<std::string> files;
            // A location inside the plug-in is queried once with a null path, marked here by an
            // empty string. A file location is searched recursively for the first declared
            // extension; "*.xml" finds Warm.xml, Broken.xml and Drums/Kick Crush.xml.
            if (location.kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN)
                files.emplace_back();
            else
                for (const auto& file : juce::File (location.location)
                                            .findChildFiles (juce::File::findFiles, true, "*." + indexer.extensions.at (0)))
                    files.push_back (file.getFullPathName().toStdString());
            for (const auto& file : files)
            {
                // Each file gets its own receiver, so errors and presets are counted per file.
                Receiver receiver;
                receiver.kind = location.kind;
                receiver.location = file;
                const bool read =
                    provider->get_metadata (provider, location.kind, file.empty() ? nullptr : file.c_str(), &receiver.receiver);
                // get_metadata must return false exactly when it reported an error: Broken.xml
                // gives false with one error, and the good files give true with none.
                EXPECT_EQ (read, receiver.errors.empty()) << file;
                found.insert (found.end(), receiver.found.begin(), receiver.found.end());
                errors.insert (errors.end(), receiver.errors.begin(), receiver.errors.end());
            }
        }
        // The provider is destroyed only after every location has been read.
        provider->destroy (provider);
        return { found, errors };
    }
};
} // namespace

TEST_F (ClapPresets, DiscoveryListsTheFactoryAndTheUsersPresets)
{
    Indexer indexer;
    const auto [found, errors] = discover (indexer);
    // One file type is expected, and only its extension is checked.
    EXPECT_EQ (indexer.extensions, std::vector<std::string> { "xml" });
    ASSERT_EQ (indexer.locations.size(), 2u);
    EXPECT_EQ (indexer.locations[0].kind, (uint32_t) CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN);
    EXPECT_EQ (indexer.locations[0].flags, (uint32_t) CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
    EXPECT_EQ (indexer.locations[1].kind, (uint32_t) CLAP_PRESET_DISCOVERY_LOCATION_FILE);
    EXPECT_EQ (indexer.locations[1].flags, (uint32_t) CLAP_PRESET_DISCOVERY_IS_USER_CONTENT);
    EXPECT_EQ (juce::File (indexer.locations[1].location), userStore());

    std::map<std::string, Found> byName;
    for (const auto& f : found)
    {
        EXPECT_EQ (f.pluginAbi, "clap");
        EXPECT_EQ (f.pluginId, "com.kestrune.morvane");
        // Keyed by name, so a repeated name would overwrite; the total is checked on found itself.
        byName[f.name] = f;
    }
    // Eight is six factory presets plus Warm and Kick Crush.
    EXPECT_EQ (found.size(), 8u) << "six factory presets and two of the user's; the damaged file is none";
    for (const char* factoryPreset : { "Default", "Killing Spree" })
    {
        ASSERT_EQ (byName.count (factoryPreset), 1u) << factoryPreset;
        EXPECT_EQ (byName[factoryPreset].flags, (uint32_t) CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
        EXPECT_FALSE (byName[factoryPreset].key.empty()) << "presets inside the plug-in are loaded by key";
    }
    ASSERT_EQ (byName.count ("Kick Crush"), 1u);
    EXPECT_EQ (byName["Kick Crush"].flags, (uint32_t) CLAP_PRESET_DISCOVERY_IS_USER_CONTENT);
    EXPECT_EQ (byName["Kick Crush"].features, std::vector<std::string> { "Drums" }) << "the group";
    EXPECT_TRUE (byName["Warm"].features.empty());
    // Broken.xml is the only source of an error.
    ASSERT_EQ (errors.size(), 1u);
    EXPECT_TRUE (juce::String (errors[0]).contains ("not well-formed")) << errors[0];
}

TEST_F (ClapPresets, EachPresetFoundLoadsAndPlaysAsTheRendererDoes)
{
    Indexer indexer;
    const auto found = discover (indexer).first;
    ASSERT_FALSE (found.empty());
    // The same 4096-sample input at 48000 Hz is fed to every preset.
    const auto input = testSignal (48000, 4096);
    for (const auto& preset : found)
    {
        // A fresh instance for each preset keeps one load from carrying state into the next.
        Instance a;
        ASSERT_TRUE (a.ready());
        const auto* load = a.presetLoad;
        ASSERT_NE (load, nullptr);
        // Activated at 48000 Hz for blocks of 1 to 256 frames, matching the blocks used in the
        // render below.
        ASSERT_TRUE (a.plugin->activate (a.plugin, 48000, 1, 256));
        ASSERT_TRUE (a.plugin->start_processing (a.plugin));
        // A preset inside the plug-in is loaded by key with a null location; a file preset by path
        // with a null key.
        const bool inPlugin = preset.kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN;
        ASSERT_TRUE (load->from_location (a.plugin, preset.kind, inPlugin ? nullptr : preset.location.c_str(),
                                          inPlugin ? preset.key.c_str() : nullptr))
            << preset.name;
        ASSERT_EQ (a.host.presetsLoaded.size(), 1u) << "the plug-in tells the host which preset it holds";
        EXPECT_EQ (a.host.presetsLoaded[0].kind, preset.kind);
        // The test host records a null string as "(null)", so whichever of location and key was
        // left null must come back that way.
        EXPECT_EQ (a.host.presetsLoaded[0].location, inPlugin ? "(null)" : preset.location);
        EXPECT_EQ (a.host.presetsLoaded[0].key, inPlugin ? preset.key : "(null)");

        Events none;
        // The renderer is given the preset's name for presets inside the plug-in and the file path
        // for files.
        const auto expected =
            rendered (input, 48000, 256, { "--preset", inPlugin ? juce::String (preset.name) : juce::String (preset.location) });
        // The largest sample difference between the plug-in and the renderer must stay below 1e-6.
        EXPECT_LT (largestDifference (a.process (input, 256, none), expected), 1e-6f) << preset.name;
        // Processing stops before deactivation, the order CLAP requires.
        a.plugin->stop_processing (a.plugin);
        a.plugin->deactivate (a.plugin);
    }
}

TEST_F (ClapPresets, ALoadThatCannotBeDoneIsToldAndChangesNothing)
{
    Instance a;
    ASSERT_TRUE (a.ready());
    const auto* load = a.presetLoad;
    ASSERT_NE (load, nullptr);
    // The saved state from before any attempt, compared at the end to show the failed loads
    // changed nothing.
    const auto before = a.save();
    const auto broken = userStore().getChildFile ("Broken.xml").getFullPathName().toStdString();
    const auto folder = userStore().getFullPathName().toStdString();
    // Cases to refuse: keys out of range, negative or missing; a damaged file, a folder, a
    // relative path, a null path; and an unsupported kind.
    const struct
    {
        uint32_t kind;
        const char* location;
        const char* key;
    } refused[] = {
        { CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "99" },
        { CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "-1" },
        { CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, nullptr },
        { CLAP_PRESET_DISCOVERY_LOCATION_FILE, broken.c_str(), nullptr },
        { CLAP_PRESET_DISCOVERY_LOCATION_FILE, folder.c_str(), nullptr },
        { CLAP_PRESET_DISCOVERY_LOCATION_FILE, "relative/Warm.xml", nullptr },
        { CLAP_PRESET_DISCOVERY_LOCATION_FILE, nullptr, nullptr },
        { 7, nullptr, "0" },
    };
    for (const auto& r : refused)
        EXPECT_FALSE (load->from_location (a.plugin, r.kind, r.location, r.key))
            << r.kind << " " << (r.location ? r.location : "") << " " << (r.key ? r.key : "");
    // Each refusal must report exactly one error to the host, giving eight in all.
    EXPECT_EQ (a.host.presetErrors.size(), std::size (refused)) << "each failure is told";
    EXPECT_TRUE (a.host.presetsLoaded.empty());
    EXPECT_EQ (a.save(), before);
}
