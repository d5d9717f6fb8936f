/*
 * Reads the chunk headers of a WAV, RF64 or AIFF/AIFC file through a byte reader that checks every
 * read against the file's end, and turns them into an InputLayout or into a ProbeResult that holds
 * only a refusal reason. probeInput checks the 12-byte container header and hands over to probeWav
 * or probeAiff. Each walker goes through the chunks from offset 12 up to the end the container
 * size gives, finding each next chunk from its stated size with odd sizes padded. Both need the
 * format or common chunk before the sound data and accept a repeated description only when it
 * agrees. The frame counts come from setFrames, which keeps the frames claimed apart from the
 * whole frames the bytes really hold.
 */
#include "tools/render/InputProbe.h"

#include <cmath>
#include <cstring>

namespace Kestrune::Render
{
namespace
{
// An id of four characters and a 32-bit size; a chunk's body begins this far after the start of
// its header.
constexpr int chunkHeaderBytes = 8;
constexpr int wavFormatBytes = 16;
// The extensible format body must reach past the sub-format, which starts at 24 and takes 16
// bytes.
constexpr int wavExtensibleFormatBytes = 40;
constexpr int aiffCommonBytes = 18;
constexpr int aiffSoundHeaderBytes = 8; // the offset and block size before the sound data
constexpr juce::uint32 wavFormatPcm = 1, wavFormatFloat = 3, wavFormatExtensible = 0xfffe;
// An RF64 data chunk whose own size field holds this value takes its real size from the ds64
// chunk.
constexpr juce::uint32 rf64SizeInDs64 = 0xffffffff;

// The rest of the KSDATAFORMAT_SUBTYPE GUIDs after their first field, which is the format tag.
const juce::uint8 extensibleGuidTail[] = { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
constexpr int extensibleSubFormatOffset = 24;

/** Random access to the file's bytes with every read checked against its end. */
class Bytes
{
public:
    explicit Bytes (juce::InputStream& s) : size (s.getTotalLength()), in (s) {}

    const juce::int64 size;

    bool read (juce::int64 at, void* out, int count)
    {
        // Refuses a negative position or count, any span reaching past the end, and a short read:
        // with size 12, reading 4 bytes at 10 fails because 14 > 12.
        return at >= 0 && count >= 0 && at + count <= size && in.setPosition (at) && in.read (out, count) == count;
    }

    bool fourCC (juce::int64 at, juce::String& id)
    {
        char text[4];
        if (! read (at, text, 4))
            return false;
        id = juce::String (text, 4);
        return true;
    }

    template <bool bigEndian, typename Int>
    bool number (juce::int64 at, Int& value)
    {
        juce::uint8 b[sizeof (Int)];
        if (! read (at, b, (int) sizeof (Int)))
            return false;
        juce::uint64 v = 0;
        for (size_t i = 0; i < sizeof (Int); ++i)
            v |= (juce::uint64) b[bigEndian ? sizeof (Int) - 1 - i : i] << (8 * i);
        value = (Int) v;
        return true;
    }

private:
    juce::InputStream& in;
};

ProbeResult refuse (const juce::String& why)
{
    return { std::nullopt, why };
}

/** A chunk's id, the size its header states and where its body starts. */
struct Chunk
{
    juce::String id;
    juce::uint64 size = 0;
    juce::int64 body = 0;

    /** Whether the whole body lies within the file. */
    bool endsWithin (juce::int64 fileSize) const noexcept
    {
        // jmax keeps the room left from going negative when the body starts past the end; in a
        // 100-byte file with the body at 92, a size of 8 fits and a size of 9 does not.
        return size <= (juce::uint64) juce::jmax<juce::int64> (0, fileSize - body);
    }

    /** Where the next chunk starts: bodies of odd size are padded to an even one. */
    juce::int64 next() const noexcept { return body + (juce::int64) (size + (size & 1)); }
};

/** The chunk header at `position` (sizes little-endian in RIFF, big-endian in AIFF). */
template <bool bigEndian>
std::optional<Chunk> chunkAt (Bytes& bytes, juce::int64 position)
{
    Chunk chunk;
    juce::uint32 size = 0;
    // Only the eight header bytes are checked here; callers check the body with endsWithin or with
    // their own reads.
    if (! bytes.fourCC (position, chunk.id) || ! bytes.number<bigEndian> (position + 4, size))
        return std::nullopt;
    chunk.size = size;
    chunk.body = position + chunkHeaderBytes;
    return chunk;
}

bool decodesExactly (int bits, bool floatingPoint)
{
    // When this passes, the bits are always whole bytes, which the frame-size computations below
    // rely on.
    return floatingPoint ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
}

juce::String undecodable (int bits, bool floatingPoint)
{
    return juce::String (bits) + "-bit " + (floatingPoint ? "floating-point" : "PCM")
           + " samples cannot be decoded exactly (8, 16, 24 and 32-bit PCM and 32-bit float can)";
}

/** The whole frames `bytes` hold, the claim limited to what the file holds after `start`. */
void setFrames (InputLayout& layout, juce::int64 start, juce::uint64 claimedBytes, juce::int64 fileSize, int bytesPerFrame)
{
    const auto available = (juce::uint64) juce::jmax<juce::int64> (0, fileSize - start);
    layout.framesDeclared = (juce::int64) (claimedBytes / (juce::uint64) bytesPerFrame);
    // The claim is divided by the frame size first, and the held count comes from the claim cut
    // down to the bytes present: 1000 claimed bytes of 4-byte frames with 600 present give 250
    // declared and 150 held.
    layout.framesHeld = (juce::int64) (juce::jmin (claimedBytes, available) / (juce::uint64) bytesPerFrame);
}

/** True when two descriptions of a file's layout say the same. */
bool describesTheSame (const InputLayout& a, const InputLayout& b)
{
    return a.channels == b.channels && a.bitsPerSample == b.bitsPerSample && a.floatingPoint == b.floatingPoint
           && a.sampleRate == b.sampleRate;
}

const char* const describedTwice = "it describes its layout twice, differently";

ProbeResult probeWav (Bytes& bytes, bool rf64, juce::uint32 riffSize)
{
    // Chunks are walked only up to the end the RIFF size gives, or to the file's end if that comes
    // sooner; for RF64 this 32-bit size is replaced below.
    juce::int64 end = rf64 ? bytes.size : juce::jmin<juce::int64> (bytes.size, chunkHeaderBytes + (juce::int64) riffSize);
    juce::int64 position = 12;
    juce::uint64 rf64DataSize = 0;
    if (rf64)
    {
        // The RIFF size lives in the size chunk; the decoder reads no chunk past it, nor do we.
        juce::uint64 rf64RiffSize = 0;
        const auto sizes = chunkAt<false> (bytes, position);
        // The ds64 chunk must come first and hold at least 28 bytes, with the 64-bit RIFF size at
        // its start and the data size 8 bytes in.
        if (! sizes || sizes->id != "ds64" || sizes->size < 28 || ! bytes.number<false> (sizes->body, rf64RiffSize)
            || ! bytes.number<false> (sizes->body + 8, rf64DataSize))
            return refuse ("its RF64 size chunk is missing or damaged");
        end = (juce::int64) juce::jmin<juce::uint64> ((juce::uint64) bytes.size, chunkHeaderBytes + rf64RiffSize);
        position = sizes->next();
        if (position + chunkHeaderBytes > end)
            return refuse ("its RF64 size chunk gives a RIFF size that ends before its other chunks");
    }

    InputLayout layout;
    bool haveFormat = false, haveData = false;
    int bytesPerFrame = 0;
    // The walk ends at the first header that cannot be read whole or that starts past end; before
    // each read, position moves to the previous chunk's padded end.
    for (auto chunk = chunkAt<false> (bytes, position); chunk && position + chunkHeaderBytes <= end;
         chunk = chunkAt<false> (bytes, position = chunk->next()))
    {
        const auto& [id, size, body] = *chunk;
        if (id == "fmt ")
        {
            // A copy of what an earlier format chunk described, so that a second one can be
            // compared with it.
            const auto described = layout;
            juce::uint16 tag = 0, channels = 0, blockAlign = 0, bits = 0;
            juce::uint32 rate = 0;
            if (size < wavFormatBytes || ! chunk->endsWithin (bytes.size) || ! bytes.number<false> (body, tag)
                || ! bytes.number<false> (body + 2, channels) || ! bytes.number<false> (body + 4, rate)
                || ! bytes.number<false> (body + 12, blockAlign) || ! bytes.number<false> (body + 14, bits))
                return refuse ("its format chunk is damaged");

            juce::uint32 format = tag;
            if (tag == wavFormatExtensible)
            {
                juce::uint8 guidTail[sizeof (extensibleGuidTail)];
                juce::uint32 subFormat = 0;
                if (size < wavExtensibleFormatBytes || ! bytes.number<false> (body + extensibleSubFormatOffset, subFormat)
                    || ! bytes.read (body + extensibleSubFormatOffset + 4, guidTail, (int) sizeof (guidTail)))
                    return refuse ("its format chunk is damaged");
                // A sub-format whose tail differs from the table becomes format 0, which is
                // refused just below with the extensible tag in its message.
                format = std::memcmp (guidTail, extensibleGuidTail, sizeof (guidTail)) == 0 ? subFormat : 0;
            }
            if (format != wavFormatPcm && format != wavFormatFloat)
                return refuse ("its sample format (WAV format tag " + juce::String (tag) + ") cannot be decoded");

            layout.channels = channels;
            layout.bitsPerSample = bits;
            layout.floatingPoint = format == wavFormatFloat;
            layout.sampleRate = rate;
            if (! decodesExactly (bits, layout.floatingPoint))
                return refuse (undecodable (bits, layout.floatingPoint));
            // Two channels of 24 bits give 6 bytes a frame, so the block alignment must say 6.
            bytesPerFrame = channels * bits / 8;
            // Zero channels are refused so that setFrames never divides by a zero frame size.
            if (channels == 0 || blockAlign != bytesPerFrame)
                return refuse ("its frame size (" + juce::String (blockAlign) + " bytes) does not match "
                               + juce::String (channels) + " channels of " + juce::String (bits) + " bits");
            if (haveFormat && ! describesTheSame (layout, described))
                return refuse (describedTwice);
            haveFormat = true;
        }
        else if (id == "data")
        {
            if (! haveFormat)
                return refuse ("its sound data comes before its format chunk");
            const juce::uint64 claimed = rf64 && size == rf64SizeInDs64 ? rf64DataSize : size;
            setFrames (layout, body, claimed, bytes.size, bytesPerFrame);
            haveData = true; // a later sound data chunk, if any, counts instead, as for the decoder
            // A claim at least as large as the file leaves nothing after it to walk, so the loop
            // stops.
            if (claimed >= (juce::uint64) bytes.size)
                break; // it runs to the file's end (or claims to)
            // next() uses the size stored here, so an RF64 chunk with the marker size is stepped
            // over by its ds64 size.
            chunk->size = claimed;
        }
    }

    if (! haveFormat)
        return refuse ("it has no format chunk");
    if (! haveData)
        return refuse ("it has no sound data chunk");
    return { layout, {} };
}

/** An 80-bit IEEE extended number, as AIFF stores its sample rate; NaN when malformed. */
double extendedToDouble (const juce::uint8 (&b)[10])
{
    const int exponent = ((b[0] & 0x7f) << 8) | b[1];
    juce::uint64 mantissa = 0;
    for (int i = 2; i < 10; ++i)
        mantissa = (mantissa << 8) | b[i];
    // A negative number, an infinity or a NaN becomes NaN, which the common chunk's rate check
    // then refuses.
    if ((b[0] & 0x80) != 0 || exponent == 0x7fff)
        return std::nan ("");
    // The value is mantissa x 2^(exponent - 16383 - 63): 44100 Hz is stored with exponent 0x400E
    // and mantissa 0xAC44 followed by six zero bytes, which gives 0xAC44 x 2^48 x 2^-48 = 44100.
    return std::ldexp ((double) mantissa, exponent - 16383 - 63);
}

ProbeResult probeAiff (Bytes& bytes, juce::uint32 formSize)
{
    const juce::int64 end = juce::jmin<juce::int64> (bytes.size, chunkHeaderBytes + (juce::int64) formSize);
    juce::int64 position = 12;
    InputLayout layout;
    layout.container = InputLayout::Container::aiff;
    bool haveCommon = false, haveSound = false;
    juce::uint32 commonFrames = 0;
    int bytesPerFrame = 0;

    for (auto chunk = chunkAt<true> (bytes, position); chunk && position + chunkHeaderBytes <= end;
         chunk = chunkAt<true> (bytes, position = chunk->next()))
    {
        const auto& [id, size, body] = *chunk;
        if (id == "COMM")
        {
            const auto described = layout;
            // Kept along with the layout copy, so a repeated common chunk must also repeat the
            // frame count.
            const auto describedFrames = commonFrames;
            juce::int16 channels = 0, bits = 0;
            juce::uint8 rate[10];
            if (size < aiffCommonBytes || ! chunk->endsWithin (bytes.size) || ! bytes.number<true> (body, channels)
                || ! bytes.number<true> (body + 2, commonFrames) || ! bytes.number<true> (body + 6, bits)
                || ! bytes.read (body + 8, rate, (int) sizeof (rate)))
                return refuse ("its common chunk is damaged");
            layout.channels = channels;
            layout.bitsPerSample = bits;
            layout.sampleRate = extendedToDouble (rate);
            // Only a body longer than the plain 18 bytes, as in AIFC, carries a compression type
            // after them.
            if (size > aiffCommonBytes) // the compression type, read as the decoder reads it
            {
                juce::String compression;
                if (size < aiffCommonBytes + 4 || ! bytes.fourCC (body + aiffCommonBytes, compression))
                    return refuse ("its common chunk is damaged");
                // Either spelling of fl32 marks float samples; NONE, twos and sowt stay integer
                // PCM.
                if (compression == "fl32" || compression == "FL32")
                    layout.floatingPoint = true;
                else if (compression != "NONE" && compression != "twos" && compression != "sowt")
                    return refuse ("its compression type '" + compression + "' cannot be decoded");
            }
            if (! decodesExactly (bits, layout.floatingPoint))
                return refuse (undecodable (bits, layout.floatingPoint));
            if (channels <= 0)
                return refuse ("it declares " + juce::String (channels) + " channels");
            // The negated comparison also refuses NaN; a rate such as 44100.5 is refused as not
            // whole.
            if (! (layout.sampleRate > 0.0) || layout.sampleRate != std::floor (layout.sampleRate))
                return refuse ("its sample rate is not a whole number of hertz");
            if (haveCommon && (! describesTheSame (layout, described) || commonFrames != describedFrames))
                return refuse (describedTwice);
            // By this point channels are positive and bits are a whole number of bytes, so the
            // frame size is never zero.
            bytesPerFrame = channels * bits / 8;
            haveCommon = true;
        }
        else if (id == "SSND")
        {
            if (! haveCommon)
                return refuse ("its sound data comes before its common chunk");
            juce::uint32 offset = 0;
            // size is checked against the 8-byte header first, so size - 8 cannot wrap around.
            if (size < aiffSoundHeaderBytes || ! bytes.number<true> (body, offset) || offset > size - aiffSoundHeaderBytes)
                return refuse ("its sound data chunk is damaged");
            const auto start = body + aiffSoundHeaderBytes + offset;
            // Sound begins after the offset, the block size and the offset's extra bytes: with the
            // body at 100 and an offset of 4, it starts at 112.
            setFrames (layout, start, size - aiffSoundHeaderBytes - offset, bytes.size, bytesPerFrame);
            // The common chunk's frame count is the claim; the chunk's own size only limits it.
            layout.framesHeld = juce::jmin<juce::int64> (layout.framesHeld, commonFrames);
            layout.framesDeclared = commonFrames;
            haveSound = true;
        }
    }

    if (! haveCommon)
        return refuse ("it has no common chunk");
    if (! haveSound)
        return refuse ("it has no sound data chunk");
    return { layout, {} };
}
} // namespace

ProbeResult probeInput (juce::InputStream& in)
{
    Bytes bytes (in);
    juce::String container, kind;
    juce::uint32 size = 0;
    // The 12 bytes are the container id, its 32-bit size and the kind.
    if (bytes.size < 12 || ! bytes.fourCC (0, container) || ! bytes.fourCC (8, kind))
        return refuse ("it is not a WAV or AIFF file");

    if ((container == "RIFF" || container == "RF64") && kind == "WAVE" && bytes.number<false> (4, size))
        return probeWav (bytes, container == "RF64", size);
    if (container == "FORM" && (kind == "AIFF" || kind == "AIFC") && bytes.number<true> (4, size))
        return probeAiff (bytes, size);
    return refuse ("it is not a WAV or AIFF file");
}

} // namespace Kestrune::Render
