#pragma once
// The one conversion between the program's UTF-8 text and UTF-16LE (the simulator's files, the
// registry's UTF-16 values). Host file names are bytes that need not be UTF-8 (a collection copied
// from a Windows code page), and every one must stay reachable: a byte that is not part of valid
// UTF-8 travels as the lone low surrogate U+DC80..U+DCFF and comes back as the same byte. So any
// byte string survives UTF-8 -> UTF-16 -> UTF-8 unchanged. Other lone surrogates become U+FFFD.
// No byte-order mark is added or removed; an odd trailing byte is ignored.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quenby {

std::string Utf8ToUtf16LeBytes(std::string_view utf8);
std::string Utf16LeBytesToUtf8(std::string_view bytes);

inline bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Writes a code point, or a lone UTF-16 unit, as UTF-8 by the rule above: U+DC80..U+DCFF give
// back their byte, other surrogates U+FFFD. out has room for 4 bytes; returns how many were
// written.
inline size_t PutUtf8(char* out, uint32_t code)
{
    if (code >= 0xDC80 && code <= 0xDCFF) {
        out[0] = static_cast<char>(code - 0xDC00);
        return 1;
    }
    if (code >= 0xD800 && code <= 0xDFFF)
        code = 0xFFFD;
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code >> 6));
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (code >> 12));
        out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (code >> 18));
    out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (code & 0x3F));
    return 4;
}

inline void AppendUtf8(std::string& out, uint32_t code)
{
    char bytes[4];
    out.append(bytes, PutUtf8(bytes, code));
}

} // namespace quenby
