// The renderer's reading of input headers: what the bytes really hold decides, and damaged or
// undecodable files are refused before any decoder sees them.
#include "tests/support/AudioFileBytes.h"
#include "tools/render/InputProbe.h"

#include <gtest/gtest.h>

using namespace Kestrune::Render;
using namespace Kestrune::Testing::AudioFileBytes;

namespace
{
constexpr int frames = 100;
constexpr uint32_t rate = 48000;

// The memory stream reads the string's bytes without copying them, which works because the string
// outlives the call.
ProbeResult probe (const std::string& bytes)
{
    juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
    return probeInput (in);
}

// Stereo 16-bit PCM at 48 kHz has 4-byte frames, so the 100 frames of sound are 400 bytes.
const std::string stereoFormat = fmt (1, 2, rate, 16);
const std::string sound = pcm16 (frames, 2);
} // namespace

TEST (InputProbe, FramesComeFromWhatTheFileHolds)
{
    const struct
    {
        const char* name;
        std::string bytes;
        // held counts the whole frames the bytes really contain, and declared counts what the
        // header claims. A data chunk claiming 0xFFFFFFFF bytes declares 0xFFFFFFFF / 4 =
        // 1073741823 frames while holding 100. A chunk cut at byte 202 of 400 holds 50 whole
        // frames.
        int64_t held, declared;
    } cases[] = {
        { "good", riff (stereoFormat + wavChunk ("data", sound)), frames, frames },
        { "a list chunk first", riff (stereoFormat + wavChunk ("LIST", "INFOabcd") + wavChunk ("data", sound)), frames, frames },
        { "data claims 0xFFFFFFFF", riff (stereoFormat + wavChunk ("data", sound, 0xffffffff)), frames, 0xffffffffLL / 4 },
        { "data claims ten times", riff (stereoFormat + wavChunk ("data", sound, 10 * sound.size())), frames, 10 * frames },
        { "cut in the middle of a frame", riff (stereoFormat + wavChunk ("data", sound.substr (0, 202), sound.size())), 50,
          frames },
        { "zero-size data", riff (stereoFormat + wavChunk ("data", "")), 0, 0 },
        { "extensible 24-bit", riff (fmtExtensible (1, 1, rate, 24) + wavChunk ("data", std::string (300, '\1'))), 100, 100 },
        { "extensible float", riff (fmtExtensible (3, 2, rate, 32) + wavChunk ("data", std::string (800, '\0'))), 100, 100 },
        { "AIFF", form (comm (2, frames, 16, rate) + ssnd (pcm16 (frames, 2, true))), frames, frames },
        { "AIFF claiming more frames", form (comm (2, 5 * frames, 16, rate) + ssnd (pcm16 (frames, 2, true), 8 + 5 * 400)),
          frames, 5 * frames },
        { "AIFC sowt", form (comm (1, frames, 16, rate, "sowt") + ssnd (pcm16 (frames, 1)), "AIFC"), frames, frames },
        { "the same fmt twice", riff (stereoFormat + wavChunk ("data", sound) + stereoFormat), frames, frames },
        { "the same COMM twice", form (comm (2, frames, 16, rate) + ssnd (pcm16 (frames, 2, true)) + comm (2, frames, 16, rate)),
          frames, frames },
        { "RF64",
          rf64 (stereoFormat + wavChunk ("data", sound, 0xffffffff), 4 + 36 + stereoFormat.size() + 8 + sound.size(),
                sound.size(), frames),
          frames, frames },
    };
    // A case with no layout stops here with the probe's error, so the frame checks never read an
    // empty optional.
    for (const auto& c : cases)
    {
        const auto result = probe (c.bytes);
        ASSERT_TRUE (result.layout.has_value()) << c.name << ": " << result.error;
        EXPECT_EQ (result.layout->framesHeld, c.held) << c.name;
        EXPECT_EQ (result.layout->framesDeclared, c.declared) << c.name;
    }

    // A mono 24-bit AIFF at 44.1 kHz, whose 300 bytes hold 100 frames of 3 bytes. Rate, depth and
    // container type must all come from its COMM chunk.
    const auto aiff = probe (form (comm (1, frames, 24, 44100.0) + ssnd (std::string (300, '\0'))));
    ASSERT_TRUE (aiff.layout.has_value()) << aiff.error;
    EXPECT_EQ (aiff.layout->sampleRate, 44100.0);
    EXPECT_EQ (aiff.layout->bitsPerSample, 24);
    EXPECT_EQ (aiff.layout->container, InputLayout::Container::aiff);
}

