// Runs the built morvane-render as a user does and checks the files it writes.
#include "framework/base_processor/PluginInstance.h"
#include "tests/support/AudioFileBytes.h"
#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Each test gets a fresh folder at a TemporaryFile's name. SetUp creates it and TearDown removes
// it together with everything in it.
struct RenderRun : ::testing::Test
{
    juce::TemporaryFile folderName;
    // Initialised from folderName, which is declared first and so already exists.
    juce::File folder = folderName.getFile();

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    // Writes a 32-bit WAV with one vector per channel. The buffer takes the first channel's
    // length, so channels must not be empty and no channel may be longer than the first.
    juce::File writeWav (const juce::String& name, const std::vector<std::vector<float>>& channels, double rate)
    {
        const auto file = folder.getChildFile (name);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), rate, (unsigned) channels.size(), 32, {}, 0));
        // The writer has taken over the stream, so the unique_ptr gives it up. Destroying the
        // writer when the function returns finishes the file, so the file is complete once
        // writeWav returns.
        stream.release();
        juce::AudioBuffer<float> buffer ((int) channels.size(), (int) channels[0].size());
        for (size_t c = 0; c < channels.size(); ++c)
            buffer.copyFrom ((int) c, 0, channels[c].data(), (int) channels[c].size());
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        return file;
    }

    // When no registered format can read the file, the buffer comes back empty and rate is left
    // unchanged, so a test sees 0 samples.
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

    /** Runs the renderer, in `workingFolder` when given; returns its exit code. */
    int render (const juce::StringArray& arguments, juce::String* output = nullptr, const juce::File& workingFolder = {})
    {
        // The child takes the working directory when it is spawned. So it is changed only around
        // start, and restored right after whether or not the start succeeded. Relative names such
        // as in.wav then resolve inside workingFolder.
        const auto previous = juce::File::getCurrentWorkingDirectory();
        if (workingFolder != juce::File())
            workingFolder.setAsCurrentWorkingDirectory();
        juce::ChildProcess process;
        juce::StringArray command { MORVANE_RENDER_PATH };
        command.addArray (arguments);
        const bool started = process.start (command);
        previous.setAsCurrentWorkingDirectory();
        if (! started)
            return -1;
        // start captures both standard output and standard error by default, so the log holds the
        // error and warning lines the tests look for.
        const auto text = process.readAllProcessOutput();
        if (output != nullptr)
            *output = text;
        process.waitForProcessToFinish (60000);
        return (int) process.getExitCode();
    }

    // True when the folder holds exactly expected visible entries and no name starting with a dot,
    // such as a temporary output left behind.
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
    // An impulse of 0.75 at frame 88200, two seconds into a 90000-frame file at 44.1 kHz.
    std::vector<float> x ((size_t) length, 0.0f);
    x[(size_t) at] = 0.75f;
    const auto input = writeWav ("impulse.wav", { x, x }, 44100);
    const auto output = folder.getChildFile ("out.wav");

    juce::String log;
    // --set gives Power as a number, and --block 7 feeds the engine blocks of an odd size.
    ASSERT_EQ (render ({ input.getFullPathName(), output.getFullPathName(), "--set", "Power=0", "--block", "7" }, &log), 0)
        << log;
    double rate = 0;
    const auto y = readWav (output, rate);
    EXPECT_EQ (rate, 44100);
    ASSERT_EQ (y.getNumChannels(), 2);
    ASSERT_EQ (y.getNumSamples(), length);
    // Exact equality: the dry path must pass the sample on untouched, only 32 frames late.
    EXPECT_EQ (y.getSample (1, at + 32), 0.75f);
    // On channel 1, every other frame from 100 before the impulse to the end must be zero within
    // 1e-9.
    for (int n = at - 100; n < length; ++n)
    {
        if (n == at + 32)
            continue;
        ASSERT_NEAR (y.getSample (1, n), 0.0f, 1e-9) << n;
    }

    // Lined up with the input, same length.
    ASSERT_EQ (
        render ({ input.getFullPathName(), output.getFullPathName(), "--text", "Power=Off", "--compensate-latency", "--double" },
                &log),
        0)
        << log;
    // With --text the value is given as the control displays it, "Off". With the latency
    // compensated on the double path, the impulse is back at its own frame and the length is still
    // 90000.
    const auto aligned = readWav (output, rate);
    ASSERT_EQ (aligned.getNumSamples(), length);
    EXPECT_EQ (aligned.getSample (0, at), 0.75f);
    EXPECT_NEAR (aligned.getSample (0, at + 32), 0.0f, 1e-9);
}

