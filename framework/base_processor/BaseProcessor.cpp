#include "framework/base_processor/BaseProcessor.h"

#include "framework/ProductInfo.h"

#include "framework/dsp/Approximately.h"
#include "framework/base_processor/StateChunk.h"
#include "framework/base_processor/SwitchParameter.h"
#include "framework/base_processor/ValueText.h"

#include <algorithm>
#include <vector>
#include <optional>
#include <cmath>
#include <limits>

namespace Kestrune
{
bool sampleRatesEqual (double a, double b) noexcept
{
    return DSP::approximatelyEqual (a, b);
}

namespace
{
/** A fresh instance offers the widest layout the product takes (stereo for two channels). */
juce::AudioChannelSet widestLayout()
{
    return juce::AudioChannelSet::canonicalChannelSet (productInfo().maxChannels);
}
} // namespace

BaseProcessor::BaseProcessor()
    : juce::AudioProcessor (
        BusesProperties().withInput ("Input", widestLayout(), true).withOutput ("Output", widestLayout(), true)),
      parameterState (*this, nullptr)
{
    // The LV2 and CLAP wrappers read the engine's latency themselves, on the host's threads.
    if (wrapperType == wrapperType_VST3 || wrapperType == wrapperType_Standalone)
        startTimer (latencyPollMilliseconds);
}

BaseProcessor::~BaseProcessor()
{
    stopTimer();
    presetSession.stopHostCopies(); // its thread reads the parameters, which go before the session
}

void BaseProcessor::timerCallback()
{
    if (dsp != nullptr)
        setLatencySamples (dsp->latency()); // notifies the host only when it changes
}

void BaseProcessor::setNonRealtime (bool isNonRealtime) noexcept
{
    juce::AudioProcessor::setNonRealtime (isNonRealtime);
    if (dsp != nullptr)
        dsp->setRendering (isNonRealtime);
}

const juce::String BaseProcessor::getName() const
{
    return productInfo().name;
}

juce::AudioProcessorEditor* BaseProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

//==============================================================================
void BaseProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const int inputs = getTotalNumInputChannels();
    const int outputs = getTotalNumOutputChannels();

    if (preparedSampleRate.load() == 0.0)
        sessionProgramGuard = true;
    else if (! sampleRatesEqual (sampleRate, preparedSampleRate.load())
             || maximumExpectedSamplesPerBlock != preparedBlockSize.load() || inputs != preparedNumInputs.load()
             || outputs != preparedNumOutputs.load())
        forceParameterUpdate = true;

    preparedSampleRate = sampleRate;
    preparedBlockSize = maximumExpectedSamplesPerBlock;
    preparedNumInputs = inputs;
    preparedNumOutputs = outputs;

    // JUCE's VST3 wrapper cannot refuse a rate (the LV2 and CLAP wrappers do): the engine runs at
    // the nearest one it takes, so that the output stays finite whatever the host asked for.
    const auto engineRate = isSupportedSampleRate (sampleRate) ? sampleRate : productInfo().maxSampleRate;
    dsp->prepareToPlay (engineRate, maximumExpectedSamplesPerBlock, inputs, outputs);
    // The latency may follow the settings and whether the host renders: the engine hears both
    // before the host reads it. The values still reach it as usual with the next block.
    dsp->setRendering (isNonRealtime());
    float values[maxParameters];
    for (int i = 0; i < numParameters; ++i)
        values[i] = engineValue (i);
    dsp->prepareSettings (values, numParameters);
    setLatencySamples (dsp->latency()); // notifies the host only when it changes
}

void BaseProcessor::updateParameters()
{
    const bool forced = forceParameterUpdate.load();
    for (int i = 0; i < numParameters; ++i)
    {
        const float value = engineValue (i);
        if (std::abs (deliveredValues[i] - value) >= 0.0001f || forced)
        {
            deliveredValues[i] = value;
            dsp->parameterChanged (i, value);
            parameterChanged (i, value);
        }
    }
    forceParameterUpdate = false;
}

