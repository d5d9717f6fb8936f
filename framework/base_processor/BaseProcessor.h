#pragma once

#include "framework/dsp/BaseDsp.h"
#include "framework/base_processor/ControlRange.h"
#include "framework/base_processor/HostValueSync.h"
#include "framework/base_processor/StateChunk.h"
#include "framework/base_processor/Vst3HostEdits.h"
#include "framework/presets/PresetFile.h"
#include "framework/presets/PresetSession.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace Kestrune
{
/** True when two sample rates are the same up to the last bit (relative) or the smallest normal
    double (absolute); an infinite or NaN rate equals only itself. */
bool sampleRatesEqual (double a, double b) noexcept;

/** The company's audio processor: parameter tables that reach the engine by index without any
    lookup on the audio thread, polled parameter delivery, factory presets as the host's
    programs, latency-matched host bypass and the host state chunk. A product derives from it,
    registers its parameters in createParameters() and fills the presets in createPresets(). */
class BaseProcessor : public juce::AudioProcessor, public juce::VST3ClientExtensions, private juce::Timer
{
public:
    static constexpr int maxParameters = 64;
    static constexpr int maxPresets = 32;
    /** Whether a host may prepare at this rate: any positive one up to the product's highest.
        Higher ones (and what is no positive number) are refused where a format can refuse. */
    static bool isSupportedSampleRate (double rate) noexcept;

    /** A factory preset: normalised values in parameter-index order. */
    struct Preset
    {
        int32_t number = 0;
        juce::String name;
        float values[maxParameters] = {};
        int32_t numValues = 0;
    };

    BaseProcessor();
    ~BaseProcessor() override;

    //==============================================================================
    virtual void createParameters() = 0;
    /** Called on the audio thread right after a value has been delivered to the engine. */
    virtual void parameterChanged (int /*index*/, float /*value*/) {}
    virtual void createPresets() {}

    /** The factory preset a text names: its number (0, 1, ...) or its name in any case; -1 for
        none. */
    int presetIndex (const juce::String& nameOrNumber) const;

    /** Who chose the values a preset brings, which decides how hosts hear of them. */
    enum class ChosenBy
    {
        user, // in the plug-in or a tool: each change one gesture, so hosts record and group it
        host  // a program change: plain changes, which a VST3 host hears before its call returns
    };

    /** The one way a preset's values are applied: (index, normalised value) pairs; those that
        differ from the current values change, every other parameter stays as it is. Allocates
        nothing, since a host may change programs on its audio thread. */
    void applyValues (const std::pair<int, float>* values, int count, ChosenBy who);

    /** Every parameter's id and normalised value, in parameter order. */
    PresetFile::Values currentValues() const;

    /** The parameter ids in parameter order. */
    std::vector<std::string> parameterIdList() const;

    /** The text of a user preset file holding the current values. */
    juce::String userPresetText() const;

    /** Applies a user preset file as the user's choice and remembers it as the loaded preset: the
        values it names, and the defaults of those it does not (a file saved before they existed).
        A file that cannot be used fails with the reason and changes nothing. */
    juce::Result loadUserPreset (const juce::File& file);

    /** Every parameter's normalised value a user preset file brings (the defaults of those it
        does not name), in parameter order; or why the file cannot be used. */
    struct UserPresetValues
    {
        juce::String error;
        std::vector<float> values;
    };
    UserPresetValues userPresetValues (const juce::File& file) const;

    /** The state chunk of an instance holding `values` (normalised, in parameter order), as
        getStateInformation writes it, without touching this instance. `state` is a copy of the
        instance's state tree (taken on the message thread), so that this may run on any thread. */
    juce::MemoryBlock stateChunkOf (const std::vector<float>& values, const juce::ValueTree& state) const;

    /** Applies a factory preset as the user's choice: it becomes the current program and the
        loaded preset. False, changing nothing, when there is no such preset. */
    bool loadFactoryPreset (int index);

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    bool supportsDoublePrecisionProcessing() const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return numPresets; }
    int getCurrentProgram() override { return currentPreset; }
    /** Applies a factory preset, unless it is the session's program a host sets again over the
        state it has just restored (see `isSessionProgramGuardArmed`). */
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;

    /** The session-program guard. A host reopening a session restores the state, then sets the
        program it remembers; applying that preset would overwrite the restored values (which may
        differ from the preset's). So the first program change after construction, or after the
        first preparation, is dropped. The guard is armed then, and disarmed by that change or by
        the first processed block, after which every program change applies. */
    bool isSessionProgramGuardArmed() const noexcept { return sessionProgramGuard.load(); }
    /** For a caller that chooses a program before any audio runs, as a user would (a tool, a test):
        its next program change applies. */
    void disarmSessionProgramGuard() noexcept { sessionProgramGuard = false; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override { restoreState (data, sizeInBytes); }
    /** Restores a host state; false, with every value left as it was, when it is refused. */
    bool restoreState (const void* data, int sizeInBytes);
    /** Clears the engine's delays and filters and brings its glides to rest, as a new
        preparation does, without allocating; the audio thread, between blocks. */
    void resetEngine() noexcept { dsp->reset(); }
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void setIComponentHandler (Steinberg::FUnknown* handler) override { vst3Edits.setHandler (handler); }

    //==============================================================================
    /** Registers a continuous parameter over 0..1 with its own value text and parsing, under the
        id hosts and stored states know it by and the name they show. A meta parameter is one
        that moves another (hosts are told so). Parameters take their indices in the order they
        are registered, which is the order hosts list them. */
    juce::RangedAudioParameter* createFloatParameter (const juce::String& id, const juce::String& name, float defaultValue,
                                                      std::function<juce::String (float, int)> valueToText,
                                                      std::function<float (const juce::String&)> textToValue, bool isMeta,
                                                      ControlRange range = {});

    /** Registers a two-position switch (a SwitchParameter): `offOn` holds its two texts. The
        engine takes it as 0 or 1. */
    juce::RangedAudioParameter* createSwitchParameter (const juce::String& id, const juce::String& name,
                                                       const juce::StringArray& offOn, bool onByDefault);

    /** Registers a selector of named positions (a SwitchParameter of more than two). The engine
        takes its position as a value 0..1, in steps of 1 / (positions - 1). */
    juce::RangedAudioParameter* createSelectorParameter (const juce::String& id, const juce::String& name,
                                                         const juce::StringArray& positions, int defaultPosition);

    /** The host-control range of a parameter. */
    const ControlRange& controlRange (int index) const noexcept;

    /** The value the engine takes for a parameter: 0 or 1 for a switch, or its value over its
        range. Read straight from the parameter, so a value set without notifying anyone (a
        host's, on the audio thread) counts at once. */
    float engineValue (int index) const noexcept;

    /** A program index brought into the preset table's range (-1 when there is no preset). */
    int clampProgramIndex (int index) const noexcept;

    //==============================================================================
    /** The engine, as the processor drives it: what it was prepared for, its meters, its latency
        now (which may follow the settings, ahead of the latency the host has been told). */
    const BaseDsp& engine() const noexcept { return *dsp; }

    /** Whether the host renders offline; the engine hears it at once. Any thread. */
    void setNonRealtime (bool isNonRealtime) noexcept override;

    int parameterCount() const noexcept { return numParameters; }
    /** The id hosts and stored states know a parameter by. */
    const juce::String& parameterId (int index) const noexcept { return parameterIds[index]; }

    int presetCount() const noexcept { return numPresets; }
    const Preset& preset (int index) const noexcept { return presets[index]; }

    juce::AudioProcessorValueTreeState parameterState;
    std::atomic<double> preparedSampleRate { 0.0 };
    std::atomic<int32_t> preparedBlockSize { 0 };
    std::atomic<int32_t> preparedNumInputs { 0 };
    std::atomic<int32_t> preparedNumOutputs { 0 };
    /** Tells the host the values it missed (rounded switches, programs, restores). */
    HostValueSync hostSync;
    /** Counts of programs applied and states restored, for the editor to catch up with. */
    std::atomic<uint32_t> programChanges { 0 }, restores { 0 };
    /** The loaded preset and the A/B slots, for this instance's life (message thread). */
    PresetSession presetSession { *this };

protected:
    /** The product's engine, which the product owns; set before the first preparation. */
    void setEngine (BaseDsp* engine) noexcept { dsp = engine; }
    /** Adds a factory preset: its name and a value for each parameter, in parameter order. */
    void addPreset (const juce::String& name, const float* values, int count);

private:
    /** Delivers every parameter that moved by at least 0.0001 (all after a changed preparation)
        to the engine. Audio thread. */
    void updateParameters();
    void registerParameter (const juce::String& id, juce::RangedAudioParameter* parameter, float deliveredDefault,
                            ControlRange range);
    juce::ValueTree restoredTree (const StateContent& content) const;
    /** A factory preset's values as (index, value) pairs, for applyValues. */
    int presetValues (int index, std::pair<int, float> (&values)[maxParameters]) const noexcept;
    /** The program a state was saved with, or -1 when it names none this plug-in has. */
    int restoredProgram (const StateContent& content) const;

    static constexpr const char* programAttribute = "program";
    bool engineCanProcess (int bufferChannels) const noexcept;
    template <typename Sample>
    void process (juce::AudioBuffer<Sample>& buffer);
    template <typename Sample>
    void processBypassed (juce::AudioBuffer<Sample>& buffer);

    /** In JUCE's own formats, tells the host when the engine's latency has moved with its
        settings: from the message thread, since the host hears of it there. */
    void timerCallback() override;
    static constexpr int latencyPollMilliseconds = 50;

    Vst3HostEdits vst3Edits;
    BaseDsp* dsp = nullptr;

    int32_t numParameters = 0;
    juce::String parameterIds[maxParameters];
    float deliveredValues[maxParameters] = {}; // what the engine was last given
    Preset presets[maxPresets];
    int32_t numPresets = 0;

    // Resolved at registration, so that program changes need no lookup by name.
    juce::RangedAudioParameter* parameterObjects[maxParameters] = {};
    ControlRange controlRanges[maxParameters];

    std::atomic<bool> sessionProgramGuard { true }; // armed: the next program change is dropped
    std::atomic<bool> forceParameterUpdate { false };
    int32_t currentPreset = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BaseProcessor)
};

} // namespace Kestrune
