#include "tools/render/Renderer.h"

#include "tools/render/InputProbe.h"
#include "framework/base_processor/PluginInstance.h"
#include "framework/base_processor/ValueTextCheck.h"
#include "tools/render/OutputFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace Kestrune::Render
{
namespace
{
constexpr int maxChannels = 2;
constexpr double longFileSeconds = 5.0; // shorter renders report no progress

juce::String applySetting (BaseProcessor& processor, const Setting& setting)
{
    if (setting.kind == Setting::Kind::preset)
    {
        // A factory preset's name or number first; anything else is a user preset's file.
        if (processor.applyPreset (processor.presetIndex (setting.text)))
            return {};
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (setting.text);
        if (! file.existsAsFile())
            return "unknown preset '" + setting.text + "': no factory preset of that name and no such file (see --list)";
        const auto loaded = processor.loadUserPreset (file);
        return loaded.failed() ? loaded.getErrorMessage() : juce::String();
    }

    auto* parameter = processor.parameterState.getParameter (setting.id);
    if (parameter == nullptr)
        return "unknown parameter ID '" + setting.id + "' (see --list)";
    if (setting.kind == Setting::Kind::text)
        if (auto error = checkValueText (*parameter, setting.text); error.isNotEmpty())
            return error;
    const float value = setting.kind == Setting::Kind::value ? setting.value : parameter->getValueForText (setting.text);
    parameter->setValueNotifyingHost (value);
    return {};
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
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        text << "  " << i << "\t" << processor.getProgramName (i) << "\n";
    return text;
}

namespace
{
/** The decoder for a probed file, made from that container's own format only. */
std::unique_ptr<juce::AudioFormatReader> readerFor (const InputLayout& layout, const juce::File& file)
{
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return nullptr;
    std::unique_ptr<juce::AudioFormat> format;
    if (layout.container == InputLayout::Container::wav)
        format = std::make_unique<juce::WavAudioFormat>();
    else
        format = std::make_unique<juce::AiffAudioFormat>();
    // The stream stays ours until a reader takes it: a refusing decoder must not delete it too.
    std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.get(), false));
    if (reader != nullptr)
        stream.release(); // now owned by the reader
    return reader;
}

/** True when the decoder reads the file as its chunks describe it. */
bool decoderAgrees (const juce::AudioFormatReader& reader, const InputLayout& layout)
{
    return (int) reader.numChannels == layout.channels && (int) reader.bitsPerSample == layout.bitsPerSample
           && reader.usesFloatingPointData == layout.floatingPoint && reader.sampleRate == layout.sampleRate;
}
} // namespace

juce::String renderFile (const Options& options, const Report& report)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto inputFile = cwd.getChildFile (options.input);
    const auto outputFile = cwd.getChildFile (options.output);

    // The output is checked before anything is read, so that no mistake can cost the input.
    OutputPlan plan;
    if (auto error = planOutput (inputFile, outputFile, plan); error.isNotEmpty())
        return error;

    ProbeResult probe;
    if (auto stream = inputFile.createInputStream())
        probe = probeInput (*stream);
    else
        return "cannot read input '" + options.input + "'";
    if (! probe.layout.has_value())
        return "cannot read input '" + options.input + "': " + probe.error;
    const auto& layout = *probe.layout;

    const int channels = layout.channels;
    if (channels < 1 || channels > maxChannels)
        return "input has " + juce::String (channels) + " channels; only mono and stereo are supported";
    const double sampleRate = layout.sampleRate;
    if (! (sampleRate >= minSampleRate && sampleRate <= maxSampleRate))
        return "input's sample rate of " + juce::String (sampleRate) + " Hz is outside the supported range of "
               + juce::String (minSampleRate) + " to " + juce::String (maxSampleRate) + " Hz";

    std::unique_ptr<juce::AudioFormatReader> reader (readerFor (layout, inputFile));
    if (reader == nullptr || ! decoderAgrees (*reader, layout))
        return "cannot read input '" + options.input + "': its header cannot be decoded as it describes itself";

    const juce::int64 length = juce::jmin (layout.framesHeld, reader->lengthInSamples);
    if (length <= 0)
        return "cannot read input '" + options.input + "': it holds no audio";
    if (length < layout.framesDeclared && report.warning)
        report.warning ("input '" + options.input + "' holds " + juce::String (length) + " frames, not the "
                        + juce::String (layout.framesDeclared)
                        + " its header claims (cut short or damaged); rendering what it holds");

    const auto processor = createPluginInstance();
    if (auto error = applySettings (*processor, options.settings); error.isNotEmpty())
        return error;
    // Sets the layout (refusing a count the plug-in does not take), then prepares.
    if (auto error = prepareAsHost (*processor, { channels, sampleRate, options.blockSize, options.doublePrecision });
        error.isNotEmpty())
        return error;

    const juce::int64 skip = options.compensateLatency ? processor->getLatencySamples() : 0;
    const juce::int64 total = length + skip; // the skipped head is made up by a flushed tail

    TemporaryOutput temporary (plan);
    if (temporary.error().isNotEmpty())
        return temporary.error();
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::FileOutputStream* written = nullptr; // the writer's stream, for its errors
    {
        std::unique_ptr<juce::FileOutputStream> stream = temporary.file().createOutputStream();
        if (stream == nullptr)
            return "cannot write output '" + options.output + "'";
        written = stream.get();
        juce::WavAudioFormat wav;
        writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, 32, {}, 0));
        if (writer == nullptr)
            return "cannot write output '" + options.output + "' as 32-bit float WAV";
        stream.release(); // now owned by the writer
    }

    const auto writeFailure = [&] {
        const auto reason = written->getStatus().getErrorMessage();
        return "writing output '" + options.output
               + "' failed: " + (reason.isNotEmpty() ? reason : juce::String ("not every byte reached the disk (is it full?)"));
    };

    juce::AudioBuffer<float> block (channels, options.blockSize);
    juce::AudioBuffer<double> scratch (channels, options.blockSize);
    for (juce::int64 position = 0; position < total; position += options.blockSize)
    {
        if (interruptRequested())
            return "interrupted; the output is left as it was";
        const int count = (int) std::min<juce::int64> (options.blockSize, total - position);
        block.setSize (channels, count, false, false, true);
        block.clear();
        const auto available = std::min<juce::int64> (count, length - position);
        if (available > 0 && ! reader->read (&block, 0, (int) available, position, true, true))
            return "reading input '" + options.input + "' failed";

        processBlock (*processor, options, block, scratch);

        // Drop what the latency delayed past the start.
        const auto firstKept = std::max<juce::int64> (0, skip - position);
        if (firstKept < count && ! writer->writeFromAudioSampleBuffer (block, (int) firstKept, count - (int) firstKept))
            return writeFailure();
        if (report.progress && length > longFileSeconds * sampleRate)
            report.progress ((double) (position + count) / (double) total);
    }

    // The last buffered bytes and the header: a full disk shows here, or in a file shorter than
    // what was written, and the output is then never moved into place.
    writer->flush();
    written->flush();
    const auto expected = written->getPosition();
    if (written->getStatus().failed())
        return writeFailure();
    if (temporary.file().getSize() != expected)
        return "writing output '" + options.output + "' failed: the disk took " + juce::String (temporary.file().getSize())
               + " of " + juce::String (expected) + " bytes (is it full?)";
    writer.reset(); // writes the same header again, in place
    if (! temporary.commit())
        return "cannot finish output '" + options.output + "': flushing it to disk or moving it into place failed";
    return {};
}

} // namespace Kestrune::Render