float BaseProcessor::engineValue (int index) const noexcept
{
    const auto* parameter = parameterObjects[index];
    if (const int steps = controlRanges[index].steps; steps > 0)
        return (float) SwitchParameter::positionAt (parameter->getValue(), steps + 1) / (float) steps;
    return parameter->convertFrom0to1 (parameter->getValue());
}

bool BaseProcessor::engineCanProcess (int bufferChannels) const noexcept
{
    // The engine reads and writes as many channels as it was prepared for; a host that hands
    // over fewer gets its block back untouched rather than a crash.
    return bufferChannels >= std::min (dsp->preparedInputs(), dsp->preparedOutputs());
}

namespace
{
// The engine's entry point for each sample type.
void runEngine (BaseDsp& dsp, int n, float* const* channels)
{
    dsp.processFloat (n, channels, channels);
}
void runEngine (BaseDsp& dsp, int n, double* const* channels)
{
    dsp.processDouble (n, channels, channels);
}
void runEngineBypassed (BaseDsp& dsp, int n, float* const* channels)
{
    dsp.processBypassedFloat (n, channels, channels);
}
void runEngineBypassed (BaseDsp& dsp, int n, double* const* channels)
{
    dsp.processBypassedDouble (n, channels, channels);
}

template <typename Sample>
void clearUnmatchedOutputs (juce::AudioProcessor& processor, juce::AudioBuffer<Sample>& buffer)
{
    if (buffer.hasBeenCleared())
        return;
    const auto* input = processor.getBus (true, 0);
    const int first = input != nullptr ? input->getNumberOfChannels() : 0;
    for (int c = first; c < processor.getTotalNumOutputChannels(); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());
}
} // namespace

template <typename Sample>
void BaseProcessor::process (juce::AudioBuffer<Sample>& buffer)
{
    sessionProgramGuard = false;
    updateParameters();
    if (engineCanProcess (buffer.getNumChannels()))
        runEngine (*dsp, buffer.getNumSamples(), buffer.getArrayOfWritePointers()); // in place
}

template <typename Sample>
void BaseProcessor::processBypassed (juce::AudioBuffer<Sample>& buffer)
{
    // Nothing is delivered while bypassed; the changes arrive with the next processed block.
    if (getLatencySamples() == 0)
        clearUnmatchedOutputs (*this, buffer);
    else if (engineCanProcess (buffer.getNumChannels()))
        runEngineBypassed (*dsp, buffer.getNumSamples(), buffer.getArrayOfWritePointers());
}

void BaseProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer);
}
void BaseProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    process (buffer);
}
void BaseProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processBypassed (buffer);
}
void BaseProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    processBypassed (buffer);
}

bool BaseProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();
    if (input.isDisabled() || output.isDisabled())
        return false;
    if (input.size() > productInfo().maxChannels || output.size() > productInfo().maxChannels)
        return false;
    return input == output;
}

bool BaseProcessor::isSupportedSampleRate (double rate) noexcept
{
    return rate > 0.0 && rate <= productInfo().maxSampleRate;
}

//==============================================================================
int BaseProcessor::clampProgramIndex (int index) const noexcept
{
    if (index >= numPresets)
        return numPresets - 1;
    return index < 1 ? 0 : index;
}

const juce::String BaseProcessor::getProgramName (int index)
{
    const int k = clampProgramIndex (index);
    return k < 0 ? juce::String() : presets[k].name;
}

void BaseProcessor::setCurrentProgram (int index)
{
    if (sessionProgramGuard.exchange (false))
        return;

    const int k = clampProgramIndex (index);
    if (k < 0)
        return; // a product without presets has nothing to apply

    currentPreset = k;
    std::pair<int, float> values[maxParameters];
    applyValues (values, presetValues (k, values), ChosenBy::host);
    ++programChanges;
}

