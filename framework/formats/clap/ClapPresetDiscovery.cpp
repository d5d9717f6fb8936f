/*
 * Builds the CLAP preset discovery factory: the factory hands the host one PresetProvider per
 * indexer, and the provider's C callbacks route back to the object through provider_data. The
 * provider declares one file type and two locations (presets inside the plug-in, and the user
 * store's folder), then answers metadata requests per location. Factory presets are keyed by their
 * index as text, which factoryPresetOfKey turns back into an index. User preset files are
 * described only after the lazily made HostedProcessor reads them without error.
 */
#include "framework/formats/clap/ClapPresetDiscovery.h"

#include "framework/ProductInfo.h"
#include "framework/formats/HostedProcessor.h"
#include "framework/presets/UserPresetStore.h"

#include <cstring>

namespace Kestrune::Formats::Clap
{
// A factory preset's load key is its index in decimal, e.g. 7 gives "7".
juce::String factoryPresetKey (int index)
{
    return juce::String (index);
}

int factoryPresetOfKey (const char* key, int numPresets)
{
    const auto text = juce::String::fromUTF8 (key != nullptr ? key : "");
    // Null and empty keys, keys longer than three characters, and keys with any non-digit are
    // refused, so the value is never negative; e.g. "1000" or "-1" gives -1.
    if (text.isEmpty() || text.length() > 3 || ! text.containsOnly ("0123456789"))
        return -1;
    const int index = text.getIntValue();
    // With 20 presets, "12" gives 12 and "25" gives -1.
    return index < numPresets ? index : -1;
}

namespace
{
// Given without the dot, as the filetype struct expects.
constexpr const char* userFileExtension = "xml";

/** One provider, made for one indexer; the plug-in it describes is made when the host asks for
    the first metadata (its factory presets' names, and the reading of user preset files). */
class PresetProvider
{
public:
    // Only the store is made here; the HostedProcessor waits for the first metadata request.
    explicit PresetProvider (const clap_preset_discovery_indexer_t* indexerToUse)
        : indexer (indexerToUse), store (UserPresetStore::folderFor (productInfo().name))
    {
        provider.desc = &descriptor();
        // The captureless lambdas below become C function pointers; self() recovers this object
        // from provider_data.
        provider.provider_data = this;
        provider.init = [] (const clap_preset_discovery_provider_t* p) { return self (p).init(); };
        // destroy frees the object that the factory's create made with new.
        provider.destroy = [] (const clap_preset_discovery_provider_t* p) { delete &self (p); };
        provider.get_metadata = [] (const clap_preset_discovery_provider_t* p, uint32_t kind, const char* location,
                                    const clap_preset_discovery_metadata_receiver_t* receiver) {
            return receiver != nullptr && self (p).metadata (kind, location, *receiver);
        };
        provider.get_extension = [] (const clap_preset_discovery_provider_t*, const char*) -> const void* { return nullptr; };
    }

    static const clap_preset_discovery_provider_descriptor_t& descriptor()
    {
        // Function-local statics keep the strings alive for as long as the descriptor's raw
        // pointers into them.
        static const auto id = juce::String (productInfo().bundleId) + ".presets";
        static const auto name = juce::String (productInfo().name) + " presets";
        static const clap_preset_discovery_provider_descriptor_t d { CLAP_VERSION_INIT, id.toRawUTF8(), name.toRawUTF8(),
                                                                     productInfo().manufacturer };
        return d;
    }

    clap_preset_discovery_provider_t provider {};

private:
    static PresetProvider& self (const clap_preset_discovery_provider_t* p)
    {
        return *static_cast<PresetProvider*> (p->provider_data);
    }

    // The strings are locals, so the pointers in type, factory and user are valid only during
    // these declare calls. The && stops at the first refusal, skipping the later declarations.
    bool init()
    {
        const auto product = juce::String (productInfo().name);
        const auto fileType = product + " preset";
        const clap_preset_discovery_filetype_t type { fileType.toRawUTF8(), "a user preset file", userFileExtension };
        const auto factoryName = product + " factory presets";
        const auto userName = product + " user presets";
        const auto folder = store.folder().getFullPathName();
        const clap_preset_discovery_location_t factory { CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, factoryName.toRawUTF8(),
                                                         CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr };
        const clap_preset_discovery_location_t user { CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, userName.toRawUTF8(),
                                                      CLAP_PRESET_DISCOVERY_LOCATION_FILE, folder.toRawUTF8() };
        return indexer->declare_filetype (indexer, &type) && indexer->declare_location (indexer, &factory)
               && indexer->declare_location (indexer, &user);
    }

