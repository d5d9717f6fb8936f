/*
 * A small LV2 host on lilv that the tests drive directly. Lv2World loads the bundle once, owns the
 * URID map shared by every instance, and answers questions about the declared ports. Lv2Instance
 * instantiates the plug-in with URID map, unmap and a maximum block length option. It connects the
 * audio ports to its own buffers and each control port to a float in ports, then activates. Tests
 * write to ports and call run, process or runSilence, which is when the plug-in sees the values.
 * States travel either as one base64 text under a single key through the plug-in's state
 * interface, or as lilv states that also carry the port values. Every method except the
 * constructor assumes instance is not null.
 */
#pragma once

// An LV2 host on lilv, the library most Linux LV2 hosts are built on: it loads the built bundle,
// keeps the control ports' values as a host does, and saves and restores states.
#include "product/Processor/MorvaneParameters.h"
#include "tests/host/Artefacts.h"
#include "tests/host/HostSupport.h"
#include "tests/host/RenderReference.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/ui/ui.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace Lv2TestHost
{
using HostSupport::chunkValues;
using RenderReference::settings;

// The only state key that chunk and restoreText handle. Any other key is ignored on save and
// yields nothing on restore.
inline constexpr const char* stateKey = MORVANE_LV2_URI ":StateString";

/** The port symbol of a parameter id, as the bundle declares it ("Pre Gain" is "pre_gain"). */
inline std::string symbolOf (const char* id)
{
    // Only spaces are replaced; every other character is kept after lowercasing.
    return juce::String (id).toLowerCase().replace (" ", "_").toStdString();
}

/** The URID map a host hands its plug-ins. */
struct UridMap
{
    // URIs in the order they were first mapped. URID n is uris[n - 1], so 0 is never handed out.
    std::vector<std::string> uris;
    // Both callbacks reach this object through the handle they carry, so it must stay at the same
    // address while a plug-in holds the map.
    LV2_URID_Map map { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->idOf (uri); } };
    LV2_URID_Unmap unmap { this, [] (LV2_URID_Unmap_Handle h, LV2_URID id) {
                              auto& self = *static_cast<UridMap*> (h);
                              // Any id outside 1 to the number of URIs mapped so far unmaps to
                              // null.
                              return id >= 1 && id <= self.uris.size() ? self.uris[id - 1].c_str() : (const char*) nullptr;
                          } };

    // Linear search, appending unseen URIs. For example, mapping "a", then "b", then "a" again
    // gives 1, 2 and 1.
    LV2_URID idOf (const char* uri)
    {
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return (LV2_URID) i + 1;
        uris.emplace_back (uri);
        return (LV2_URID) uris.size();
    }
};

/** The world, the plug-in and the port facts a host reads from the bundle. */
struct Lv2World
{
    UridMap urids; // one for the whole host, as the URIDs in saved states refer to it
    // Created while the members are initialised and freed only in the destructor.
    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;