TEST_F (RenderRun, TheLatencyDroppedIsThatOfTheQualityTheRenderRunsAt)
{
    // The dry path (power off) shows the latency as it is: each quality's own, and High's for
    // any quality when Render Quality asks for High, since a file is a render.
    const int length = 90000, at = 88200; // once POWER has glided off
    std::vector<float> x ((size_t) length, 0.0f);
    x[(size_t) at] = 0.75f;
    const auto input = writeWav ("impulse.wav", { x, x }, 44100);
    const auto output = folder.getChildFile ("out.wav");
    // Renders with Power off plus the given settings and returns how many frames after `at` the
    // first exact 0.75 appears, or -1 when none does. Each call overwrites the same output file.
    const auto delayOf = [&] (std::vector<juce::String> settings, bool compensate) {
        juce::StringArray args { input.getFullPathName(), output.getFullPathName(), "--text", "Power=Off" };
        for (const auto& s : settings)
            args.addArray ({ "--text", s });
        if (compensate)
            args.add ("--compensate-latency");
        juce::String log;
        EXPECT_EQ (render (args, &log), 0) << log;
        double rate = 0;
        const auto y = readWav (output, rate);
        for (int n = 0; n < y.getNumSamples(); ++n)
            if (y.getSample (0, n) == 0.75f)
                return n - at;
        return -1;
    };
    const int eco = delayOf ({ "Quality=Eco" }, false), standard = delayOf ({ "Quality=Standard" }, false);
    const int high = delayOf ({ "Quality=High" }, false);
    // Standard's delay is 32 frames, Eco's is shorter and High's is longer.
    EXPECT_EQ (standard, 32);
    EXPECT_LT (eco, standard);
    EXPECT_GT (high, standard);
    // Render Quality=High overrides Quality=Eco, so the delay equals High's own.
    EXPECT_EQ (delayOf ({ "Quality=Eco", "Render Quality=High" }, false), high);
    // Compensation removes whichever delay applies, including the High delay that Render Quality
    // forces onto Eco.
    for (const auto* quality : { "Quality=Eco", "Quality=High" })
        EXPECT_EQ (delayOf ({ quality }, true), 0) << quality;
    EXPECT_EQ (delayOf ({ "Quality=Eco", "Render Quality=High" }, true), 0);
}

TEST_F (RenderRun, PresetProcessingChangesTheSoundAndBypassDoesNot)
{
    // 0.1 s of a 220 Hz sine with peak 0.3 at 48 kHz.
    std::vector<float> x (4800);
    for (size_t n = 0; n < x.size(); ++n)
        x[n] = 0.3f * (float) std::sin (2 * M_PI * 220 * (double) n / 48000);
    const auto input = writeWav ("tone.wav", { x }, 48000);
    const auto output = folder.getChildFile ("out.wav");

    ASSERT_EQ (render ({ input.getFullPathName(), output.getFullPathName(), "--preset", "5" }), 0);
    double rate = 0;
    const auto monster = readWav (output, rate);
    ASSERT_EQ (monster.getNumChannels(), 1);
    // The peak over frames 1000 to 4799 must differ from the input's 0.3 by more than 0.01.
    EXPECT_GT (std::abs (monster.getMagnitude (0, 1000, 3800) - 0.3f), 0.01f);

    // The preset is given by its name in lower case here and by its index above. Bypass must then
    // pass the tone through exactly, 32 frames late: output frame n equals input frame n - 32.
    ASSERT_EQ (render ({ input.getFullPathName(), output.getFullPathName(), "--preset", "tiny monster", "--bypass" }), 0);
    const auto bypassed = readWav (output, rate);
    for (int n = 32; n < 4800; ++n)
        ASSERT_EQ (bypassed.getSample (0, n), x[(size_t) n - 32]);
}

