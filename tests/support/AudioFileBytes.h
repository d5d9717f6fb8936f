#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace Kestrune::Testing
{
/** Builds WAV and AIFF files byte by byte, so that tests can make them as damaged as they like. */
namespace AudioFileBytes
{
template <typename Int>
std::string littleEndian (Int v)
{
    std::string s;
    for (size_t i = 0; i < sizeof (Int); ++i)
        s += (char) (((uint64_t) v >> (8 * i)) & 0xff);
    return s;
}

template <typename Int>
std::string bigEndian (Int v)
{
    std::string s;
    for (size_t i = sizeof (Int); i-- > 0;)
        s += (char) (((uint64_t) v >> (8 * i)) & 0xff);
    return s;
}

/** A chunk: id, size (the body's own unless `claimed` is given), body and a pad byte if odd. */
inline std::string wavChunk (const std::string& id, const std::string& body, int64_t claimed = -1)
{
    const auto size = claimed >= 0 ? (uint32_t) claimed : (uint32_t) body.size();
    return id + littleEndian (size) + body + (body.size() % 2 != 0 ? std::string (1, '\0') : std::string());
}

inline std::string aiffChunk (const std::string& id, const std::string& body, int64_t claimed = -1)
{
    const auto size = claimed >= 0 ? (uint32_t) claimed : (uint32_t) body.size();
    return id + bigEndian (size) + body + (body.size() % 2 != 0 ? std::string (1, '\0') : std::string());
}

inline std::string riff (const std::string& chunks)
{
    return "RIFF" + littleEndian ((uint32_t) (4 + chunks.size())) + "WAVE" + chunks;
}

/** An RF64 file: its sizes in a ds64 chunk (RIFF size as given, then the data size and the frame
    count), the 32-bit fields all ones, then the chunks. */
inline std::string rf64 (const std::string& chunks, uint64_t riffSize, uint64_t dataSize, uint64_t frames)
{
    const auto ds64 = wavChunk ("ds64", littleEndian (riffSize) + littleEndian (dataSize) + littleEndian (frames)
                                            + littleEndian ((uint32_t) 0));
    return "RF64" + littleEndian ((uint32_t) 0xffffffff) + "WAVE" + ds64 + chunks;
}

inline std::string form (const std::string& chunks, const char* kind = "AIFF")
{
    return "FORM" + bigEndian ((uint32_t) (4 + chunks.size())) + kind + chunks;
}

/** A WAV format chunk; the frame size is the channels' bytes unless given. */
inline std::string fmt (uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, int blockAlign = -1)
{
    const auto align = blockAlign >= 0 ? (uint16_t) blockAlign : (uint16_t) (channels * bits / 8);
    return wavChunk ("fmt ", littleEndian (tag) + littleEndian (channels) + littleEndian (rate)
                                 + littleEndian ((uint32_t) (rate * align)) + littleEndian (align) + littleEndian (bits));
}

/** A WAVE_FORMAT_EXTENSIBLE format chunk with the PCM (1) or float (3) sub-format. */
inline std::string fmtExtensible (uint16_t subFormat, uint16_t channels, uint32_t rate, uint16_t bits)
{
    const auto align = (uint16_t) (channels * bits / 8);
    const std::string guidTail ("\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 12);
    return wavChunk ("fmt ", littleEndian ((uint16_t) 0xfffe) + littleEndian (channels) + littleEndian (rate)
                                 + littleEndian ((uint32_t) (rate * align)) + littleEndian (align) + littleEndian (bits)
                                 + littleEndian ((uint16_t) 22) + littleEndian (bits) + littleEndian ((uint32_t) 0)
                                 + littleEndian ((uint32_t) subFormat) + guidTail);
}

/** `frames` frames of 16-bit PCM: a quiet 1 kHz tone at 48 kHz on every channel. */
inline std::string pcm16 (int frames, int channels, bool bigEndianBytes = false)
{
    std::string s;
    for (int n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c)
        {
            const auto v = (int16_t) std::lround (8000.0 * std::sin (2.0 * M_PI * 1000.0 * n / 48000.0));
            s += bigEndianBytes ? bigEndian (v) : littleEndian (v);
        }
    return s;
}

/** A good 16-bit PCM WAV. */
inline std::string wav16 (int frames, int channels, uint32_t rate)
{
    return riff (fmt (1, (uint16_t) channels, rate, 16) + wavChunk ("data", pcm16 (frames, channels)));
}

/** An AIFF sample rate: an 80-bit IEEE extended number. */
inline std::string extended (double rate)
{
    int exponent = 0;
    const double fraction = std::frexp (rate, &exponent); // rate = fraction * 2^exponent, 0.5 <= fraction < 1
    const auto mantissa = (uint64_t) std::ldexp (fraction, 64);
    return bigEndian ((uint16_t) (exponent - 1 + 16383)) + bigEndian (mantissa);
}

inline std::string comm (int16_t channels, uint32_t frames, int16_t bits, double rate, const std::string& compression = {})
{
    return aiffChunk ("COMM", bigEndian (channels) + bigEndian (frames) + bigEndian (bits) + extended (rate) + compression);
}

inline std::string ssnd (const std::string& sound, int64_t claimed = -1)
{
    return aiffChunk ("SSND", bigEndian ((uint32_t) 0) + bigEndian ((uint32_t) 0) + sound, claimed);
}

} // namespace AudioFileBytes
} // namespace Kestrune::Testing
