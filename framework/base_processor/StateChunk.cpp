/*
 * Reads host state chunks and state text with expat and keeps only the parameter entries.
 * readStateChunk checks the header and hands the text to readStateText. readStateText checks size
 * and UTF-8, then parses in one call while EntryCollector's handlers fill a StateContent.
 * stateChunkBytes only measures a chunk. Any refusal from a handler stops the parser, so XML_Parse
 * reports failure and nothing is returned.
 */
#include "framework/base_processor/StateChunk.h"

#include <juce_core/juce_core.h>

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace Kestrune
{
namespace
{
constexpr uint32_t stateMagic = 0x21324356; // "VC2!"
constexpr int headerBytes = 8;              // the magic and the length
// Root attributes past this count are dropped without failing the read.
constexpr size_t maxRootAttributes = 16;

/** Collects the entries while expat reads; any refusal stops the parser. */
class EntryCollector
{
public:
    EntryCollector (XML_Parser p, const std::vector<std::string>& known, size_t maxOthers)
        : parser (p), knownIds (known), seenKnown (known.size(), false), othersLeft (maxOthers)
    {
        // The collector is the parser's user data, so it must outlive every XML_Parse call on this
        // parser.
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, &EntryCollector::startElement, &EntryCollector::endElement);
        XML_SetStartDoctypeDeclHandler (parser, &EntryCollector::refuseDoctype);
        XML_SetEntityDeclHandler (parser, &EntryCollector::refuseEntity);
    }

    StateContent content;

private:
    static void XMLCALL startElement (void* self, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<EntryCollector*> (self)->start (name, attributes);
    }

    // Each closing tag lowers the depth, so every child of the root arrives at depth 2 and is read
    // as an entry.
    static void XMLCALL endElement (void* self, const XML_Char*) { --static_cast<EntryCollector*> (self)->depth; }

    static void XMLCALL refuseDoctype (void* self, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<EntryCollector*> (self)->refuse();
    }

    static void XMLCALL refuseEntity (void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                                      const XML_Char*, const XML_Char*)
    {
        static_cast<EntryCollector*> (self)->refuse();
    }

    void refuse() { XML_StopParser (parser, XML_FALSE); }

    void start (const XML_Char* name, const XML_Char** attributes)
    {
        // The depth still rises before the refusal, but the stopped parser calls no further
        // handlers.
        if (++depth > maxStateDepth)
            return refuse();
        if (depth == 1)
        {
            content.rootTag = name;
            // Attributes come as name and value pairs ending in a null name.
            for (auto** a = attributes; a[0] != nullptr && content.rootAttributes.size() < maxRootAttributes; a += 2)
                content.rootAttributes.emplace_back (a[0], a[1]);
        }
        else if (depth == 2)
            addEntry (attributes);
    }

    void addEntry (const XML_Char** attributes)
    {
        const XML_Char* id = nullptr;
        const XML_Char* value = nullptr;
        for (auto** a = attributes; a[0] != nullptr; a += 2) // name, value pairs; expat refuses repeats
        {
            if (std::strcmp (a[0], "id") == 0)
                id = a[1];
            else if (std::strcmp (a[0], "value") == 0)
                value = a[1];
        }
        // An element with no id is skipped. One with an id but no value is kept, with hasValue
        // false.
        if (id == nullptr)
            return;

        const auto known = std::find (knownIds.begin(), knownIds.end(), id);
        if (known != knownIds.end())
        {
            // seenKnown runs parallel to knownIds by position.
            auto seen = seenKnown.begin() + (known - knownIds.begin());
            if (*seen)
                return; // the first entry of an id is the one that counts
            *seen = true;
        }
        else if (othersLeft == 0)
            return;
        else
            --othersLeft;

        // Example: with maxOthers 2, the first two entries with unknown ids are kept and a third
        // is dropped. A repeated unknown id uses up another slot each time.
        content.entries.push_back ({ id, value != nullptr, value != nullptr ? value : "" });
    }

    XML_Parser parser;
    const std::vector<std::string>& knownIds;
    std::vector<bool> seenKnown;
    size_t othersLeft;
    int depth = 0;
};

struct ParserDeleter
{
    void operator() (XML_Parser parser) const { XML_ParserFree (parser); }
};
} // namespace

size_t stateChunkBytes (const void* data, size_t size)
{
    if (data == nullptr || size < (size_t) headerBytes || juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return 0;
    // The stated text length plus the 8-byte header plus the closing zero. A length field of 100
    // gives 109, which the data must hold in full.
    const size_t length = (size_t) headerBytes + juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4) + 1;
    return length <= size ? length : 0;
}

std::optional<StateContent> readStateChunk (const void* data, int sizeInBytes, const std::vector<std::string>& knownIds,
                                            size_t maxOtherEntries)
{
    if (data == nullptr || sizeInBytes <= headerBytes || juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return std::nullopt;

    const auto length = (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);
    // A length field of 0, or one that reads as negative once cast to int, is refused.
    if (length <= 0)
        return std::nullopt;

    const auto* text = static_cast<const char*> (data) + headerBytes;
    // The text ends at its first zero byte, or at the shorter of the bytes present and the stated
    // length. A chunk cut short is therefore read as far as it goes.
    const auto bytes = (int) strnlen (text, (size_t) std::min (sizeInBytes - headerBytes, length));
    return readStateText (text, bytes, knownIds, maxOtherEntries);
}

std::optional<StateContent> readStateText (const char* text, int bytes, const std::vector<std::string>& knownIds,
                                           size_t maxOtherEntries)
{
    // Size and encoding are checked before any parser is created, so an oversized or invalid text
    // costs nothing further.
    if (text == nullptr || bytes <= 0 || bytes > maxStateTextBytes || ! juce::CharPointer_UTF8::isValidString (text, bytes))
        return std::nullopt;

    // Named as UTF-8, the text is read as UTF-8 whatever its declaration says.
    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));
    if (parser == nullptr)
        return std::nullopt;
    EntryCollector collector (parser.get(), knownIds, maxOtherEntries);
    // XML_TRUE marks this buffer as the whole document. Unclosed elements at its end make the
    // parse fail.
    if (XML_Parse (parser.get(), text, bytes, XML_TRUE) != XML_STATUS_OK)
        return std::nullopt;
    return std::move (collector.content);
}

} // namespace Kestrune