int BaseProcessor::presetIndex (const juce::String& nameOrNumber) const
{
    const auto text = nameOrNumber.trim();
    if (text.isNotEmpty() && text.containsOnly ("0123456789"))
    {
        const int number = text.length() <= 2 ? text.getIntValue() : -1;
        return number < numPresets ? number : -1;
    }
    for (int i = 0; i < numPresets; ++i)
        if (presets[i].name.equalsIgnoreCase (text))
            return i;
    return -1;
}

void BaseProcessor::addPreset (const juce::String& name, const float* values, int count)
{
    if (numPresets >= maxPresets)
        return;
    auto& preset = presets[numPresets];
    preset.number = numPresets;
    preset.name = name;
    preset.numValues = std::min (count, (int) maxParameters);
    std::copy (values, values + preset.numValues, preset.values);
    ++numPresets;
}

int BaseProcessor::presetValues (int index, std::pair<int, float> (&values)[maxParameters]) const noexcept
{
    const auto& preset = presets[index];
    const int count = std::min (preset.numValues, numParameters);
    for (int j = 0; j < count; ++j)
        values[j] = { j, preset.values[j] };
    return count;
}

void BaseProcessor::applyValues (const std::pair<int, float>* values, int count, ChosenBy who)
{
    // A program the host chooses on its own thread is set past the wrapper, which would tell the
    // host again later, and told to a VST3 host here, before its call returns. Otherwise a
    // program is applied while the wrapper passes nothing on to the host, and the sync tells it
    // afterwards.
    const bool tellVst3HostNow = who == ChosenBy::host && vst3Edits.canTellNow();
    std::optional<HostValueSync::OwnChanges> own;
    if (who == ChosenBy::host && ! tellVst3HostNow)
        own.emplace (hostSync);

    juce::AudioProcessorParameter* changed[maxParameters];
    int numChanged = 0;
    for (int k = 0; k < count; ++k)
    {
        const auto [index, value] = values[k];
        if (index < 0 || index >= numParameters || parameterObjects[index]->getValue() == value)
            continue;
        auto* parameter = parameterObjects[index];
        if (tellVst3HostNow)
        {
            parameter->setValue (value);
            parameter->sendValueChangedMessageToListeners (value);
            changed[numChanged++] = parameter;
        }
        else if (who == ChosenBy::user)
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (value);
            parameter->endChangeGesture();
        }
        else
            parameter->setValueNotifyingHost (value);
    }
    if (tellVst3HostNow)
        vst3Edits.tell (changed, numChanged);
}

//==============================================================================
juce::RangedAudioParameter* BaseProcessor::createFloatParameter (const juce::String& id, const juce::String& name,
                                                                 float defaultValue,
                                                                 std::function<juce::String (float, int)> valueToText,
                                                                 std::function<float (const juce::String&)> textToValue,
                                                                 bool isMeta, ControlRange range)
{
    const auto attributes = juce::AudioParameterFloatAttributes()
                                .withStringFromValueFunction (std::move (valueToText))
                                .withValueFromStringFunction (std::move (textToValue))
                                .withMeta (isMeta);
    auto parameter = std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, juce::NormalisableRange<float> (0.0f, 1.0f), defaultValue, attributes);
    auto* added = parameterState.createAndAddParameter (std::move (parameter));
    registerParameter (id, added, defaultValue, range);
    return added;
}

juce::RangedAudioParameter* BaseProcessor::createSwitchParameter (const juce::String& id, const juce::String& name,
                                                                  const juce::StringArray& offOn, bool onByDefault)
{
    auto parameter = std::make_unique<SwitchParameter> (juce::ParameterID { id, 1 }, name, offOn, onByDefault);
    auto* added = parameterState.createAndAddParameter (std::move (parameter));
    registerParameter (id, added, onByDefault ? 1.0f : 0.0f, { 0.0f, 1.0f, "", 1 });
    return added;
}

