/*
 * Wraps a plug-in instance made by the factory function, as a host would get it, and gives tests
 * shortcuts onto it: parameters set and read by id, factory presets applied, the channel layout
 * set, and whole signals run through the processor block by block. Members are initialised in
 * declaration order, so owner exists before processor and engine are taken from it, and both
 * references stay valid only while owner lives.
 */
#pragma once

#include "product/Dsp/MorvaneDsp.h"
#include "product/Processor/MorvanePresets.h"
#include "product/Processor/MorvaneProcessor.h"
#include "framework/base_processor/PluginInstance.h"

#include <memory>

namespace Kestrune::Testing
{
/** A complete plug-in instance as a host gets it from the factory function. */
struct MorvaneInstance
{
    std::unique_ptr<juce::AudioProcessor> owner = Kestrune::createPluginInstance();
    // Throws std::bad_cast if the factory made any other processor type.
    MorvaneProcessor& processor = dynamic_cast<MorvaneProcessor&> (*owner);
    MorvaneDsp& engine = processor.dspEngine();

    juce::RangedAudioParameter* parameter (const juce::String& id) { return processor.parameterState.getParameter (id); }

    // The value is normalised to 0..1, and the host is told of the change as if a user had moved
    // it.
    void set (const juce::String& id, float value) { parameter (id)->setValueNotifyingHost (value); }

    /** Every value of a factory preset, as host-visible changes. */
    void apply (const MorvanePresets::Row& preset)
    {
        // Each setting's parameter index is turned into its id before it is set.
        for (const auto& setting : preset.settings)
            set (processor.parameterId (setting.parameter), setting.value);
    }

    juce::String text (const juce::String& id) { return parameter (id)->getCurrentValueAsText(); }

    void setLayout (int channels) { setChannelLayout (processor, channels); }

    /** Runs `channels` copies of x through processBlock (or the bypass path) in blocks. */
    template <typename Sample = float>
    std::vector<std::vector<double>> run (const std::vector<std::vector<double>>& input, int block, bool bypassed = false)
    {
        const int channels = (int) input.size();
        const int length = (int) input[0].size();
        std::vector<std::vector<double>> output ((size_t) channels, std::vector<double> ((size_t) length));
        juce::AudioBuffer<Sample> buffer (channels, block);
        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += block)
        {
            const int count = std::min (block, length - start);
            // Only the last block can be shorter: a length of 1000 with block 256 runs 256, 256,
            // 256, then 232. Avoiding reallocation keeps the storage of the first, largest block.
            buffer.setSize (channels, count, false, false, true);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < count; ++i)
                    buffer.setSample (c, i, (Sample) input[(size_t) c][(size_t) (start + i)]);
            if (bypassed)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < count; ++i)
                    output[(size_t) c][(size_t) (start + i)] = (double) buffer.getSample (c, i);
        }
        return output;
    }
};

} // namespace Kestrune::Testing
