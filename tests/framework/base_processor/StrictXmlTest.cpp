/*
 * Exercises parseStrictXml directly on a pointer and a length. Accepted input yields a JUCE
 * element tree; this covers a prolog, comments, the predefined entities and numeric character
 * references, and whatever JUCE itself writes. Malformed or over-deep text, CDATA and processing
 * instructions inside elements, and more than 64 attributes on one element all yield null.
 */
#include "framework/base_processor/StrictXml.h"

#include <gtest/gtest.h>

#include <string>

using Kestrune::parseStrictXml;

namespace
{
std::unique_ptr<juce::XmlElement> parse (const std::string& text) { return parseStrictXml (text.data(), text.size()); }
} // namespace

TEST (StrictXml, ReadsWhatStateChunksHold)
{
    const auto xml = parse ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OK><PARAM id=\"Trim\" value=\"0.25\"/>"
                            "<!-- a comment --><PARAM id='A &amp; B &lt;&gt;&quot;&apos; &#233;&#x263A;' value=\"1\"></PARAM>\r\n</OK>");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "OK");
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("value"), "0.25");
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("id"), juce::String (juce::CharPointer_UTF8 ("A & B <>\"' \xc3\xa9\xe2\x98\xba")));

    // What JUCE writes reads back the same.
    juce::XmlElement written ("OK");
    auto* child = written.createNewChildElement ("PARAM");
    child->setAttribute ("id", "odd \"<&>' \x01 name");
    child->setAttribute ("value", 0.5);
    // Single-line output keeps line breaks out of the text. The id carries markup characters and a
    // control character, which must survive the round trip unchanged.
    const auto text = written.toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
    const auto back = parse (text);
    ASSERT_NE (back, nullptr) << text;
    EXPECT_TRUE (back->isEquivalentTo (&written, false));
}

TEST (StrictXml, RejectsDamagedText)
{
    std::string nested;
    for (int i = 0; i < 100; ++i)
        nested += "<a>";
    // Refusals cover empty or blank text, unclosed and mismatched tags, two roots, attributes that
    // are unquoted, repeated or run together, an unterminated value or comment, an undefined
    // entity, references to character zero and to a surrogate, a truncated prolog, and a name
    // starting with a digit.
    const char* cases[] = {
        "",
        "   ",
        "<OK>",
        "<OK></KO>",
        "<OK/><OK/>",
        "<OK a=1/>",
        "<OK a=\"1\" a=\"2\"/>",
        "<OK a=\"1\"b=\"2\"/>",
        "<OK a=\"1/>",
        "<OK>&unknown;</OK>",
        "<OK>&#0;</OK>",
        "<OK>&#xD800;</OK>",
        "<OK><![CDATA[x]]></OK>",
        "<OK><?pi x?></OK>",
        "<OK><!-- unterminated </OK>",
        "<?xml version=\"1.0\"",
        "<1OK/>",
        // Found by fuzzing: JUCE 7's parser loops forever on this one.
        "<?on=\"1.0\" encoding=\"UTF-8\"?> <OK><PARAM id=1HM id=\"Tr<?xml version=\"1.0\" encoding=\"U2TF-8\"?>>",
    };
    for (const auto* text : cases)
        EXPECT_EQ (parse (text), nullptr) << text;
    EXPECT_EQ (parse (nested), nullptr) << "too deep";

    std::string attributes = "<OK";
    for (int i = 0; i < 64; ++i)
        attributes += " a" + std::to_string (i) + "=\"\"";
    // Sixty-four attributes is the most one element may carry; adding a sixty-fifth makes the
    // parse fail.
    EXPECT_NE (parse (attributes + "/>"), nullptr) << "64 attributes";
    EXPECT_EQ (parse (attributes + " b=\"\"/>"), nullptr) << "65 attributes";
    EXPECT_EQ (parseStrictXml (nullptr, 10), nullptr);
}
