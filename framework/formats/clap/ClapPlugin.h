#pragma once

#include "framework/formats/EmbeddedEditor.h"
#include "framework/formats/HostedProcessor.h"
#include "framework/formats/clap/ClapExtensions.h"
#include "framework/formats/clap/ClapPresets.h"

#include <clap/events.h>
#include <clap/ext/params.h>
#include <clap/stream.h>

#include <atomic>
#include <memory>
#include <vector>

namespace Kestrune::Formats::Clap
{
/** One CLAP instance: the hosted processor behind CLAP's plug-in, parameter, state, latency,
    audio-port, port-configuration and GUI interfaces. Parameters carry their control values
    (dB where the texts show dB) under ids that stay the same from version to version; the
    host-bypass parameter comes last. */
class ClapPlugin
{
public:
    explicit ClapPlugin (const clap_host_t* host);
    ~ClapPlugin();

    clap_plugin_t plugin {};

    //==============================================================================
    /** False for a sample rate outside the engine's range. */
    bool activate (double sampleRate, uint32_t maxFrames);
    void deactivate() noexcept { active = false; }
    /** Clears delays, filters and glides, as deactivating and activating again does. */
    void reset() noexcept { hosted.reset(); }
    clap_process_status process (const clap_process_t& process) noexcept;
    void flush (const clap_input_events_t* in, const clap_output_events_t* out) noexcept;

    //==============================================================================
    uint32_t numParameters() const noexcept { return (uint32_t) hosted.numParameters() + 1; }
    bool parameterInfo (uint32_t index, clap_param_info_t& info) const;
    bool parameterValue (clap_id id, double& value) const;
    bool valueToText (clap_id id, double value, char* text, uint32_t size) const;
    bool textToValue (clap_id id, const char* text, double& value) const;

    bool save (const clap_ostream_t& stream);
    bool load (const clap_istream_t& stream);
    uint32_t latency() const noexcept { return (uint32_t) std::max (0, hosted.latencySamples()); }
    /** The render extension: whether the host renders offline. */
    bool setRendering (bool offline) noexcept;

    /** The preset-load extension: a preset the host found through the preset discovery factory
        (ClapPresetDiscovery), loaded as the user's choice; a failure is told to the host and
        changes nothing. Main thread. */
    bool loadPreset (uint32_t locationKind, const char* location, const char* loadKey);

    uint32_t channels() const noexcept { return selectedChannels; }
    /** Refused while active: the host deactivates first. */
    bool selectChannels (uint32_t count);

    //==============================================================================
    bool guiSupported (const char* api, bool floating) const;
    bool createGui();
    void destroyGui();
    EmbeddedEditor* gui() const noexcept { return editor.get(); }
    void onTimer();

    /** A parameter's host index from its id; -1 for none, `bypassIndex()` for the bypass. */
    int indexOf (clap_id id) const noexcept;
    int bypassIndex() const noexcept { return hosted.numParameters(); }

private:
    void applyEvent (const clap_event_header_t& event) noexcept;
    void tellHost (const clap_output_events_t* out, uint32_t time) noexcept;
    /** Tells the host which preset the plug-in holds (after a load, whoever made it). */
    void tellHostLoaded();
    const clap_host_preset_load_t* presetLoadHost() const;
    template <typename Extension>
    const Extension* hostExtension (const char* id) const;

    const clap_host_t* host;
    HostedProcessor hosted { juce::AudioProcessor::wrapperType_Undefined };
    std::vector<clap_id> ids; // by host index, then the bypass
    std::atomic<bool> bypassed { false };
    bool active = false;
    uint32_t selectedChannels = (uint32_t) HostedProcessor::maxChannels();
    int reportedLatency = -1;
    std::atomic<bool> restartRequested { false };

    std::unique_ptr<EmbeddedEditor> editor;
    clap_id timer = CLAP_INVALID_ID;
    std::vector<int> watchedDescriptors;
};

/** What the binary's factory lists. */
const clap_plugin_descriptor_t& descriptor();

} // namespace Kestrune::Formats::Clap