    Lv2World()
    {
        // The trailing slash marks the bundle URI as a directory.
        const auto folder = juce::File (Artefacts::lv2Folder()).getChildFile ("Morvane.lv2").getFullPathName() + "/";
        LilvNode* bundle = lilv_new_file_uri (world, nullptr, folder.toRawUTF8());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);
        LilvNode* uri = lilv_new_uri (world, MORVANE_LV2_URI);
        // plugin stays null when the bundle does not hold this URI. The test fixture checks for
        // that.
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
    }
    ~Lv2World() { lilv_world_free (world); }

    // Returns a new node that the caller must free.
    LilvNode* node (const char* uri) { return lilv_new_uri (world, uri); }
    const LilvPort* port (uint32_t index) const { return lilv_plugin_get_port_by_index (plugin, index); }
    uint32_t numPorts() const { return lilv_plugin_get_num_ports (plugin); }
    bool isA (uint32_t index, const char* classUri)
    {
        LilvNode* n = node (classUri);
        const bool is = lilv_port_is_a (plugin, port (index), n);
        lilv_node_free (n);
        return is;
    }
    bool hasProperty (uint32_t index, const char* propertyUri)
    {
        LilvNode* n = node (propertyUri);
        const bool has = lilv_port_has_property (plugin, port (index), n);
        lilv_node_free (n);
        return has;
    }
    // The symbol node belongs to the plug-in and is not freed, unlike the name node in name(),
    // which the caller owns.
    std::string symbol (uint32_t index) const { return lilv_node_as_string (lilv_port_get_symbol (plugin, port (index))); }
    std::string name (uint32_t index) const
    {
        LilvNode* n = lilv_port_get_name (plugin, port (index));
        std::string s = lilv_node_as_string (n);
        lilv_node_free (n);
        return s;
    }
    /** Default, minimum, maximum. */
    std::array<float, 3> range (uint32_t index) const
    {
        // Any value the bundle does not declare comes back as NaN.
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range (plugin, port (index), &def, &min, &max);
        std::array<float, 3> r { def != nullptr ? lilv_node_as_float (def) : NAN, min != nullptr ? lilv_node_as_float (min) : NAN,
                                 max != nullptr ? lilv_node_as_float (max) : NAN };
        lilv_node_free (def);
        lilv_node_free (min);
        lilv_node_free (max);
        return r;
    }
    std::string unit (uint32_t index)
    {
        LilvNode* unitNode = node ("http://lv2plug.in/ns/extensions/units#unit");
        LilvNodes* units = lilv_port_get_value (plugin, port (index), unitNode);
        // Empty when the port declares no unit. Only the first unit is returned.
        std::string u = units != nullptr && lilv_nodes_size (units) > 0 ? lilv_node_as_uri (lilv_nodes_get_first (units)) : "";
        lilv_nodes_free (units);
        lilv_node_free (unitNode);
        return u;
    }
};

