// Runs the built morvane-render as a user does and checks the files it writes.
#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
struct RenderRun : ::testing::Test
{
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File writeWav (const juce::String& name, const std::vector<std::vector<float>>& channels, double rate)
    {
        const auto file = folder.getChildFile (name);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, (unsigned) channels.size(), 32, {}, 0));
        stream.release();
        juce::AudioBuffer<float> buffer ((int) channels.size(), (int) channels[0].size());
        for (size_t c = 0; c < channels.size(); ++c)
            buffer.copyFrom ((int) c, 0, channels[c].data(), (int) channels[c].size());
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        return file;
    }

    juce::AudioBuffer<float> readWav (const juce::File& file, double& rate)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
            return {};
        rate = reader->sampleRate;
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }

    int render (const juce::StringArray& arguments, juce::String* output = nullptr)
    {
        juce::ChildProcess process;
        juce::StringArray command { MORVANE_RENDER_PATH };
        command.addArray (arguments);
        if (! process.start (command))
            return -1;
        const auto text = process.readAllProcessOutput();
        if (output != nullptr)
            *output = text;
        process.waitForProcessToFinish (60000);
        return (int) process.getExitCode();
    }

    bool onlyInputsInFolder (int expected)
    {
        return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*") == expected
               && folder.getNumberOfChildFiles (juce::File::findFiles, ".*") == 0;
    }
};
} // namespace

TEST_F (RenderRun, ImpulseWithPowerOffComesOutExactly32Late)
{
    // The settings reach the engine with the first block and glide there in 50 ms, as in a host;
    // two seconds in, the power crossfade has long settled on the dry path.
    const int at = 88200, length = 90000;
    std::vector<float> x ((size_t) length, 0.0f);
    x[(size_t) at] = 0.75f;
    const auto input = writeWav ("impulse.wav", { x, x }, 44100);
    const auto output = folder.getChildFile ("out.wav");

    juce::String log;
    ASSERT_EQ (render ({ input.getFullPathName(), output.getFullPathName(), "--set", "Power=0", "--block", "7" }, &log), 0) << log;
    double rate = 0;
    const auto y = readWav (output, rate);
    EXPECT_EQ (rate, 44100);
    ASSERT_EQ (y.getNumChannels(), 2);
    ASSERT_EQ (y.getNumSamples(), length);
    EXPECT_EQ (y.getSample (1, at + 32), 0.75f);
    for (int n = at - 100; n < length; ++n)
    {
        if (n == at + 32)
            continue;
        ASSERT_NEAR (y.getSample (1, n), 0.0f, 1e-9) << n;
    }

    // Lined up with the input, same length.
    ASSERT_EQ (render ({ input.getFullPathName(), output.getFullPathName(), "--text", "Power=Off", "--compensate-latency", "--double" }, &log), 0) << log;
    const auto aligned = readWav (output, rate);
    ASSERT_EQ (aligned.getNumSamples(), length);
    EXPECT_EQ (aligned.getSample (0, at), 0.75f);
    EXPECT_NEAR (aligned.getSample (0, at + 32), 0.0f, 1e-9);
}

TEST_F (RenderRun, PresetProcessingChangesTheSoundAndBypassDoesNot)
{
    std::vector<float> x (4800);
    for (size_t n = 0; n < x.size(); ++n)
        x[n] = 0.3f * (float) std::sin (2 * M_PI * 220 * (double) n / 48000);
    const auto input = writeWav ("tone.wav", { x }, 48000);
    const auto output = folder.getChildFile ("out.wav");

    ASSERT_EQ (render ({ input.getFullPathName(), output.getFullPathName(), "--preset", "5" }), 0);
    double rate = 0;
    const auto monster = readWav (output, rate);
    ASSERT_EQ (monster.getNumChannels(), 1);
    EXPECT_GT (std::abs (monster.getMagnitude (0, 1000, 3800) - 0.3f), 0.01f);

    ASSERT_EQ (render ({ input.getFullPathName(), output.getFullPathName(), "--preset", "tiny monster", "--bypass" }), 0);
    const auto bypassed = readWav (output, rate);
    for (int n = 32; n < 4800; ++n)
        ASSERT_EQ (bypassed.getSample (0, n), x[(size_t) n - 32]);
}

TEST_F (RenderRun, BadArgumentsExitWithTwoAndWriteNothing)
{
    std::vector<float> x (256, 0.1f);
    const auto input = writeWav ("in.wav", { x }, 48000);
    const auto surround = writeWav ("lcr.wav", { x, x, x }, 48000);
    const auto notAudio = folder.getChildFile ("notes.wav");
    notAudio.replaceWithText ("this is not audio");
    const auto in = input.getFullPathName();
    const auto out = folder.getChildFile ("out.wav").getFullPathName();

    const juce::StringArray cases[] = {
        { folder.getChildFile ("missing.wav").getFullPathName(), out },
        { notAudio.getFullPathName(), out },
        { surround.getFullPathName(), out },
        { in, out, "--preset", "No Such Preset" },
        { in, out, "--preset", "6" },
        { in, out, "--set", "Volume=0.5" },
        { in, out, "--text", "Volume=3 dB" },
        { in, out, "--set", "Trim=2" },
        { in, out, "--block", "0" },
        { in },
        { in, folder.getChildFile ("no/such/folder/out.wav").getFullPathName() },
    };
    for (const auto& arguments : cases)
    {
        juce::String log;
        EXPECT_EQ (render (arguments, &log), 2) << arguments.joinIntoString (" ") << "\n" << log;
        EXPECT_TRUE (log.contains ("error")) << log;
        EXPECT_TRUE (onlyInputsInFolder (3)) << arguments.joinIntoString (" ");
    }
}

TEST_F (RenderRun, ListShowsParametersAndPresets)
{
    juce::String log;
    ASSERT_EQ (render ({ "--list" }, &log), 0);
    for (auto* expected : { "Pre Gain", "48.00 dB", "HP Freq", "80.0 Hz", "Tiny Monster", "Killing Spree" })
        EXPECT_TRUE (log.contains (expected)) << expected;
}
