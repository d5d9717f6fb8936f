/*
 * Holds every hosted format to one reference, the command-line renderer. testSignal makes a fixed
 * stereo input, settingOptions turns the shared settings into renderer options, and rendered runs
 * the renderer on the input, in blocks of a given size, and reads back what it writes.
 * largestDifference then gives the peak per-sample error between that reference and a host's
 * output. A test passes the same input, rate and settings to both sides.
 */
#pragma once

#include "tests/host/Artefacts.h"

// The reference every hosted format is held to: what morvane-render makes of a test signal.
#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace RenderReference
{
/** A stereo test signal: two tones and noise, different in each channel. */
inline juce::AudioBuffer<float> testSignal (double rate, int length)
{
    juce::AudioBuffer<float> x (2, length);
    // The fixed seed makes every call with the same rate and length return identical samples; both
    // channels draw from one generator, channel 0 first.
    juce::Random random (1234);
    // Channel 0 carries 110 Hz and channel 1 carries 140 Hz, both with 3100 Hz and noise of up to
    // ±0.1, so no sample exceeds 0.8.
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < length; ++n)
            x.setSample (c, n,
                         (float) (0.5 * std::sin (2 * M_PI * (110 + 30 * c) * n / rate)
                                  + 0.2 * std::sin (2 * M_PI * 3100 * n / rate) + 0.1 * (random.nextFloat() * 2 - 1)));
    return x;
}

/** Settings every format is tested with: parameter id and normalised value. */
struct Setting
{
    const char* id;
    float value;
};
inline const Setting settings[] = { { "Pre Gain", 0.7f }, { "Pre Drive", 0.4f }, { "HF Gain", 0.65f },
                                    { "Trim", 0.4f },     { "High pass", 1.0f }, { "HP Freq", 0.3f } };

/** The renderer's options that apply `settings`. */
inline juce::StringArray settingOptions()
{
    juce::StringArray options;
    for (const auto& s : settings)
        options.addArray ({ "--set", juce::String (s.id) + "=" + juce::String (s.value, 6) });
    return options;
}

/** What morvane-render makes of the same signal and settings, in blocks of `block`. */
inline juce::AudioBuffer<float> rendered (const juce::AudioBuffer<float>& input, double rate, int block,
                                          const juce::StringArray& options)
{
    juce::TemporaryFile in (".wav"), out (".wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream = in.getFile().createOutputStream();
        // The input is written as 32-bit stereo; the writer takes over the stream, hence the
        // release on the next line.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 32, {}, 0));
        stream.release();
        // The writer is destroyed when this block ends, which completes the file before the
        // renderer reads it.
        writer->writeFromAudioSampleBuffer (input, 0, input.getNumSamples());
    }
    juce::StringArray command { Artefacts::renderer(), in.getFile().getFullPathName(), out.getFile().getFullPathName(), "--block",
                                juce::String (block) };
    command.addArray (options);
    juce::ChildProcess render;
    // If the renderer cannot start, the buffer is empty, and largestDifference against any
    // non-empty buffer returns INFINITY.
    if (! render.start (command))
        return {};
    const auto log = render.readAllProcessOutput();
    // Waits up to 60 seconds; a failing exit code is reported together with the renderer's output.
    render.waitForProcessToFinish (60000);
    EXPECT_EQ (render.getExitCode(), 0u) << log;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (out.getFile()));
    // The length comes from the file, so a render that gains or drops samples shows up as a size
    // mismatch.
    juce::AudioBuffer<float> result (2, (int) reader->lengthInSamples);
    reader->read (&result, 0, result.getNumSamples(), 0, true, true);
    return result;
}

inline float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // A mismatch in shape returns INFINITY, so any tolerance check fails.
    if (a.getNumSamples() != b.getNumSamples() || a.getNumChannels() != b.getNumChannels())
        return INFINITY;
    float worst = 0;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int n = 0; n < a.getNumSamples(); ++n)
            worst = std::max (worst, std::abs (a.getSample (c, n) - b.getSample (c, n)));
    return worst;
}

} // namespace RenderReference
