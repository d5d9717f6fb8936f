// Reading host state chunks: what the plug-in keeps of the XML, and what it refuses.
#include "framework/base_processor/StateChunk.h"
#include "tests/support/NestedXml.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <string>

using namespace Kestrune;

using Kestrune::Testing::nestedElements;

namespace
{
// Ids the reader treats as known; any other id counts against maxOthers, so only one unknown entry
// is kept.
const std::vector<std::string> knownIds { "Trim", "Power" };
constexpr size_t maxOthers = 1;

std::string stateBytesFromXml (const std::string& xml)
{
    // Frames XML as a chunk: a four-byte tag, the text length as four little-endian bytes, the
    // text, and a closing zero byte. A 300-byte text gives length bytes 2C 01 00 00.
    std::string chunk = "VC2!";
    const auto length = (uint32_t) xml.size();
    for (int shift = 0; shift < 32; shift += 8)
        chunk += (char) ((length >> shift) & 0xff);
    return chunk + xml + '\0';
}

std::optional<StateContent> read (const std::string& xml)
{
    const auto chunk = stateBytesFromXml (xml);
    return readStateChunk (chunk.data(), (int) chunk.size(), knownIds, maxOthers);
}

} // namespace

TEST (StateReader, KeepsTheEntriesAndNothingElse)
{
    const auto content = read ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OK lost=\"1\">"
                               "<PARAM id=\"Trim\" value=\"0.25\" extra=\"x\"/><!-- a comment -->"
                               "<PARAM id=\"Trim\" value=\"0.75\"/>" // a repeated id: the first counts
                               "<PARAM value=\"1\"/>text<?pi data?><![CDATA[<PARAM id='Power'/>]]>" // no id, text, CDATA
                               "<PARAM id='A &amp; B &lt;&#233;&#x263A;' value=\"2\"><PARAM id=\"Power\" value=\"0\"/></PARAM>"
                               "<Other id=\"Power\"/>"                    // any element with an id, value or not
                               "<PARAM id=\"second other\" value=\"3\"/>" // past the limit of others
                               "</OK>");
    ASSERT_TRUE (content.has_value());
    EXPECT_EQ (content->rootTag, "OK");
    // Three entries survive: the first Trim, the unknown id with its references resolved (the one
    // allowed other), and Power from the Other element with no value. The PARAM nested inside the
    // second entry, the id-less PARAM, the CDATA, the root attribute and the extra attribute leave
    // no trace.
    ASSERT_EQ (content->entries.size(), 3u);
    EXPECT_EQ (content->entries[0].id, "Trim");
    EXPECT_EQ (content->entries[0].value, "0.25");
    EXPECT_EQ (content->entries[1].id, "A & B <\xc3\xa9\xe2\x98\xba");
    EXPECT_EQ (content->entries[1].value, "2");
    EXPECT_EQ (content->entries[2].id, "Power");
    EXPECT_FALSE (content->entries[2].hasValue);

    // What JUCE writes reads back the same (XML 1.0 has no way to write control characters).
    juce::XmlElement written ("OK");
    auto* child = written.createNewChildElement ("PARAM");
    child->setAttribute ("id", "Trim");
    child->setAttribute ("value", "odd \"<&>' \t text");
    const auto text = written.toString();
    const auto back = read (text.toStdString());
    ASSERT_TRUE (back.has_value()) << text;
    ASSERT_EQ (back->entries.size(), 1u);
    EXPECT_EQ (back->entries[0].value, "odd \"<&>' \t text");
}

TEST (StateReader, RefusesWhatIsNotPlainWellFormedXml)
{
    // Each case is refused: any DOCTYPE, so no entity definition or external reference is read;
    // nesting one level too deep; a repeated attribute; two roots; an unclosed root; an unquoted
    // value; an undefined entity; malformed bytes; a closing tag of different case; plain text;
    // and an empty text.
    const std::string cases[] = {
        "<!DOCTYPE OK><OK/>",
        "<!DOCTYPE OK [<!ENTITY e \"Trim\">]><OK><PARAM id=\"&e;\"/></OK>",
        "<!DOCTYPE OK [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><OK x=\"&b;\"/>",
        "<!DOCTYPE OK SYSTEM \"file:///etc/passwd\"><OK/>",
        "<OK>" + nestedElements (maxStateDepth) + "</OK>",
        "<OK><PARAM id=\"Trim\" id=\"Power\"/></OK>",
        "<OK/><OK/>",
        "<OK><PARAM id=\"Trim\" value=\"0.1\"/>",
        "<OK><PARAM id=Trim/></OK>",
        "<OK>&unknown;</OK>",
        "<OK><PARAM id=\"\xfe\xfe\"/></OK>",
        "<OK></ok>",
        "not xml",
        "",
    };
    for (const auto& text : cases)
        EXPECT_FALSE (read (text).has_value()) << text;

    // The same nesting alone is accepted, so the extra level from wrapping it in OK is what
    // crosses the limit.
    EXPECT_TRUE (read (nestedElements (maxStateDepth)).has_value()) << "the deepest accepted";
}

TEST (StateReader, ChunkFraming)
{
    const auto good = stateBytesFromXml ("<OK><PARAM id=\"Trim\" value=\"0.5\"/></OK>");
    auto otherMagic = good;
    otherMagic[0] = 'X';
    auto zeroLength = good;
    // Bytes 4 to 7 are the length field; a zero length is refused.
    zeroLength[4] = zeroLength[5] = zeroLength[6] = zeroLength[7] = 0;
    auto negativeLength = good;
    // Setting the top bit of the most significant length byte makes the length negative when read
    // as a signed 32-bit value.
    negativeLength[7] = (char) 0x80;
    for (const auto& chunk : { otherMagic, zeroLength, negativeLength, good.substr (0, 8), good.substr (0, 30) })
        EXPECT_FALSE (readStateChunk (chunk.data(), (int) chunk.size(), knownIds, maxOthers).has_value());
    // A null pointer is refused whatever size it claims.
    EXPECT_FALSE (readStateChunk (nullptr, 100, knownIds, maxOthers).has_value());

    // No state of ours comes near the size limit; longer text is refused unread.
    const auto padded = [] (size_t bytes) { return "<OK>" + std::string (bytes - 9, ' ') + "</OK>"; };
    // padded(n) is exactly n bytes: four for the opening tag, five for the closing one, and n - 9
    // spaces. The limit itself is accepted; one byte more is not.
    EXPECT_TRUE (read (padded (maxStateTextBytes)).has_value());
    EXPECT_FALSE (read (padded (maxStateTextBytes + 1)).has_value());

    // The text ends at a zero byte, and at the chunk's end when the length claims more.
    auto longer = good;
    // Adds 0x1000 to the length, so the 39 text bytes now claim 4135, far past the 48-byte chunk,
    // and reading still succeeds.
    longer[5] = 0x10;
    EXPECT_TRUE (readStateChunk (longer.data(), (int) longer.size(), knownIds, maxOthers).has_value());
    // Drops the closing zero and appends a zero followed by junk; the junk after the zero is never
    // read.
    const auto withZero = longer.substr (0, longer.size() - 1) + std::string ("\0<garbage", 9);
    EXPECT_TRUE (readStateChunk (withZero.data(), (int) withZero.size(), knownIds, maxOthers).has_value());
}