// A user preset file renders as the factory preset whose values it holds; a damaged one is
// refused by name, and no output appears.
TEST_F (RenderRun, AUserPresetFileRendersLikeTheValuesItHolds)
{
    std::vector<float> x (4800);
    for (size_t n = 0; n < x.size(); ++n)
        x[n] = 0.3f * (float) std::sin (2 * M_PI * 220 * (double) n / 48000);
    const auto input = writeWav ("tone.wav", { x }, 48000);
    const auto factory = folder.getChildFile ("factory.wav"), user = folder.getChildFile ("user.wav");

    // The user preset comes from a processor in this process set to factory preset 5, so both
    // renders must be identical sample for sample.
    auto processor = Kestrune::createPluginInstance();
    ASSERT_TRUE (processor->loadFactoryPreset (5));
    ASSERT_TRUE (folder.getChildFile ("Monster Copy.xml").replaceWithText (processor->userPresetText()));

    ASSERT_EQ (render ({ input.getFullPathName(), factory.getFullPathName(), "--preset", "Tiny Monster" }), 0);
    juce::String log;
    // The preset's relative name resolves in folder, because render runs the renderer there.
    ASSERT_EQ (render ({ input.getFullPathName(), user.getFullPathName(), "--preset", "Monster Copy.xml" }, &log, folder), 0)
        << log;
    double rate = 0;
    const auto a = readWav (factory, rate), b = readWav (user, rate);
    for (int n = 0; n < a.getNumSamples(); ++n)
        ASSERT_EQ (a.getSample (0, n), b.getSample (0, n)) << n;

    // The name as given: a file's name may start with a space.
    ASSERT_TRUE (folder.getChildFile (" spaced.xml").replaceWithText (processor->userPresetText()));
    const auto spaced = folder.getChildFile ("spaced.wav");
    EXPECT_EQ (render ({ input.getFullPathName(), spaced.getFullPathName(), "--preset", " spaced.xml" }, &log, folder), 0) << log;
    EXPECT_TRUE (spaced.existsAsFile());

    // A preset whose ids are none of ours would render the defaults without a word.
    ASSERT_TRUE (
        folder.getChildFile ("foreign.xml")
            .replaceWithText (
                "<KestrunePreset product=\"Morvane\" format=\"1\"><PARAM id=\"preGain\" value=\"0.9\"/></KestrunePreset>"));
    const auto foreign = folder.getChildFile ("foreign.wav");
    // A preset that sets nothing must end with exit 2 and no output file.
    EXPECT_EQ (render ({ input.getFullPathName(), foreign.getFullPathName(), "--preset", "foreign.xml" }, &log, folder), 2);
    EXPECT_TRUE (log.contains ("sets no parameter of Morvane")) << log;
    EXPECT_FALSE (foreign.exists());

    ASSERT_TRUE (folder.getChildFile ("broken.xml").replaceWithText ("<KestrunePreset product=\"Morvane\" format=\"1\"><PARAM"));
    const auto refused = folder.getChildFile ("refused.wav");
    EXPECT_EQ (render ({ input.getFullPathName(), refused.getFullPathName(), "--preset", "broken.xml" }, &log, folder), 2);
    // The error names the preset file by its full path and calls it damaged.
    EXPECT_TRUE (log.contains ("error: cannot use " + folder.getChildFile ("broken.xml").getFullPathName() + ": damaged")) << log;
    EXPECT_FALSE (refused.exists());
}

