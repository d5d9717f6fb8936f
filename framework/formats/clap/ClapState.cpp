#include "framework/formats/clap/ClapState.h"

#include <cstring>

namespace Kestrune::Formats::Clap
{
namespace
{
// The chunk: a 4-byte magic number, a 32-bit little-endian text length, the text and a zero.
constexpr size_t chunkHeaderBytes = 8;
constexpr size_t chunkTerminatorBytes = 1;
// After it, for a bypassed instance.
constexpr char bypassMark[] = "CLAP bypass";
constexpr size_t bypassMarkBytes = sizeof (bypassMark); // with its zero

size_t chunkLength (const uint8_t* bytes, size_t size)
{
    if (size < chunkHeaderBytes)
        return 0;
    const uint32_t textLength = (uint32_t) bytes[4] | (uint32_t) bytes[5] << 8 | (uint32_t) bytes[6] << 16 | (uint32_t) bytes[7] << 24;
    const size_t length = chunkHeaderBytes + (size_t) textLength + chunkTerminatorBytes;
    return length <= size ? length : 0;
}
} // namespace

juce::MemoryBlock ClapState::toBytes() const
{
    juce::MemoryBlock bytes (chunk);
    if (bypassed)
        bytes.append (bypassMark, bypassMarkBytes);
    return bytes;
}

std::optional<ClapState> ClapState::fromBytes (const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    const size_t length = data != nullptr ? chunkLength (bytes, size) : 0;
    if (length == 0)
        return {};
    ClapState state;
    state.chunk.append (bytes, length);
    const size_t rest = size - length;
    state.bypassed = rest == bypassMarkBytes && std::memcmp (bytes + length, bypassMark, bypassMarkBytes) == 0;
    return state;
}

} // namespace Kestrune::Formats::Clap
