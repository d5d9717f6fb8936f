#include "tools/render/Renderer.h"

#include "tools/render/InputProbe.h"
#include "framework/ProductInfo.h"
#include "framework/base_processor/PluginInstance.h"
#include "framework/base_processor/ValueTextCheck.h"
#include "tools/render/OutputFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace Kestrune::Render
{
namespace
{
constexpr double longFileSeconds = 5.0; // shorter renders report no progress

juce::String applySetting (BaseProcessor& processor, const Setting& setting)
{
    if (setting.kind == Setting::Kind::preset)
    {
        // A factory preset's name or number first; anything else is a user preset's file.
        if (processor.loadFactoryPreset (processor.presetIndex (setting.text)))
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
        if (auto error = checkValueTextInRange (*parameter, setting.text); error.isNotEmpty())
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

/** The input, checked and open: its layout, its decoder and the frames it holds. */
struct OpenInput
{
    InputLayout layout;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 length = 0;
};

juce::String openInput (const Options& options, const juce::File& inputFile, const Report& report, OpenInput& input)
{
    ProbeResult probe;
    if (auto stream = inputFile.createInputStream())
        probe = probeInput (*stream);
    else
        return "cannot read input '" + options.input + "'";
    if (! probe.layout.has_value())
        return "cannot read input '" + options.input + "': " + probe.error;
    input.layout = *probe.layout;
    const auto& layout = input.layout;

    const double maxSampleRate = productInfo().maxSampleRate;
    if (layout.channels < 1 || layout.channels > productInfo().maxChannels)
        return "input has " + juce::String (layout.channels) + " channels; only mono and stereo are supported";
    if (! (layout.sampleRate >= minSampleRate && layout.sampleRate <= maxSampleRate))
        return "input's sample rate of " + juce::String (layout.sampleRate) + " Hz is outside the supported range of "
               + juce::String (minSampleRate) + " to " + juce::String (maxSampleRate) + " Hz";

    input.reader = readerFor (layout, inputFile);
    if (input.reader == nullptr || ! decoderAgrees (*input.reader, layout))
        return "cannot read input '" + options.input + "': its header cannot be decoded as it describes itself";

    input.length = juce::jmin (layout.framesHeld, input.reader->lengthInSamples);
    if (input.length <= 0)
        return "cannot read input '" + options.input + "': it holds no audio";
    if (input.length < layout.framesDeclared && report.warning)
        report.warning ("input '" + options.input + "' holds " + juce::String (input.length) + " frames, not the "
                        + juce::String (layout.framesDeclared)
                        + " its header claims (cut short or damaged); rendering what it holds");
    return {};
}

/** The 32-bit float WAV writer over the temporary file, and its stream, for its errors. */
struct OpenOutput
{
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::FileOutputStream* stream = nullptr;
};

juce::String openOutput (const Options& options, const TemporaryOutput& temporary, const InputLayout& layout, OpenOutput& output)
{
    std::unique_ptr<juce::FileOutputStream> stream = temporary.file().createOutputStream();
    if (stream == nullptr)
        return "cannot write output '" + options.output + "'";
    output.stream = stream.get();
    juce::WavAudioFormat wav;
    output.writer.reset (wav.createWriterFor (stream.get(), layout.sampleRate, (unsigned int) layout.channels, 32, {}, 0));
    if (output.writer == nullptr)
        return "cannot write output '" + options.output + "' as 32-bit float WAV";
    stream.release(); // now owned by the writer
    return {};
}

juce::String writeFailure (const Options& options, const OpenOutput& output)
{
    const auto reason = output.stream->getStatus().getErrorMessage();
    return "writing output '" + options.output
           + "' failed: " + (reason.isNotEmpty() ? reason : juce::String ("not every byte reached the disk (is it full?)"));
}

/** Reads, processes and writes the whole input block by block; `skip` frames of latency are
    dropped from the start and made up by a flushed tail. */
juce::String renderBlocks (juce::AudioProcessor& processor, const Options& options, const OpenInput& input, OpenOutput& output,
                           juce::int64 skip, const Report& report)
{
    const int channels = input.layout.channels;
    const juce::int64 total = input.length + skip;
    juce::AudioBuffer<float> block (channels, options.blockSize);
    juce::AudioBuffer<double> scratch (channels, options.blockSize);
    for (juce::int64 position = 0; position < total; position += options.blockSize)
    {
        if (interruptRequested())
            return "interrupted; the output is left as it was";
        const int count = (int) std::min<juce::int64> (options.blockSize, total - position);
        block.setSize (channels, count, false, false, true);
        block.clear();
        const auto available = std::min<juce::int64> (count, input.length - position);
        if (available > 0 && ! input.reader->read (&block, 0, (int) available, position, true, true))
            return "reading input '" + options.input + "' failed";

        processBlock (processor, options, block, scratch);

        const auto firstKept = std::max<juce::int64> (0, skip - position);
        if (firstKept < count && ! output.writer->writeFromAudioSampleBuffer (block, (int) firstKept, count - (int) firstKept))
            return writeFailure (options, output);
        if (report.progress && input.length > longFileSeconds * input.layout.sampleRate)
            report.progress ((double) (position + count) / (double) total);
    }
    return {};
}

/** The last buffered bytes and the header: a full disk shows here, or in a file shorter than what
    was written, and the output is then never moved into place. */
juce::String finishOutput (const Options& options, TemporaryOutput& temporary, OpenOutput& output)
{
    output.writer->flush();
    output.stream->flush();
    const auto expected = output.stream->getPosition();
    if (output.stream->getStatus().failed())
        return writeFailure (options, output);
    if (temporary.file().getSize() != expected)
        return "writing output '" + options.output + "' failed: the disk took " + juce::String (temporary.file().getSize())
               + " of " + juce::String (expected) + " bytes (is it full?)";
    output.writer.reset(); // writes the same header again, in place
    if (! temporary.commit())
        return "cannot finish output '" + options.output + "': flushing it to disk or moving it into place failed";
    return {};
}
} // namespace

juce::String renderFile (const Options& options, const Report& report)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto inputFile = cwd.getChildFile (options.input);

    // The output is checked before anything is read, so that no mistake can cost the input.
    OutputPlan plan;
    if (auto error = planOutput (inputFile, cwd.getChildFile (options.output), plan); error.isNotEmpty())
        return error;

    OpenInput input;
    if (auto error = openInput (options, inputFile, report, input); error.isNotEmpty())
        return error;

    const auto processor = createPluginInstance();
    if (auto error = applySettings (*processor, options.settings); error.isNotEmpty())
        return error;
    // A file is rendered offline, as a host's export is: Render Quality applies.
    processor->setNonRealtime (true);
    // Sets the layout (refusing a count the plug-in does not take), then prepares.
    const HostSetup setup { input.layout.channels, input.layout.sampleRate, options.blockSize, options.doublePrecision };
    if (auto error = prepareAsHost (*processor, setup); error.isNotEmpty())
        return error;

    TemporaryOutput temporary (plan);
    if (temporary.error().isNotEmpty())
        return temporary.error();
    OpenOutput output; // closed before the temporary file goes
    if (auto error = openOutput (options, temporary, input.layout, output); error.isNotEmpty())
        return error;

    const juce::int64 skip = options.compensateLatency ? processor->getLatencySamples() : 0;
    if (auto error = renderBlocks (*processor, options, input, output, skip, report); error.isNotEmpty())
        return error;
    return finishOutput (options, temporary, output);
}

} // namespace Kestrune::Render