TEST_F (RenderRun, BadArgumentsExitWithTwoAndWriteNothing)
{
    // The folder holds three inputs, in.wav, lcr.wav and notes.wav, so three entries and no hidden
    // file mean nothing was written.
    std::vector<float> x (256, 0.1f);
    const auto input = writeWav ("in.wav", { x }, 48000);
    const auto surround = writeWav ("lcr.wav", { x, x, x }, 48000);
    const auto notAudio = folder.getChildFile ("notes.wav");
    notAudio.replaceWithText ("this is not audio");
    const auto in = input.getFullPathName();
    const auto out = folder.getChildFile ("out.wav").getFullPathName();

    // Each argument list is wrong in one way: a missing, non-audio or three-channel input, a
    // preset that doesn't exist, a setting the renderer refuses, a block size of 0, no output, or
    // an output in a missing folder or ending in a slash.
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
        { in, folder.getChildFile ("new.wav").getFullPathName() + "/" },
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
    // Names must appear together with values as the controls display them.
    for (auto* expected : { "Pre Gain", "48.00 dB", "HP Freq", "80.0 Hz", "Tiny Monster", "Killing Spree" })
        EXPECT_TRUE (log.contains (expected)) << expected;
}

namespace
{
// False when either file can't be read.
bool sameBytes (const juce::File& a, const juce::File& b)
{
    juce::MemoryBlock x, y;
    return a.loadFileAsData (x) && b.loadFileAsData (y) && x == y;
}

// lstat reports a symbolic link itself, not its target. Gives 0 when the path doesn't exist.
mode_t typeAndMode (const juce::File& file)
{
    struct stat info
    {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode : 0;
}
} // namespace

TEST_F (RenderRun, NeverDestroysTheInputADeviceOrAReadOnlyFile)
{
    const auto input = writeWav ("in.wav", { std::vector<float> (4800, 0.25f) }, 48000);
    const auto original = folder.getChildFile ("original.wav");
    // A copy used afterwards to prove the input's bytes never changed.
    ASSERT_TRUE (input.copyFileTo (original));
    ASSERT_TRUE (folder.getChildFile ("d").createDirectory());
    ASSERT_TRUE (input.createSymbolicLink (folder.getChildFile ("link.wav"), true));
    // A hard link shares the input's inode, so writing to it would overwrite the input under
    // another name.
    ASSERT_EQ (::link (input.getFullPathName().toRawUTF8(), folder.getChildFile ("hard.wav").getFullPathName().toRawUTF8()), 0);
    const auto readOnly = folder.getChildFile ("read-only.wav");
    ASSERT_TRUE (readOnly.replaceWithText ("keep me"));
    ASSERT_EQ (::chmod (readOnly.getFullPathName().toRawUTF8(), 0444), 0);
    const auto fifo = folder.getChildFile ("fifo.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (folder.getChildFile ("nowhere.wav").createSymbolicLink (folder.getChildFile ("dangling.wav"), true));
    // A copy of /dev/null, where the system lets us make one (as root).
    const auto device = folder.getChildFile ("null");
    // This usually fails without privilege, and the null case is then skipped.
    const bool haveDevice = ::mknod (device.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) == 0;

    const struct
    {
        const char* output;
        const char* mentions;
    } cases[] = {
        { "in.wav", "input file itself" },     { "./d/../in.wav", "input file itself" },
        { "link.wav", "input file itself" },   { "hard.wav", "input file itself" },
        { "read-only.wav", "read-only" },      { "fifo.wav", "not a regular file" },
        { "dangling.wav", "link to nothing" }, { "d", "folder" },
        { "null", "not a regular file" },
    };
    for (const auto& c : cases)
    {
        if (juce::String (c.output) == "null" && ! haveDevice)
            continue;
        juce::String log;
        // Both names are relative and resolve in folder. "./d/../in.wav" reaches the input by a
        // different path, and so do the soft and hard links.
        EXPECT_EQ (render ({ "in.wav", c.output }, &log, folder), 2) << c.output;
        EXPECT_TRUE (log.contains (c.mentions)) << c.output << ": " << log;
        EXPECT_TRUE (sameBytes (input, original)) << c.output;
    }
    // The read-only file, the FIFO, the dangling link and the device must all still be exactly
    // what they were before the renders.
    EXPECT_EQ (readOnly.loadFileAsString(), "keep me");
    EXPECT_EQ (typeAndMode (readOnly) & 0777, 0444u);
    EXPECT_TRUE (S_ISFIFO (typeAndMode (fifo)));
    EXPECT_TRUE (folder.getChildFile ("dangling.wav").isSymbolicLink());
    if (haveDevice)
    {
        EXPECT_TRUE (S_ISCHR (typeAndMode (device)));
    }
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0) << "no temporary file left";
}

TEST_F (RenderRun, ALinkIsWrittenThroughAndAReplacedFileKeepsItsMode)
{
    const auto input = writeWav ("in.wav", { std::vector<float> (4800, 0.25f) }, 48000);
    ASSERT_TRUE (folder.getChildFile ("renders").createDirectory());
    const auto target = folder.getChildFile ("renders/take.wav");
    ASSERT_TRUE (target.replaceWithText ("old take"));
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0640), 0);
    const auto link = folder.getChildFile ("take.wav");
    // take.wav in folder is a symbolic link to renders/take.wav.
    ASSERT_TRUE (target.createSymbolicLink (link, true));

    juce::String log;
    ASSERT_EQ (render ({ "in.wav", "take.wav" }, &log, folder), 0) << log;
    // The link must still be a link, the render must land in its target, and the target must keep
    // its 0640 mode.
    EXPECT_TRUE (link.isSymbolicLink());
    double rate = 0;
    EXPECT_EQ (readWav (target, rate).getNumSamples(), 4800);
    EXPECT_EQ (typeAndMode (target) & 0777, 0640u);
}

