#include "Renderer.h"

#include "product/Processor/PluginEntry.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace Kestrune::Render
{
namespace
{
constexpr int maxChannels = 2;
constexpr double longFileSeconds = 5.0; // shorter renders report no progress

int presetIndexFor (const BaseProcessor& processor, const juce::String& nameOrNumber)
{
    if (nameOrNumber.containsOnly ("0123456789") && nameOrNumber.isNotEmpty())
    {
        const int number = nameOrNumber.getIntValue();
        return number < processor.numPresets ? number : -1;
    }
    for (int i = 0; i < processor.numPresets; ++i)
        if (processor.presets[i].name.equalsIgnoreCase (nameOrNumber))
            return i;
    return -1;
}

juce::String applySetting (BaseProcessor& processor, const Setting& setting)
{
    if (setting.kind == Setting::Kind::preset)
    {
        const int index = presetIndexFor (processor, setting.text);
        if (index < 0)
            return "unknown preset '" + setting.text + "' (see --list)";
        const auto& preset = processor.presets[index];
        for (int j = 0; j < preset.numValues; ++j)
            processor.parameterState.getParameter (processor.parameterIds[j])->setValueNotifyingHost (preset.values[j]);
        return {};
    }

    auto* parameter = processor.parameterState.getParameter (setting.id);
    if (parameter == nullptr)
        return "unknown parameter ID '" + setting.id + "' (see --list)";
    const float value = setting.kind == Setting::Kind::value ? setting.value : parameter->getValueForText (setting.text);
    parameter->setValueNotifyingHost (value);
    return {};
}

juce::AudioChannelSet channelSetFor (int channels)
{
    return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
}

/** Runs one block through the processor in the chosen precision; `block` holds the audio in
    and out, `scratch` is the double-precision copy. */
void processBlock (juce::AudioProcessor& processor, const Options& options, juce::AudioBuffer<float>& block,
                   juce::AudioBuffer<double>& scratch)
{
    juce::MidiBuffer midi;
    if (! options.doublePrecision)
    {
        if (options.bypass)
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);
        return;
    }

    scratch.setSize (block.getNumChannels(), block.getNumSamples(), false, false, true);
    scratch.makeCopyOf (block, true);
    if (options.bypass)
        processor.processBlockBypassed (scratch, midi);
    else
        processor.processBlock (scratch, midi);
    block.makeCopyOf (scratch, true);
}
} // namespace

juce::String applySettings (BaseProcessor& processor, const std::vector<Setting>& settings)
{
    for (const auto& setting : settings)
        if (auto error = applySetting (processor, setting); error.isNotEmpty())
            return error;
    return {};
}

juce::String describe (BaseProcessor& processor)
{
    juce::String text = "Parameters (ID, default, value text):\n";
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const float fallback = parameter->getDefaultValue();
        text << "  " << (ranged != nullptr ? ranged->getParameterID() : parameter->getName (64)) << "\t"
             << juce::String (fallback, 6) << "\t" << parameter->getText (fallback, 64) << "\n";
    }
    text << "Presets:\n";
    for (int i = 0; i < processor.numPresets; ++i)
        text << "  " << processor.presets[i].number << "\t" << processor.presets[i].name << "\n";
    return text;
}

juce::String renderFile (const Options& options, const std::function<void (double)>& progress)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto inputFile = cwd.getChildFile (options.input);
    const auto outputFile = cwd.getChildFile (options.output);

    if (! inputFile.existsAsFile())
        return "cannot read input '" + options.input + "': no such file";
    if (outputFile.isDirectory())
        return "output '" + options.output + "' is a folder";
    if (! outputFile.getParentDirectory().isDirectory())
        return "cannot write output '" + options.output + "': its folder does not exist";

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (inputFile));
    if (reader == nullptr)
        return "cannot read input '" + options.input + "': not a readable WAV or AIFF file";

    const int channels = (int) reader->numChannels;
    if (channels < 1 || channels > maxChannels)
        return "input has " + juce::String (channels) + " channels; only mono and stereo are supported";
    const double sampleRate = reader->sampleRate;
    if (! (sampleRate > 0.0))
        return "input has no valid sample rate";

    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    auto& base = dynamic_cast<BaseProcessor&> (*processor);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSetFor (channels));
    layout.outputBuses.add (channelSetFor (channels));
    if (! processor->setBusesLayout (layout))
        return "the plug-in does not accept " + juce::String (channels) + " channels";

    if (auto error = applySettings (base, options.settings); error.isNotEmpty())
        return error;

    processor->setProcessingPrecision (options.doublePrecision ? juce::AudioProcessor::doublePrecision
                                                               : juce::AudioProcessor::singlePrecision);
    processor->setRateAndBufferSizeDetails (sampleRate, options.blockSize);
    processor->prepareToPlay (sampleRate, options.blockSize);

    const juce::int64 length = reader->lengthInSamples;
    const juce::int64 skip = options.compensateLatency ? processor->getLatencySamples() : 0;
    const juce::int64 total = length + skip; // the skipped head is made up by a flushed tail

    juce::TemporaryFile temporary (outputFile);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr)
            return "cannot write output '" + options.output + "'";
        juce::WavAudioFormat wav;
        writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, 32, {}, 0));
        if (writer == nullptr)
            return "cannot write output '" + options.output + "' as 32-bit float WAV";
        stream.release(); // now owned by the writer
    }

    juce::AudioBuffer<float> block (channels, options.blockSize);
    juce::AudioBuffer<double> scratch (channels, options.blockSize);
    juce::int64 written = 0;
    for (juce::int64 position = 0; position < total; position += options.blockSize)
    {
        const int count = (int) std::min<juce::int64> (options.blockSize, total - position);
        block.setSize (channels, count, false, false, true);
        block.clear();
        const auto available = std::min<juce::int64> (count, length - position);
        if (available > 0 && ! reader->read (&block, 0, (int) available, position, true, true))
            return "reading input '" + options.input + "' failed";

        processBlock (*processor, options, block, scratch);

        // Drop what the latency delayed past the start.
        const auto firstKept = std::max<juce::int64> (0, skip - position);
        if (firstKept < count)
        {
            if (! writer->writeFromAudioSampleBuffer (block, (int) firstKept, count - (int) firstKept))
                return "writing output '" + options.output + "' failed";
            written += count - firstKept;
        }
        if (progress && length > longFileSeconds * sampleRate)
            progress ((double) (position + count) / (double) total);
    }

    jassert (written == length);
    writer.reset(); // completes the header
    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot move the finished output into place at '" + options.output + "'";
    return {};
}

} // namespace Kestrune::Render