juce::RangedAudioParameter* BaseProcessor::createSelectorParameter (const juce::String& id, const juce::String& name,
                                                                    const juce::StringArray& positions, int defaultPosition)
{
    auto parameter = std::make_unique<SwitchParameter> (juce::ParameterID { id, 1 }, name, positions, defaultPosition);
    auto* added = parameterState.createAndAddParameter (std::move (parameter));
    const int steps = positions.size() - 1;
    registerParameter (id, added, (float) defaultPosition / (float) steps, { 0.0f, (float) steps, "", steps });
    return added;
}

void BaseProcessor::registerParameter (const juce::String& id, juce::RangedAudioParameter* parameter, float deliveredDefault,
                                       ControlRange range)
{
    const int index = numParameters;
    jassert (index < maxParameters && parameter != nullptr);
    deliveredValues[index] = deliveredDefault;
    parameterIds[index] = id;
    parameterObjects[index] = parameter;
    hostSync.watch (*parameter);
    controlRanges[index] = range;
    ++numParameters;
}

const ControlRange& BaseProcessor::controlRange (int index) const noexcept
{
    static const ControlRange unit;
    return index >= 0 && index < numParameters ? controlRanges[index] : unit;
}

//==============================================================================
PresetFile::Values BaseProcessor::currentValues() const
{
    PresetFile::Values values;
    for (int i = 0; i < numParameters; ++i)
        values.emplace_back (parameterIds[i], parameterObjects[i]->getValue());
    return values;
}

std::vector<std::string> BaseProcessor::parameterIdList() const
{
    std::vector<std::string> ids;
    for (int i = 0; i < numParameters; ++i)
        ids.push_back (parameterIds[i].toStdString());
    return ids;
}

juce::String BaseProcessor::userPresetText() const
{
    return PresetFile::write (productInfo().name, currentValues());
}

BaseProcessor::UserPresetValues BaseProcessor::userPresetValues (const juce::File& file) const
{
    const auto contents = PresetFile::readFile (file, productInfo().name, parameterIdList());
    if (contents.error.isNotEmpty())
        return { contents.error, {} };
    // A preset is a whole sound: a parameter the file does not name (one added after the version
    // that saved it) goes to its default, where that version had it, not where it stands now.
    UserPresetValues preset;
    for (int i = 0; i < numParameters; ++i)
        preset.values.push_back (parameterObjects[i]->getDefaultValue());
    for (const auto& [index, value] : contents.values)
        if (index >= 0 && index < numParameters)
            preset.values[(size_t) index] = value;
    return preset;
}

juce::Result BaseProcessor::loadUserPreset (const juce::File& file)
{
    const auto preset = userPresetValues (file);
    if (preset.error.isNotEmpty())
        return juce::Result::fail (preset.error);
    std::pair<int, float> values[maxParameters];
    for (int i = 0; i < numParameters; ++i)
        values[i] = { i, preset.values[(size_t) i] };
    applyValues (values, numParameters, ChosenBy::user);
    presetSession.loadedUser (file);
    return juce::Result::ok();
}

bool BaseProcessor::loadFactoryPreset (int index)
{
    if (index < 0 || index >= numPresets)
        return false;
    std::pair<int, float> values[maxParameters];
    applyValues (values, presetValues (index, values), ChosenBy::user);
    currentPreset = index;
    presetSession.loadedFactory (index);
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
    return true;
}

void BaseProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameterState.copyState();
    if (const auto xml = state.createXml())
    {
        // A reopened session shows the program it was saved with. Versions that know nothing
        // of it read past the attribute.
        if (numPresets > 0)
            xml->setAttribute (programAttribute, currentPreset);
        copyXmlToBinary (*xml, destData);
    }
}