TEST_F (RenderRun, AnInterruptedRenderLeavesNoFileBehind)
{
    // A minute of audio in one-sample blocks takes seconds; the signal comes as soon as the
    // temporary file exists.
    const auto bytes = Kestrune::Testing::AudioFileBytes::wav16 (60 * 48000, 2, 48000);
    const auto input = folder.getChildFile ("long.wav");
    ASSERT_TRUE (input.replaceWithData (bytes.data(), bytes.size()));
    const auto output = folder.getChildFile ("out.wav");
    ASSERT_TRUE (output.replaceWithText ("the previous output"));

    // The list includes real-time signals. Each signal gets a fresh render of the same input onto
    // the same output.
    for (int signal :
         { SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGSTKFLT, SIGPWR, SIGRTMIN, SIGRTMAX })
    {
        const std::string program = MORVANE_RENDER_PATH, in = input.getFullPathName().toStdString(),
                          out = output.getFullPathName().toStdString();
        // posix_spawn needs the argument list to end with a null pointer.
        const char* argv[] = { program.c_str(), in.c_str(), out.c_str(), "--block", "1", nullptr };
        pid_t pid = 0;
        ASSERT_EQ (posix_spawn (&pid, program.c_str(), nullptr, nullptr, const_cast<char* const*> (argv), environ), 0);

        bool started = false;
        // Polls once a millisecond, up to 20000 times, for a dot-named file, taken as the
        // renderer's temporary output.
        for (int wait = 0; wait < 20000 && ! started; ++wait) // up to 20 s
        {
            started = folder.getNumberOfChildFiles (juce::File::findFiles, ".*") > 0;
            if (! started)
                juce::Thread::sleep (1);
        }
        ::kill (pid, signal);
        int status = 0;
        ASSERT_EQ (::waitpid (pid, &status, 0), pid);
        EXPECT_TRUE (started) << signal;
        // The process must end as killed by that same signal, not with an exit code.
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signal) << "dies of the signal " << signal;
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0) << signal;
        // The earlier output must be untouched and no hidden file may be left.
        EXPECT_EQ (output.loadFileAsString(), "the previous output") << signal;
    }
}

