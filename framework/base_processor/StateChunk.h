#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Kestrune
{
/** One parameter entry of a restored host state: a child element of the root with an "id". */
struct StateEntry
{
    std::string id;
    bool hasValue = false;
    std::string value;
};

/** What the plug-in reads of a host state: the root element's tag and attributes and the
    parameter entries in document order. */
struct StateContent
{
    std::string rootTag;
    std::vector<std::pair<std::string, std::string>> rootAttributes;
    std::vector<StateEntry> entries;
};

/** Reads a host state chunk: "VC2!", a little-endian length L, L bytes of UTF-8 text (ending early
    at a zero byte) and a zero. Nothing when the chunk is too short, has another magic number or a
    length of 0 or less, or holds text longer than `maxStateTextBytes`, text that is not valid
    UTF-8, not well-formed XML, XML with a document type (and so entity) declaration, or XML
    nested deeper than `maxStateDepth`.

    Host state comes from project files that may be damaged or hostile. The text is read by expat
    in one linear pass, and only entries are kept: the first of each id in `knownIds` and at most
    `maxOtherEntries` with other ids (a later version's parameters). Every other element and
    attribute is skipped without becoming an object, so time and memory stay in proportion to
    the chunk, and no name from it reaches JUCE's process-wide pool of identifiers. */
std::optional<StateContent> readStateChunk (const void* data, int sizeInBytes, const std::vector<std::string>& knownIds,
                                            size_t maxOtherEntries);

/** Reads the XML text of a state (or of a preset file, which holds the same entries) by the same
    rules: nothing when it is longer than `maxStateTextBytes`, not valid UTF-8, not well-formed,
    declares a document type or nests deeper than `maxStateDepth`. */
std::optional<StateContent> readStateText (const char* text, int bytes, const std::vector<std::string>& knownIds,
                                           size_t maxOtherEntries);

/** The bytes a whole state chunk at the start of `data` takes (header, text and its zero), or 0
    when `data` does not start with a chunk's magic number or is shorter than its length says.
    What follows the chunk is not its business. */
size_t stateChunkBytes (const void* data, size_t size);

constexpr int maxStateDepth = 64;

/** A state is a few hundred bytes (64 parameters would be a few kilobytes). Longer text is no
    state of ours, and refusing it keeps the worst damaged chunk (a million distinct names, which
    expat keeps in tables while it reads) to a fraction of a second and a few megabytes. */
constexpr int maxStateTextBytes = 1 << 20;

} // namespace Kestrune
