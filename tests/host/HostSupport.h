#pragma once

#include "tests/host/Artefacts.h"
#include "tests/host/ChunkValues.h"

// Loading the built plug-ins through JUCE's own hosting, as a DAW does.
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace HostSupport
{
using ChunkValues::chunkValues;
using ChunkValues::userPresetText;
using Kestrune::Testing::pumpMessages;
using Kestrune::Testing::settle;

inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& format, double rate, int block)
{
    static juce::AudioPluginFormatManager formats; // keeps the formats (and their module caches) alive
    if (formats.getNumFormats() == 0)
        formats.addDefaultFormats();

    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* f : formats.getFormats())
    {
        if (f->getName() != format)
            continue;
        if (format == "VST3")
            f->findAllTypesForFile (
                found, juce::File (Artefacts::vst3BinaryFolder()).getParentDirectory().getParentDirectory().getFullPathName());
        else
        {
            // JUCE 7 loads LV2 plug-ins by URI from the folders it has scanned.
            for (const auto& uri : f->searchPathsForPlugins (
                     juce::FileSearchPath (juce::File (Artefacts::lv2Folder()).getFullPathName()), true, false))
            {
                if (uri == MORVANE_LV2_URI)
                    f->findAllTypesForFile (found, uri);
            }
        }
    }
    if (found.isEmpty())
        return nullptr;
    juce::String error;
    auto instance = formats.createPluginInstance (*found[0], rate, block, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

/** Runs `input` through the plug-in in blocks of `block`, as a host's stereo track does. */
inline juce::AudioBuffer<float> process (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input, int block)
{
    juce::AudioBuffer<float> output (input);
    juce::AudioBuffer<float> chunk (2, block);
    juce::MidiBuffer midi;
    for (int start = 0; start < input.getNumSamples(); start += block)
    {
        const int count = std::min (block, input.getNumSamples() - start);
        chunk.setSize (2, count, false, false, true);
        for (int c = 0; c < 2; ++c)
            chunk.copyFrom (c, 0, input, c, start, count);
        plugin.processBlock (chunk, midi);
        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, start, chunk, c, 0, count);
    }
    return output;
}

inline juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
            return p;
    return nullptr;
}

/** The plug-in's own value of each parameter, read from the state it saves: what it holds,
    whatever the host shows. JUCE's VST3 host wraps the component's state (our chunk) in XML. */
inline std::map<juce::String, float> ownValues (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    juce::MemoryBlock chunk = state;
    if (auto wrapped = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
        if (auto* component = wrapped->getChildByName ("IComponent"))
            chunk.fromBase64Encoding (component->getAllSubText());
    return chunkValues (chunk);
}

} // namespace HostSupport