TEST_F (RenderRun, DamagedInputsRenderWhatTheyHoldOrAreRefused)
{
    using namespace Kestrune::Testing::AudioFileBytes;
    const int frames = 4800;
    const auto format = fmt (1, 2, 48000, 16);
    const auto sound = pcm16 (frames, 2);
    const struct
    {
        const char* name;
        std::string bytes;
        int exitCode;
        // The fields are the exit code, the frames the output must hold (0 when none is written)
        // and a fragment the log must contain, where an empty fragment matches any log. The cut
        // file keeps 9602 bytes after its 44-byte header: 2400 whole 4-byte frames and half of
        // another, which gives frames / 2.
        int framesOut;
        const char* mentions;
    } cases[] = {
        { "claims 0xFFFFFFFF bytes", riff (format + wavChunk ("data", sound, 0xffffffff)), 0, frames, "warning" },
        { "claims ten times its frames", riff (format + wavChunk ("data", sound, 10 * sound.size())), 0, frames, "warning" },
        { "cut in the middle", wav16 (frames, 2, 48000).substr (0, 44 + 2 * frames + 2), 0, frames / 2, "cut short" },
        { "data before fmt", riff (wavChunk ("data", sound) + format), 2, 0, "before its format chunk" },
        { "an oversized list chunk", riff (format + wavChunk ("LIST", "INFO", 1 << 24) + wavChunk ("data", sound)), 2, 0,
          "no sound data" },
        { "zero-size data", riff (format + wavChunk ("data", "")), 2, 0, "holds no audio" },
        { "a 30-byte AIFF", form (aiffChunk ("COMM", std::string (10, '\0'))), 2, 0, "common chunk" },
        { "12-bit PCM", riff (fmt (1, 1, 48000, 12, 2) + wavChunk ("data", sound)), 2, 0, "12-bit" },
        { "20-bit PCM", riff (fmt (1, 2, 48000, 20, 6) + wavChunk ("data", sound)), 2, 0, "20-bit" },
        { "76 Hz", wav16 (frames, 1, 76), 2, 0, "8000 to 768000 Hz" },
        { "7999 Hz", wav16 (frames, 1, 7999), 2, 0, "outside the supported range" },
        { "768001 Hz", wav16 (frames, 1, 768001), 2, 0, "outside the supported range" },
        // JUCE's decoder refuses these; it once deleted its input stream twice on the way.
        { "RF64 with a RIFF size of 0", rf64 (format + wavChunk ("data", sound, 0xffffffff), 0, sound.size(), frames), 2, 0,
          "ends before its other chunks" },
        { "RF64 with a RIFF size short of its chunks",
          rf64 (format + wavChunk ("data", sound, 0xffffffff), 40, sound.size(), frames), 2, 0, "ends before its other chunks" },
        // Its layout described twice: refused unless both say the same.
        { "a stereo float fmt after mono data",
          riff (fmt (1, 1, 48000, 16) + wavChunk ("data", pcm16 (frames, 1)) + fmt (3, 2, 48000, 32)), 2, 0, "twice" },
        { "the same fmt after the data", riff (format + wavChunk ("data", sound) + format), 0, frames, "" },
    };
    const auto input = folder.getChildFile ("in.wav"), output = folder.getChildFile ("out.wav");
    for (const auto& c : cases)
    {
        // Deleted first so a refused case can't be credited with the previous case's output.
        output.deleteFile();
        ASSERT_TRUE (input.replaceWithData (c.bytes.data(), c.bytes.size()));
        juce::String log;
        EXPECT_EQ (render ({ input.getFullPathName(), output.getFullPathName() }, &log), c.exitCode) << c.name << "\n" << log;
        EXPECT_TRUE (log.contains (c.mentions)) << c.name << ": " << log;
        double rate = 0;
        EXPECT_EQ (output.existsAsFile() ? readWav (output, rate).getNumSamples() : 0, c.framesOut) << c.name;
    }
}