    bool metadata (uint32_t kind, const char* location, const clap_preset_discovery_metadata_receiver_t& receiver)
    {
        // Made once and reused for every later location of this provider.
        if (hosted == nullptr)
            hosted = std::make_unique<HostedProcessor> (juce::AudioProcessor::wrapperType_Undefined);
        const clap_universal_plugin_id_t plugin { "clap", productInfo().bundleId };
        if (kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN)
        {
            const auto& processor = hosted->processor();
            for (int i = 0; i < processor.presetCount(); ++i)
            {
                // A false from begin_preset means the host wants no more presets; that is a stop,
                // not an error, so true is still returned.
                if (! receiver.begin_preset (&receiver, processor.preset (i).name.toRawUTF8(), factoryPresetKey (i).toRawUTF8()))
                    break;
                receiver.add_plugin_id (&receiver, &plugin);
                receiver.set_flags (&receiver, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
                receiver.add_creator (&receiver, productInfo().manufacturer);
            }
            return true;
        }
        // Any other kind, or a null or relative path, is refused.
        if (kind != CLAP_PRESET_DISCOVERY_LOCATION_FILE || location == nullptr || ! juce::File::isAbsolutePath (location))
            return false;

        const juce::File file (juce::String::fromUTF8 (location));
        const auto read = hosted->processor().userPresetValues (file);
        if (read.error.isNotEmpty())
        {
            // os_error is 0 because the failure is the file's content, not an OS call.
            receiver.on_error (&receiver, 0, read.error.toRawUTF8());
            return false;
        }
        if (! receiver.begin_preset (&receiver, file.getFileNameWithoutExtension().toRawUTF8(), nullptr))
            return true;
        receiver.add_plugin_id (&receiver, &plugin);
        receiver.set_flags (&receiver, CLAP_PRESET_DISCOVERY_IS_USER_CONTENT);
        // Creation time 0 means unknown; the modification time goes from milliseconds to seconds,
        // clamped at 0 for dates before the epoch.
        receiver.set_timestamps (
            &receiver, 0, (clap_timestamp) std::max<juce::int64> (0, file.getLastModificationTime().toMilliseconds() / 1000));
        // The store's sub-folder is the preset's group.
        if (file.isAChildOf (store.folder()) && file.getParentDirectory() != store.folder())
        {
            // Only the first folder level below the store counts: store/Bass/Deep/x.xml gives
            // "Bass", and a file directly in the store gets no group.
            const auto group = file.getParentDirectory()
                                   .getRelativePathFrom (store.folder())
                                   .upToFirstOccurrenceOf (juce::File::getSeparatorString(), false, false);
            receiver.add_feature (&receiver, group.toRawUTF8());
        }
        return true;
    }

    const clap_preset_discovery_indexer_t* indexer;
    UserPresetStore store;
    std::unique_ptr<HostedProcessor> hosted;
};
} // namespace

const clap_preset_discovery_factory_t& presetDiscoveryFactory()
{
    // count reports one provider, and get_descriptor answers only index 0.
    static const clap_preset_discovery_factory_t factory {
        [] (const clap_preset_discovery_factory_t*) -> uint32_t { return 1; },
        [] (const clap_preset_discovery_factory_t*, uint32_t index) {
            return index == 0 ? &PresetProvider::descriptor() : nullptr;
        },
        [] (const clap_preset_discovery_factory_t*, const clap_preset_discovery_indexer_t* indexer, const char* id) {
            // Also refuses an indexer without the two declare functions that init calls.
            if (indexer == nullptr || id == nullptr || std::strcmp (id, PresetProvider::descriptor().id) != 0
                || indexer->declare_filetype == nullptr || indexer->declare_location == nullptr)
                return (const clap_preset_discovery_provider_t*) nullptr;
            // The host owns the new provider and frees it through its destroy callback.
            return (const clap_preset_discovery_provider_t*) &(new PresetProvider (indexer))->provider;
        },
    };
    return factory;
}

} // namespace Kestrune::Formats::Clap