juce::MemoryBlock BaseProcessor::stateChunkOf (const std::vector<float>& values, const juce::ValueTree& kept) const
{
    // The tree the parameters keep, each entry at the value its parameter would hold.
    auto state = kept.createCopy();
    for (int i = 0; i < numParameters && i < (int) values.size(); ++i)
    {
        auto entry = state.getChildWithProperty ("id", parameterIds[i]);
        if (entry.isValid())
            entry.setProperty ("value", parameterObjects[i]->convertFrom0to1 (values[(size_t) i]), nullptr);
    }
    juce::MemoryBlock chunk;
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, chunk);
    return chunk;
}

bool BaseProcessor::restoreState (const void* data, int sizeInBytes)
{
    const auto content = readStateChunk (data, sizeInBytes, parameterIdList(), maxParameters);
    const auto rootType = parameterState.state.getType().toString();
    if (! content.has_value() || ! juce::String::fromUTF8 (content->rootTag.c_str()).equalsIgnoreCase (rootType))
        return false;
    const HostValueSync::OwnChanges own (hostSync);
    parameterState.replaceState (restoredTree (*content));
    if (const auto program = restoredProgram (*content); program >= 0)
        currentPreset = program; // its values are the state's own, which may differ from the preset's
    ++restores;
    return true;
}

int BaseProcessor::restoredProgram (const StateContent& content) const
{
    for (const auto& [key, value] : content.rootAttributes)
        if (key == programAttribute)
            return presetIndex (juce::String::fromUTF8 (value.c_str()));
    return -1; // a state saved before programs were kept in it: the current program stays
}

juce::ValueTree BaseProcessor::restoredTree (const StateContent& content) const
{
    static const juce::Identifier entryType ("PARAM"), idKey ("id"), valueKey ("value");
    juce::ValueTree tree (parameterState.state.getType());
    juce::StringArray named;

    for (const auto& entry : content.entries)
    {
        const auto id = juce::String::fromUTF8 (entry.id.c_str());
        juce::ValueTree child (entryType);
        child.setProperty (idKey, id, nullptr);
        auto* parameter = parameterState.getParameter (id);
        named.add (id);

        if (parameter == nullptr)
        {
            // Another version's parameter: kept and saved again as it came.
            if (entry.hasValue)
                child.setProperty (valueKey, juce::String::fromUTF8 (entry.value.c_str()), nullptr);
        }
        else if (entry.hasValue)
        {
            // Each value becomes the legal value its parameter will take (clamped; a switch keeps
            // its value as saved), so that what the next save writes restores to the same
            // values. A value that is no number (such as "nan") leaves the parameter as it is.
            const auto number = readRestoredNumber (juce::String::fromUTF8 (entry.value.c_str()));
            const float plain = number.has_value() ? parameter->convertFrom0to1 (parameter->convertTo0to1 ((float) *number))
                                                   : parameter->convertFrom0to1 (parameter->getValue());
            child.setProperty (valueKey, plain, nullptr);
        }
        // An entry without a value resets its parameter to the default, as JUCE's state does.
        tree.appendChild (child, nullptr);
    }

    // A parameter of the first release the restored state does not name keeps its value (the
    // parameter state would otherwise reset it to its default). One added later was not there
    // when the state was saved: it takes its default, where the saving version had it.
    std::vector<int> missing;
    for (int i = 0; i < numParameters; ++i)
        if (! named.contains (parameterIds[i]))
            missing.push_back (i);
    std::sort (missing.begin(), missing.end(), [this] (int a, int b) { return parameterIds[a] < parameterIds[b]; });

    for (const int i : missing)
    {
        auto* parameter = parameterObjects[i];
        const bool addedLater = i >= productInfo().firstReleaseParameters;
        juce::ValueTree child (entryType);
        child.setProperty (idKey, parameterIds[i], nullptr);
        child.setProperty (
            valueKey, parameter->convertFrom0to1 (addedLater ? parameter->getDefaultValue() : parameter->getValue()), nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

} // namespace Kestrune