TEST_F (RenderRun, BothEndsOfTheRateRangeGiveFiniteSoundForEveryPreset)
{
    const auto output = folder.getChildFile ("out.wav");
    // The two ends of the accepted range. The cases above refuse 7999 and 768001 Hz.
    for (uint32_t rate : { 8000u, 768000u })
    {
        // 0.1 s at each rate, 800 and 76800 frames.
        const auto bytes = Kestrune::Testing::AudioFileBytes::wav16 ((int) rate / 10, 2, rate);
        const auto input = folder.getChildFile ("in.wav");
        ASSERT_TRUE (input.replaceWithData (bytes.data(), bytes.size()));
        for (int preset = 0; preset < 6; ++preset)
        {
            juce::String log;
            ASSERT_EQ (render ({ input.getFullPathName(), output.getFullPathName(), "--preset", juce::String (preset) }, &log), 0)
                << log;
            double readRate = 0;
            const auto y = readWav (output, readRate);
            ASSERT_EQ (y.getNumSamples(), (int) rate / 10);
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < y.getNumSamples(); ++n)
                    ASSERT_TRUE (std::isfinite (y.getSample (c, n)) && std::abs (y.getSample (c, n)) < 4.0f)
                        << rate << " " << preset << " " << n;
        }
    }
}

TEST_F (RenderRun, UnreadableOrOutOfRangeTypedValuesAreRefused)
{
    const auto input = writeWav ("in.wav", { std::vector<float> (480, 0.25f) }, 48000);
    // Each bad text is paired with the fragment the refusal must show, which is the accepted range
    // or the choices.
    for (const auto& [text, accepts] :
         { std::pair { "Pre Gain=garbage", "from 18.00 dB to 78.00 dB" }, std::pair { "Power=of", "Off, On" },
           std::pair { "Pre Gain=200 dB", "out of the range of 'Pre Gain', from 18.00 dB to 78.00 dB" },
           std::pair { "Mix=150 %", "from 0 % to 100 %" }, std::pair { "Mix=-5 %", "from 0 % to 100 %" } })
    {
        juce::String log;
        EXPECT_EQ (render ({ "in.wav", "out.wav", "--text", text }, &log, folder), 2) << text;
        EXPECT_TRUE (log.contains (accepts)) << log;
        EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
    }
}

TEST_F (RenderRun, AFullDiskNeverGetsACutShortOutput)
{
    // 120,000 stereo frames make a 960 kB output; the disk has far less room left.
    Kestrune::Testing::SmallDisk disk (1536 * 1024);
    if (! disk.mounted())
        GTEST_SKIP() << "mounting a small filesystem needs root";
    const std::vector<float> tone (120000, 0.25f);
    // The input sits in the fixture folder, off the small disk, so only the output competes for
    // room.
    const auto input = writeWav ("in.wav", { tone, tone }, 48000);
    const auto output = disk.folder.getChildFile ("out.wav");
    // Free space goes from none up to 900 kB, always short of the output the render needs.
    for (const size_t room : { (size_t) 0, (size_t) 90 * 1024, (size_t) 96 * 1024, (size_t) 900 * 1024 })
    {
        ASSERT_TRUE (disk.fillLeaving (room));
        juce::String log;
        EXPECT_NE (render ({ input.getFullPathName(), output.getFullPathName() }, &log), 0) << room << " bytes free";
        EXPECT_TRUE (log.contains ("output")) << log;
        EXPECT_TRUE (disk.files().isEmpty()) << "neither an output nor a temporary file with " << room << " bytes free";
        disk.folder.getChildFile ("filler").deleteFile();
    }
    // Once the last filler is gone, the same render must succeed and hold all 120000 frames.
    EXPECT_EQ (render ({ input.getFullPathName(), output.getFullPathName() }), 0) << "with room it renders";
    double rate = 0;
    EXPECT_EQ (readWav (output, rate).getNumSamples(), 120000);
}
