#pragma once

#include <cstring>

namespace Kestrune
{
/** A bounds-checked read position in a byte string: what the strict parsers of untrusted text
    (host state, the settings file) stand on. */
struct TextReader
{
    const char* p;
    const char* end;

    bool atEnd() const { return p >= end; }

    bool startsWith (const char* s) const
    {
        const auto n = std::strlen (s);
        return (size_t) (end - p) >= n && std::memcmp (p, s, n) == 0;
    }

    /** Steps over `s` when the text continues with it. */
    bool skip (const char* s)
    {
        if (! startsWith (s))
            return false;
        p += std::strlen (s);
        return true;
    }

    /** The next place where `s` starts, or null. */
    const char* find (const char* s) const
    {
        const auto n = std::strlen (s);
        for (const char* q = p; (size_t) (end - q) >= n; ++q)
            if (std::memcmp (q, s, n) == 0)
                return q;
        return nullptr;
    }

    static bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    void skipSpace()
    {
        while (! atEnd() && isSpace (*p))
            ++p;
    }
};

} // namespace Kestrune
