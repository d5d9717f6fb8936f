/*
 * A small recursive-descent XML reader that builds a juce::XmlElement tree, or returns nothing for
 * any text it does not accept. document() allows an optional leading declaration, then white space
 * and comments around exactly one root. element() reads a tag, its attributes and its content,
 * recursing up to maxDepth. text() decodes the five named entities and numeric character
 * references. Document types, CDATA sections and processing instructions after the declaration all
 * fail, because a name cannot start with '!' or '?'.
 */
#include "StrictXml.h"

#include "TextReader.h"

#include <vector>

namespace Kestrune
{
namespace
{
// The root is depth 0, so at most 64 nested levels are read.
constexpr int maxDepth = 64;
// JUCE finds an attribute by walking the element's list of them, so their number is kept small
// to keep reading linear. The state itself writes two per element.
constexpr int maxAttributes = 64;

class Parser : private TextReader
{
public:
    Parser (const char* text, size_t length) : TextReader { text, text + length } {}

    std::unique_ptr<juce::XmlElement> document()
    {
        skipSpace();
        // The declaration is accepted only at the very start, after white space, and its contents
        // are skipped unchecked up to "?>".
        if (startsWith ("<?xml"))
        {
            const auto* close = find ("?>");
            if (close == nullptr)
                return nullptr;
            p = close + 2;
        }
        if (! skipMisc())
            return nullptr;
        auto root = element (0);
        // Anything after the root other than white space and comments makes the whole document
        // fail.
        if (root == nullptr || ! skipMisc() || p != end)
            return nullptr;
        return root;
    }

private:
    // Names are ASCII only: a tag or attribute whose name starts with a non-ASCII byte fails.
    static bool isNameStart (char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; }
    static bool isNameChar (char c) { return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

    /** White space and comments. */
    bool skipMisc()
    {
        for (;;)
        {
            skipSpace();
            if (! startsWith ("<!--"))
                return true;
            p += 4;
            const auto* close = find ("-->");
            if (close == nullptr)
                return false;
            p = close + 3;
        }
    }

    bool name (juce::String& result)
    {
        if (atEnd() || ! isNameStart (*p))
            return false;
        const auto* start = p;
        while (! atEnd() && isNameChar (*p))
            ++p;
        result = juce::String (start, (size_t) (p - start));
        return true;
    }

    /** Text up to (not including) `stop`, with character references decoded. */
    bool text (char stop, juce::String& result)
    {
        juce::MemoryOutputStream out;
        while (! atEnd() && *p != stop)
        {
            if (*p == '<')
                return false;
            if (*p != '&')
            {
                out.writeByte (*p++);
                continue;
            }
            // The search for ';' covers at most 12 bytes from the '&'. "&#x10FFFF;" fits, while an
            // unterminated or longer reference fails.
            const auto* semicolon = static_cast<const char*> (memchr (p, ';', (size_t) juce::jmin<ptrdiff_t> (end - p, 12)));
            if (semicolon == nullptr)
                return false;
            const juce::String entity (p + 1, (size_t) (semicolon - p - 1));
            p = semicolon + 1;
            if (entity == "amp") out.writeByte ('&');
            else if (entity == "lt") out.writeByte ('<');
            else if (entity == "gt") out.writeByte ('>');
            else if (entity == "quot") out.writeByte ('"');
            else if (entity == "apos") out.writeByte ('\'');
            else if (entity.startsWithChar ('#'))
            {
                // Only a lowercase x marks hex: "&#X41;" fails because "X41" is not all decimal
                // digits. "&#;" and "&#x;" fail as empty.
                const bool hex = entity[1] == 'x';
                const auto digits = entity.substring (hex ? 2 : 1);
                if (digits.isEmpty() || ! digits.containsOnly (hex ? "0123456789abcdefABCDEF" : "0123456789"))
                    return false;
                // At most ten digits reach here, so a 64-bit value cannot overflow.
                const auto code = hex ? digits.getHexValue64() : digits.getLargeIntValue();
                // Zero, values beyond Unicode and surrogates are refused. For example, "&#xD800;"
                // fails.
                if (code <= 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                    return false;
                const juce::String character = juce::String::charToString ((juce::juce_wchar) code);
                out.write (character.toRawUTF8(), character.getNumBytesAsUTF8());
            }
            else
                return false;
        }
        result = juce::String::fromUTF8 (static_cast<const char*> (out.getData()), (int) out.getDataSize());
        return true;
    }

    std::unique_ptr<juce::XmlElement> element (int depth)
    {
        if (depth >= maxDepth || atEnd() || *p != '<')
            return nullptr;
        ++p;
        juce::String tag;
        if (! name (tag))
            return nullptr;
        auto node = std::make_unique<juce::XmlElement> (tag);

        for (int attributes = 0;; ++attributes)
        {
            // Remembered so that an attribute must follow white space: in "<a b='1'c='2'>" the
            // attribute c fails.
            const auto* beforeSpace = p;
            skipSpace();
            if (atEnd())
                return nullptr;
            if (startsWith ("/>"))
            {
                p += 2;
                return node;
            }
            if (*p == '>')
            {
                ++p;
                break;
            }
            juce::String attribute, value;
            // A repeated attribute name fails, as does a 65th attribute on one element.
            if (attributes == maxAttributes || p == beforeSpace || ! name (attribute) || node->hasAttribute (attribute))
                return nullptr;
            skipSpace();
            if (atEnd() || *p++ != '=')
                return nullptr;
            skipSpace();
            if (atEnd() || (*p != '"' && *p != '\''))
                return nullptr;
            const char quote = *p++;
            // The value ends at the matching quote. A '<' inside it, or a missing closing quote,
            // fails.
            if (! text (quote, value) || atEnd())
                return nullptr;
            ++p;
            node->setAttribute (attribute, value);
        }

        // Appending walks the list of children, prepending does not: children are collected and
        // prepended in reverse once the element closes.
        std::vector<std::unique_ptr<juce::XmlElement>> children;
        for (;;) // content
        {
            if (atEnd())
                return nullptr;
            if (startsWith ("</"))
            {
                p += 2;
                juce::String closing;
                // The closing tag must repeat the opening name exactly. White space is allowed
                // before its '>'.
                if (! name (closing) || closing != tag)
                    return nullptr;
                skipSpace();
                if (atEnd() || *p != '>')
                    return nullptr;
                ++p;
                // Prepending the collected children from last to first leaves them in document
                // order.
                for (auto child = children.rbegin(); child != children.rend(); ++child)
                    node->prependChildElement (child->release());
                return node;
            }
            if (startsWith ("<!--"))
            {
                // Also skips any white space and further comments that follow.
                if (! skipMisc())
                    return nullptr;
                continue;
            }
            if (*p == '<')
            {
                auto child = element (depth + 1);
                if (child == nullptr)
                    return nullptr;
                children.push_back (std::move (child));
                continue;
            }
            juce::String content;
            // Text runs up to the next '<'. Text of white space only is dropped, while other text
            // is kept whole, surrounding spaces included.
            if (! text ('<', content))
                return nullptr;
            if (content.containsNonWhitespaceChars())
                children.emplace_back (juce::XmlElement::createTextElement (content));
        }
    }
};
} // namespace

std::unique_ptr<juce::XmlElement> parseStrictXml (const char* text, size_t length)
{
    // A null text gives nothing. An empty one fails in document() because no root is found.
    if (text == nullptr)
        return nullptr;
    return Parser (text, length).document();
}

} // namespace Kestrune
