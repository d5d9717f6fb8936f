/*
 * Opens built VST3, CLAP and LV2 plug-in binaries through dlopen, lilv and each format's C entry
 * points, and makes active instances the way a host would. Each loader's constructor opens the
 * binary and finds its factory, entry or plug-in once; load() then creates, initialises and
 * activates a fresh instance and returns it in a LoadedInstance whose deleter runs the matching
 * teardown. load() returns null when the constructor found nothing usable or when the plug-in
 * rejects a step. The deleters call code in the loaded binary, so a loader has to outlive the
 * instances it hands out.
 */
#include "tests/support/PluginLoaders.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

// This file defines the VST3 interface ids it uses, from the SDK headers JUCE carries.
#define INIT_CLASS_IID
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/base/funknown.cpp>
#undef INIT_CLASS_IID

#include <dlfcn.h>

#include <cstring>
#include <vector>

namespace Kestrune::Testing
{
namespace
{
// Every instance is activated at this rate with blocks of at most this many samples; the LV2
// loader also announces it as the maximum block length option.
constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 4096;
using namespace Steinberg;

//==============================================================================
/** A dynamic library kept open for the run, as a host keeps a scanned plug-in. */
struct Library
{
    void* handle;
    // RTLD_NOW resolves all the library's symbols at open, so a missing one fails here rather than
    // mid-run; RTLD_LOCAL keeps its symbols out of the global namespace. handle stays null when
    // the open fails.
    explicit Library (const char* file) : handle (dlopen (file, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library()
    {
        if (handle != nullptr)
            dlclose (handle);
    }
    template <typename T>
    T symbol (const char* name) const
    {
        // A library that failed to open yields null for every symbol, so callers need only check
        // the symbol.
        return handle != nullptr ? reinterpret_cast<T> (dlsym (handle, name)) : nullptr;
    }
};

//==============================================================================
struct ClapHost final : PluginLoader
{
    // Only the name and version strings carry data; get_extension answers null for every extension
    // id and the three request callbacks do nothing, so the plug-in sees a host with no
    // extensions.
    clap_host_t host { CLAP_VERSION_INIT,
                       nullptr,
                       "morvane-instance-bench",
                       "Kestrune",
                       "",
                       "1",
                       [] (const clap_host_t*, const char*) -> const void* { return nullptr; },
                       [] (const clap_host_t*) {},
                       [] (const clap_host_t*) {},
                       [] (const clap_host_t*) {} };
    Library library;
    const clap_plugin_entry_t* entry;
    const clap_plugin_factory_t* factory = nullptr;

    // entry is initialised from library, which is declared before it, so the library is already
    // open by then.
    explicit ClapHost (const char* file) : library (file), entry (library.symbol<const clap_plugin_entry_t*> ("clap_entry"))
    {
        // factory is set only after init succeeded, so a non-null factory also marks that deinit
        // is owed.
        if (entry != nullptr && entry->init (file))
            factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    }
    ~ClapHost() override
    {
        if (factory != nullptr)
            entry->deinit();
    }

    LoadedInstance load() override
    {
        if (factory == nullptr)
            return nullptr;
        // Always instantiates the plug-in of the factory's first descriptor.
        const auto* plugin = factory->create_plugin (factory, &host, factory->get_plugin_descriptor (factory, 0)->id);
        // Activation asks for blocks of 1 to maxBlock frames at 48 kHz.
        if (plugin == nullptr || ! plugin->init (plugin) || ! plugin->activate (plugin, sampleRate, 1, maxBlock))
            return nullptr;
        // The const_cast is needed because LoadedInstance holds a non-const void pointer; the
        // deleter deactivates before destroying, so the plug-in is never destroyed while active.
        return { const_cast<clap_plugin_t*> (plugin), [] (void* p) {
                    auto* instance = static_cast<const clap_plugin_t*> (p);
                    instance->deactivate (instance);
                    instance->destroy (instance);
                } };
    }
};

//==============================================================================
struct Lv2Host final : PluginLoader
{
    // URIs in the order first mapped; the id of uris[i] is i + 1.
    std::vector<std::string> uris;
    LV2_URID_Map map { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<Lv2Host*> (h)->urid (uri); } };
    int32_t maxBlockValue = maxBlock;
    // The option list ends with an all-zero entry and features ends with null, as LV2 lists do.
    // These initialisers call urid(), which works only because uris and map are declared, and so
    // built, above them.
    LV2_Options_Option options[2] {
        { LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urid (LV2_ATOM__Int), &maxBlockValue },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    LV2_Feature mapFeature { LV2_URID__map, &map };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
    LV2_Feature boundedBlocks { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[4] { &mapFeature, &optionsFeature, &boundedBlocks, nullptr };
    // The world owns the plug-in description that plugin points to, and it is freed in the
    // destructor.
    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;
    std::vector<float> controls;

    Lv2Host (const std::string& bundle, const std::string& uri)
    {
        if (bundle.empty())
            lilv_world_load_all (world);
        else
        {
            // The bundle is named by a file URI with a trailing slash, marking it as a directory.
            LilvNode* bundleNode = lilv_new_file_uri (world, nullptr, (bundle + "/").c_str());
            lilv_world_load_bundle (world, bundleNode);
            lilv_node_free (bundleNode);
        }
        LilvNode* uriNode = lilv_new_uri (world, uri.c_str());
        // plugin stays null when the URI is not found, and every later load() then returns null.
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
        lilv_node_free (uriNode);
        if (plugin != nullptr)
        {
            controls.resize (lilv_plugin_get_num_ports (plugin));
            // Fills controls with each port's default value; the null pointers skip the minimums
            // and maximums.
            lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, controls.data());
        }
    }
    ~Lv2Host() override { lilv_world_free (world); }

    // Maps a URI to a nonzero id by linear search, adding it when new: the first URI mapped gets
    // 1, a second distinct one 2, and mapping the first again gives 1 again. Zero is never handed
    // out.
    LV2_URID urid (const char* uri)
    {
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return (LV2_URID) i + 1;
        uris.emplace_back (uri);
        return (LV2_URID) uris.size();
    }

    LoadedInstance load() override
    {
        if (plugin == nullptr)
            return nullptr;
        // The features passed give the URID map, the maximum block length option and the
        // bounded-block promise.
        LilvInstance* instance = lilv_plugin_instantiate (plugin, sampleRate, features);
        if (instance == nullptr)
            return nullptr;
        // Every port on the host's values (audio ports too: the row only activates, never runs).
        for (uint32_t i = 0; i < controls.size(); ++i)
            lilv_instance_connect_port (instance, i, &controls[i]);
        lilv_instance_activate (instance);
        return { instance, [] (void* p) {
                    auto* i = static_cast<LilvInstance*> (p);
                    lilv_instance_deactivate (i);
                    lilv_instance_free (i);
                } };
    }
};

//==============================================================================

/** The host object a VST3 host hands its plug-ins at initialisation. */
struct Vst3HostApplication : Vst::IHostApplication
{
    // Returns an empty name: all 128 UTF-16 characters are zero.
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        std::memset (name, 0, sizeof (Vst::String128));
        return kResultOk;
    }
    // The plug-in cannot have the host create objects such as messages through this.
    tresult PLUGIN_API createInstance (TUID, TUID, void** object) override
    {
        *object = nullptr;
        return kNotImplemented;
    }
    // Answers only for FUnknown and IHostApplication, handing back this object itself.
    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, Vst::IHostApplication::iid))
        {
            *object = this;
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    // Reference counting is a no-op because the object lives as a member of Vst3Host, not under
    // its own count.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// Asks an object for another interface; a null object or a refusal gives null. A successful query
// gives the caller a reference of its own, which it must release.
template <typename Interface>
Interface* queried (FUnknown* object)
{
    void* result = nullptr;
    return object != nullptr && object->queryInterface (Interface::iid, &result) == kResultOk ? static_cast<Interface*> (result)
                                                                                              : nullptr;
}

/** A component and its controller, initialised, connected and active, as a VST3 host sets them up. */
struct Vst3Instance
{
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;

    // Tears down in reverse of load(): stop processing and deactivate, disconnect both ways, then
    // release and terminate each part. Each pointer holds its own reference, even when two come
    // from the same component, so each is released once; fields still null after a failed load are
    // skipped.
    ~Vst3Instance()
    {
        if (processor != nullptr)
        {
            processor->setProcessing (false);
            component->setActive (false);
            processor->release();
        }
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        for (auto* point : { componentPoint, controllerPoint })
            if (point != nullptr)
                point->release();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }
};

struct Vst3Host final : PluginLoader
{
    Vst3HostApplication application;
    Library library;
    IPluginFactory* factory = nullptr;
    PClassInfo componentClass {};

    explicit Vst3Host (const char* file) : library (file)
    {
        // ModuleEntry receives the dlopen handle and is called before anything is asked of the
        // factory.
        const auto moduleEntry = library.symbol<bool (*) (void*)> ("ModuleEntry");
        const auto getFactory = library.symbol<IPluginFactory* (*) ()> ("GetPluginFactory");
        if (moduleEntry == nullptr || getFactory == nullptr || ! moduleEntry (library.handle))
            return;
        factory = getFactory();
        // Keeps the first class whose category is the audio effect class, leaving its info in
        // componentClass; with none found, factory ends null and load() refuses.
        for (int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i)
            if (factory->getClassInfo (i, &componentClass) == kResultOk
                && std::strcmp (componentClass.category, kVstAudioEffectClass) == 0)
                return;
        factory = nullptr;
    }
    ~Vst3Host() override
    {
        if (factory != nullptr)
            factory->release();
        // ModuleExit runs after the factory has been released.
        if (const auto moduleExit = library.symbol<bool (*)()> ("ModuleExit"))
            moduleExit();
    }

    LoadedInstance load() override
    {
        if (factory == nullptr)
            return nullptr;
        // Held in a unique_ptr so that each early return below tears down whatever was already set
        // up.
        auto instance = std::make_unique<Vst3Instance>();
        void* object = nullptr;
        if (factory->createInstance (componentClass.cid, Vst::IComponent::iid, &object) != kResultOk)
            return nullptr;
        instance->component = static_cast<Vst::IComponent*> (object);
        if (instance->component->initialize (&application) != kResultOk)
            return nullptr;
        TUID controllerClass;
        // A component with a separate controller class gets that controller created and
        // initialised with the same host object; otherwise the component is asked to be its own
        // controller.
        if (instance->component->getControllerClassId (controllerClass) == kResultOk
            && factory->createInstance (controllerClass, Vst::IEditController::iid, &object) == kResultOk)
        {
            instance->controller = static_cast<Vst::IEditController*> (object);
            instance->controller->initialize (&application);
        }
        else
            instance->controller = queried<Vst::IEditController> (instance->component);
        instance->componentPoint = queried<Vst::IConnectionPoint> (instance->component);
        instance->controllerPoint = queried<Vst::IConnectionPoint> (instance->controller);
        // The two halves are connected in both directions so that either can send messages to the
        // other; a missing connection point on either side leaves them unconnected.
        if (instance->componentPoint != nullptr && instance->controllerPoint != nullptr)
        {
            instance->componentPoint->connect (instance->controllerPoint);
            instance->controllerPoint->connect (instance->componentPoint);
        }
        instance->processor = queried<Vst::IAudioProcessor> (instance->component);
        // Realtime processing of 32-bit float samples, in blocks of up to maxBlock at 48 kHz; the
        // setup must be accepted before activation.
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlock, sampleRate };
        if (instance->processor == nullptr || instance->processor->setupProcessing (setup) != kResultOk
            || instance->component->setActive (true) != kResultOk)
            return nullptr;
        instance->processor->setProcessing (true);
        // Ownership passes to the LoadedInstance, whose deleter deletes the Vst3Instance and so
        // runs its teardown.
        return { instance.release(), [] (void* p) { delete static_cast<Vst3Instance*> (p); } };
    }
};

} // namespace

// Only constructs the loader: a binary that fails to open gives a loader whose load() returns
// null.
std::unique_ptr<PluginLoader> vst3Loader (const std::string& binary)
{
    return std::make_unique<Vst3Host> (binary.c_str());
}
// As with VST3, a binary that fails to open or lacks clap_entry gives a loader whose load()
// returns null.
std::unique_ptr<PluginLoader> clapLoader (const std::string& binary)
{
    return std::make_unique<ClapHost> (binary.c_str());
}
std::unique_ptr<PluginLoader> lv2Loader (const std::string& bundle, const std::string& uri)
{
    return std::make_unique<Lv2Host> (bundle, uri);
}

} // namespace Kestrune::Testing
