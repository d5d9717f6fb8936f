#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Kestrune::Formats::Clap
{
/** What a CLAP host keeps of an instance: the state chunk every format shares, then what only
    CLAP hosts leave to the plug-in. A CLAP host keeps no value of its own, so the bypass switch
    is saved here: a bypassed instance comes back bypassed. Without bypass the bytes are exactly
    the shared chunk, as earlier versions saved it; a chunk without the mark restores active. */
struct ClapState
{
    juce::MemoryBlock chunk;
    bool bypassed = false;

    juce::MemoryBlock toBytes() const;
    /** Splits saved bytes; nothing when they do not start with a whole chunk. The chunk itself
        is checked by the plug-in when it restores it. */
    static std::optional<ClapState> fromBytes (const void* data, size_t size);
};

} // namespace Kestrune::Formats::Clap
