/*
 * Turns a ClapState into the bytes a CLAP host saves, and back again. The shared state chunk
 * always comes first. A fixed text mark, with its terminating zero, follows only when the instance
 * is bypassed. Reading measures the chunk with stateChunkBytes and treats what remains as a
 * possible mark.
 */
#include "framework/formats/clap/ClapState.h"

#include "framework/base_processor/StateChunk.h"

#include <cstring>

namespace Kestrune::Formats::Clap
{
namespace
{
// After the chunk, for a bypassed instance.
constexpr char bypassMark[] = "CLAP bypass";
constexpr size_t bypassMarkBytes = sizeof (bypassMark); // with its zero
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
    // A zero length means the data does not start with a whole chunk, so nothing is returned.
    const size_t length = stateChunkBytes (data, size);
    if (length == 0)
        return {};
    ClapState state;
    state.chunk.append (bytes, length);
    const size_t rest = size - length;
    // Only a tail exactly the size of the mark and equal to it restores bypassed; an empty,
    // shorter, longer or different tail restores active.
    state.bypassed = rest == bypassMarkBytes && std::memcmp (bytes + length, bypassMark, bypassMarkBytes) == 0;
    return state;
}

} // namespace Kestrune::Formats::Clap