TEST (InputProbe, DamagedAndUndecodableFilesAreRefusedWithAReason)
{
    const auto dataFirst = riff (wavChunk ("data", sound) + stereoFormat);
    auto otherGuid = fmtExtensible (1, 1, rate, 16);
    // Flips one bit in the last byte of the extensible format, so it no longer matches a known
    // sub-format, as the case named "unknown GUID" below expects.
    otherGuid.back() ^= 1;
    const struct
    {
        const char* name;
        std::string bytes;
        // reason is a fragment the error must contain, not the whole message. The cases cover
        // chunk order, chunk sizes that run past the data, unsupported depths and codecs, repeated
        // layout chunks that disagree, bad RF64 size fields, and input that is no container at
        // all.
        const char* reason;
    } cases[] = {
        { "data before fmt", dataFirst, "before its format chunk" },
        { "an oversized list chunk", riff (stereoFormat + wavChunk ("LIST", "INFO", 1 << 20) + wavChunk ("data", sound)),
          "no sound data" },
        { "an oversized fmt chunk", riff (wavChunk ("fmt ", stereoFormat.substr (8), 0xffff) + wavChunk ("data", sound)),
          "format chunk is damaged" },
        { "a short fmt chunk", riff (wavChunk ("fmt ", stereoFormat.substr (8, 12)) + wavChunk ("data", sound)),
          "format chunk is damaged" },
        { "no chunks", riff (""), "no format chunk" },
        { "12-bit PCM", riff (fmt (1, 1, rate, 12, 2) + wavChunk ("data", sound)), "12-bit PCM" },
        { "20-bit PCM", riff (fmt (1, 2, rate, 20, 6) + wavChunk ("data", sound)), "20-bit PCM" },
        { "64-bit float", riff (fmt (3, 1, rate, 64) + wavChunk ("data", sound)), "64-bit floating-point" },
        { "24 bits in 4-byte frames", riff (fmt (1, 1, rate, 24, 4) + wavChunk ("data", sound)), "frame size" },
        { "ADPCM", riff (fmt (2, 1, rate, 4) + wavChunk ("data", sound)), "format tag 2" },
        { "extensible, unknown GUID", riff (otherGuid + wavChunk ("data", sound)), "format tag" },
        { "30-byte AIFF", form (aiffChunk ("COMM", std::string (10, '\0'))), "common chunk is damaged" },
        { "AIFF without sound", form (comm (1, frames, 16, rate)), "no sound data" },
        { "AIFF sound first", form (ssnd (pcm16 (frames, 1, true)) + comm (1, frames, 16, rate)), "before its common chunk" },
        { "12-bit AIFF", form (comm (1, frames, 12, rate) + ssnd (pcm16 (frames, 1, true))), "12-bit PCM" },
        { "compressed AIFC", form (comm (1, frames, 16, rate, "ima4") + ssnd (pcm16 (frames, 1, true)), "AIFC"),
          "compression type" },
        { "fractional AIFF rate", form (comm (1, frames, 16, 44100.5) + ssnd (pcm16 (frames, 1, true))), "whole number" },
        { "a stereo float fmt after mono data",
          riff (fmt (1, 1, rate, 16) + wavChunk ("data", pcm16 (frames, 1)) + fmt (3, 2, rate, 32)), "twice" },
        { "a second COMM", form (comm (2, frames, 16, rate) + ssnd (pcm16 (frames, 2, true)) + comm (1, 2 * frames, 16, rate)),
          "twice" },
        { "RF64 with a RIFF size of 0", rf64 (stereoFormat + wavChunk ("data", sound, 0xffffffff), 0, sound.size(), frames),
          "ends before its other chunks" },
        { "RF64 with a RIFF size short of its sound",
          rf64 (stereoFormat + wavChunk ("data", sound, 0xffffffff), 40, sound.size(), frames), "ends before its other chunks" },
        { "RF64 without its size chunk", "RF64" + std::string (4, '\xff') + "WAVE" + stereoFormat + wavChunk ("data", sound),
          "size chunk" },
        { "text", "this is not audio at all", "not a WAV or AIFF" },
        { "empty", "", "not a WAV or AIFF" },
    };
    // Every refused input must give no layout and an error that names its cause.
    for (const auto& c : cases)
    {
        const auto result = probe (c.bytes);
        EXPECT_FALSE (result.layout.has_value()) << c.name;
        EXPECT_TRUE (result.error.contains (c.reason)) << c.name << ": " << result.error;
    }
}