/** One running instance, with the port values a host keeps. */
struct Lv2Instance
{
    // The world must outlive every instance made from it.
    Lv2World& lv2;
    UridMap& urids = lv2.urids;
    int maxBlock;
    // Copies maxBlock, which is declared earlier and so already set from the constructor argument.
    // The option below points at this copy.
    int32_t maxBlockValue = maxBlock;
    // Tells the plug-in the largest block it will be run with. The all-zero second entry ends the
    // list.
    LV2_Options_Option options[2] {
        { LV2_OPTIONS_INSTANCE, 0, urids.idOf (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids.idOf (LV2_ATOM__Int),
          &maxBlockValue },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    LV2_Feature mapFeature { LV2_URID__map, &urids.map };
    LV2_Feature unmapFeature { LV2_URID__unmap, &urids.unmap };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
    // A null-terminated feature list whose entries point into this object.
    const LV2_Feature* features[4] { &mapFeature, &unmapFeature, &optionsFeature, nullptr };
    std::vector<float> ports;
    std::vector<std::vector<float>> audio;
    LilvInstance* instance = nullptr;

    // One float per port, so control port i is always read from ports[i].
    Lv2Instance (Lv2World& world, double rate, int block) : lv2 (world), maxBlock (block), ports (world.numPorts(), 0.0f)
    {
        // Null when the plug-in refuses the rate or features. Tests check this before using the
        // instance.
        instance = lilv_plugin_instantiate (lv2.plugin, rate, features);
        if (instance == nullptr)
            return;
        for (uint32_t i = 0; i < lv2.numPorts(); ++i)
        {
            if (lv2.isA (i, LV2_CORE__AudioPort))
            {
                audio.emplace_back ((size_t) block, 0.0f);
                lilv_instance_connect_port (instance, i, audio.back().data());
            }
            else
            {
                // A port without a default in the bundle starts at 0 instead of NaN.
                ports[i] = lv2.range (i)[0]; // as a host starts: every control at its default
                if (std::isnan (ports[i]))
                    ports[i] = 0.0f;
            }
        }
        // Audio buffers are handed out in port order, so audio[0] and audio[1] are the inputs and
        // audio[2] and audio[3] the outputs in this bundle's layout.
        for (uint32_t i = 0, a = 0; i < lv2.numPorts(); ++i)
            if (lv2.isA (i, LV2_CORE__AudioPort))
                lilv_instance_connect_port (instance, i, audio[a++].data());
            else
                lilv_instance_connect_port (instance, i, &ports[i]);
        lilv_instance_activate (instance);
    }

    ~Lv2Instance()
    {
        if (instance == nullptr)
            return;
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }

    // Linear search by symbol. Returns -1 when no port has that symbol.
    int portIndex (const std::string& symbol) const
    {
        for (uint32_t i = 0; i < lv2.numPorts(); ++i)
            if (lv2.symbol (i) == symbol)
                return (int) i;
        return -1;
    }

    /** Sets the ports of the shared test settings, each normalised value mapped onto its port's
        range; false when a port is missing. */
    bool applySettings()
    {
        for (const auto& s : settings)
        {
            const int index = portIndex (symbolOf (s.id));
            if (index < 0)
                return false;
            const auto r = lv2.range ((uint32_t) index);
            // Maps the 0 to 1 setting onto the port's range. For example, 0.25 on a port ranging 0
            // to 8 sets 2.
            ports[(size_t) index] = r[1] + s.value * (r[2] - r[1]);
        }
        return true;
    }

    /** Stereo in, processed in blocks of `block`, out. */
    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input, int block)
    {
        // Copying the input gives the output the same size. The loop then overwrites the first two
        // channels.
        juce::AudioBuffer<float> output (input);
        for (int start = 0; start < input.getNumSamples(); start += block)
        {
            // The final block may be short. For example, 9000 samples in blocks of 512 end with a
            // block of 296.
            const int count = std::min (block, input.getNumSamples() - start);
            for (int c = 0; c < 2; ++c)
                std::memcpy (audio[(size_t) c].data(), input.getReadPointer (c, start), sizeof (float) * (size_t) count);
            lilv_instance_run (instance, (uint32_t) count);
            for (int c = 0; c < 2; ++c)
                std::memcpy (output.getWritePointer (c, start), audio[(size_t) c + 2].data(), sizeof (float) * (size_t) count);
        }
        return output;
    }

    // Clears every audio buffer, then runs full maxBlock blocks, two by default, so the plug-in
    // picks up port changes and updates its output ports.
    void runSilence (int blocks = 2)
    {
        for (auto& a : audio)
            std::fill (a.begin(), a.end(), 0.0f);
        for (int i = 0; i < blocks; ++i)
            lilv_instance_run (instance, (uint32_t) maxBlock);
    }

    const LV2_State_Interface* stateInterface() const
    {
        return static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    }

    /** The plug-in's chunk, read through its state interface as a host saving a session does. */
    juce::MemoryBlock chunk()
    {
        struct Saved
        {
            UridMap* urids;
            juce::String text;
        } saved { &urids, {} };
        const auto store = [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t, uint32_t) {
            auto& s = *static_cast<Saved*> (h);
            // Keeps only the state string. The stored size counts the terminating NUL, which is
            // dropped. Other keys still report success.
            if (key == s.urids->idOf (stateKey))
                s.text = juce::String::fromUTF8 (static_cast<const char*> (value), (int) size - 1);
            return LV2_STATE_SUCCESS;
        };
        stateInterface()->save (lilv_instance_get_handle (instance), store, &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                features);
        juce::MemoryBlock block;
        // Decodes JUCE's base64 form. When no state string was stored, the text is empty and the
        // result is an empty block.
        block.fromBase64Encoding (saved.text);
        return block;
    }

    /** Restores a chunk (as a state text of the form the plug-in writes) through the state interface. */
    LV2_State_Status restoreText (const std::string& text, uint32_t type)
    {
        struct Restore
        {
            UridMap* urids;
            const std::string* text;
            uint32_t type;
        } r { &urids, &text, type };
        // Hands over the text with its NUL counted in the size, and with whatever type the caller
        // chose, so tests can offer a wrong type.
        const auto retrieve = [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* t, uint32_t* flags) -> const void* {
            auto& s = *static_cast<Restore*> (h);
            if (key != s.urids->idOf (stateKey))
                return nullptr;
            *size = s.text->size() + 1;
            *t = s.type;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return s.text->c_str();
        };
        return stateInterface()->restore (lilv_instance_get_handle (instance), retrieve, &r, 0, features);
    }

    void restoreChunk (const juce::MemoryBlock& block)
    {
        // The status is discarded, so a refused chunk goes unnoticed here.
        restoreText (block.toBase64Encoding().toStdString(), urids.idOf (LV2_ATOM__String));
    }

    /** Applies a lilv state (a preset or a saved session state): port values, then the plug-in's own part. */
    void restore (const LilvState* state)
    {
        // Takes a port value only when it is a float atom for a known symbol. Anything else is
        // skipped.
        const auto setValue = [] (const char* symbol, void* h, const void* value, uint32_t size, uint32_t type) {
            auto& self = *static_cast<Lv2Instance*> (h);
            const int index = self.portIndex (symbol);
            if (index >= 0 && size == sizeof (float) && type == self.urids.idOf (LV2_ATOM__Float))
                self.ports[(size_t) index] = *static_cast<const float*> (value);
        };
        // lilv calls setValue for each port value the state holds, and hands the plug-in its
        // stored state.
        lilv_state_restore (state, instance, setValue, this, 0, features);
    }

    /** A session state as a host saves it: the port values and the plug-in's own part. */
    LilvState* save()
    {
        // Offers a value only for control input ports, as a pointer into ports that lilv reads
        // during the call.
        const auto getValue = [] (const char* symbol, void* h, uint32_t* size, uint32_t* type) -> const void* {
            auto& self = *static_cast<Lv2Instance*> (h);
            const int index = self.portIndex (symbol);
            if (index < 0 || ! self.lv2.isA ((uint32_t) index, LV2_CORE__InputPort)
                || ! self.lv2.isA ((uint32_t) index, LV2_CORE__ControlPort))
                return nullptr;
            *size = sizeof (float);
            *type = self.urids.idOf (LV2_ATOM__Float);
            return &self.ports[(size_t) index];
        };
        // Null directories: no files are written, and the state lives in memory.
        return lilv_state_new_from_instance (lv2.plugin, instance, &urids.map, nullptr, nullptr, nullptr, nullptr, getValue, this,
                                             LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);
    }

    /** Every parameter port whose value (as 0..1 over its range) differs from the plug-in's
        own value in its chunk; empty when the host reads what the plug-in holds. */
    juce::String disagreement()
    {
        // Keeps only the first mismatch. The loop stops as soon as one is found.
        juce::String first;
        const auto own = chunkValues (chunk());
        for (uint32_t i = 0; i < lv2.numPorts() && first.isEmpty(); ++i)
        {
            const auto name = lv2.name (i);
            // Ports whose name is not a key in the chunk, such as audio and latency, are skipped.
            if (own.count (name) == 0)
                continue;
            const auto r = lv2.range (i);
            // Normalises over the port's range: on a range of -24 to 24, a port value of 0 gives
            // 0.5. A toggled port counts as 1 for any value above 0.
            float hostValue = (ports[i] - r[1]) / (r[2] - r[1]);
            if (lv2.hasProperty (i, LV2_CORE__toggled))
                hostValue = ports[i] > 0.0f ? 1.0f : 0.0f;
            if (std::abs (hostValue - own.at (name)) > 1e-6f)
                first = juce::String (name) + ": port " + juce::String (ports[i]) + ", plug-in " + juce::String (own.at (name));
        }
        // When the chunk does not hold one value per parameter, that count is reported instead of
        // any mismatch.
        return own.size() == (size_t) Kestrune::MorvaneParameters::count
                   ? first
                   : "the chunk holds " + juce::String ((int) own.size()) + " values";
    }
};

} // namespace Lv2TestHost
