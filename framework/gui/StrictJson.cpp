/*
 * Parses JSON text of a given length with a recursive descent parser that reads only inside the
 * bytes given and never throws. Each value routine starts at the current position, advances past
 * what it accepts and reports success; any failure climbs back up, and document turns it into
 * void. Nesting depth travels down as an argument, so deep input stops before the stack does.
 */
#include "StrictJson.h"

#include "framework/base_processor/TextReader.h"

#include <cstdlib>
#include <string>

namespace Kestrune
{
namespace
{
// A value at depth 64, that is inside 64 open containers, fails.
constexpr int maxDepth = 64;

class Parser : private TextReader
{
public:
    Parser (const char* text, size_t length) : TextReader { text, text + length } {}

    juce::var document()
    {
        juce::var result;
        skipSpace();
        if (! value (result, 0))
            return {};
        skipSpace();
        // Only white space may follow the value: "1 2" gives void.
        return p == end ? result : juce::var();
    }

private:
    bool value (juce::var& result, int depth)
    {
        if (atEnd() || depth >= maxDepth)
            return false;
        switch (*p)
        {
            case '{': return object (result, depth);
            case '[': return array (result, depth);
            case '"':
            {
                juce::String s;
                if (! string (s))
                    return false;
                result = s;
                return true;
            }
            // The result is set first; success rests on skip matching the whole keyword, so "tru"
            // fails.
            case 't': result = true; return skip ("true");
            case 'f': result = false; return skip ("false");
            case 'n': result = juce::var(); return skip ("null");
            // Anything else is tried as a number, which fails on a first character that is neither
            // minus nor digit.
            default: return number (result);
        }
    }

    bool object (juce::var& result, int depth)
    {
        ++p;
        auto* object = new juce::DynamicObject();
        // The object is attached to the result before its members are read; on failure the caller
        // discards it.
        result = object;
        skipSpace();
        if (! atEnd() && *p == '}')
            return ++p, true;
        for (;;)
        {
            juce::String key;
            juce::var member;
            skipSpace();
            if (atEnd() || *p != '"' || ! string (key))
                return false;
            skipSpace();
            if (atEnd() || *p++ != ':')
                return false;
            skipSpace();
            if (! value (member, depth + 1))
                return false;
            // A repeated key replaces the earlier value, so the last one wins.
            object->setProperty (key, member);
            skipSpace();
            if (atEnd())
                return false;
            if (*p == '}')
                return ++p, true;
            // After a comma the loop demands a quoted key, so a trailing comma as in {"a":1,}
            // fails.
            if (*p++ != ',')
                return false;
        }
    }

    bool array (juce::var& result, int depth)
    {
        ++p;
        // Items gather locally and reach the result only when the closing bracket is found.
        juce::Array<juce::var> items;
        skipSpace();
        if (! atEnd() && *p == ']')
        {
            ++p;
            result = items;
            return true;
        }
        for (;;)
        {
            juce::var item;
            skipSpace();
            if (! value (item, depth + 1))
                return false;
            items.add (item);
            skipSpace();
            if (atEnd())
                return false;
            if (*p == ']')
            {
                ++p;
                result = items;
                return true;
            }
            if (*p++ != ',')
                return false;
        }
    }

    static int hexDigit (char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool string (juce::String& result)
    {
        ++p; // opening quote
        std::string bytes;
        while (! atEnd() && *p != '"')
        {
            const char c = *p++;
            // Raw control characters must be escaped.
            if ((unsigned char) c < 0x20)
                return false;
            if (c != '\\')
            {
                bytes += c;
                continue;
            }
            if (atEnd())
                return false;
            const char e = *p++;
            switch (e)
            {
                case '"': bytes += '"'; break;
                case '\\': bytes += '\\'; break;
                case '/': bytes += '/'; break;
                case 'b': bytes += '\b'; break;
                case 'f': bytes += '\f'; break;
                case 'n': bytes += '\n'; break;
                case 'r': bytes += '\r'; break;
                case 't': bytes += '\t'; break;
                case 'u':
                {
                    if (end - p < 4)
                        return false;
                    int code = 0;
                    for (int i = 0; i < 4; ++i)
                    {
                        const int d = hexDigit (*p++);
                        if (d < 0)
                            return false;
                        code = code * 16 + d;
                    }
                    // Each surrogate half is refused on its own, so an escaped pair cannot form
                    // one character either.
                    if (code == 0 || (code >= 0xd800 && code <= 0xdfff))
                        return false; // no NUL, no lone surrogates
                    bytes += juce::String::charToString ((juce::juce_wchar) code).toStdString();
                    break;
                }
                default: return false;
            }
        }
        if (atEnd())
            return false;
        ++p; // closing quote
        // Unescaped bytes are copied as they are, so invalid UTF-8 is caught here after the whole
        // string is read.
        if (! juce::CharPointer_UTF8::isValidString (bytes.data(), (int) bytes.size()))
            return false;
        result = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
        return true;
    }

    bool number (juce::var& result)
    {
        const auto* start = p;
        if (! atEnd() && *p == '-')
            ++p;
        const auto digits = [this] {
            const auto* first = p;
            while (! atEnd() && *p >= '0' && *p <= '9')
                ++p;
            return p - first;
        };
        if (digits() == 0)
            return false;
        // The comma expression steps past the point before counting, so "1." fails for lack of
        // fraction digits.
        if (! atEnd() && *p == '.' && (++p, digits() == 0))
            return false;
        if (! atEnd() && (*p == 'e' || *p == 'E'))
        {
            ++p;
            if (! atEnd() && (*p == '+' || *p == '-'))
                ++p;
            if (digits() == 0)
                return false;
        }
        // strtod reads a copy of just the scanned span, so it cannot run past the given length;
        // 1e999 becomes infinity.
        result = std::strtod (std::string (start, (size_t) (p - start)).c_str(), nullptr);
        return true;
    }
};
} // namespace

juce::var parseStrictJson (const char* text, size_t length)
{
    // Empty text fails in value at the end and gives void too.
    if (text == nullptr)
        return {};
    return Parser (text, length).document();
}

} // namespace Kestrune
