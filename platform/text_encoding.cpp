/*
 * Converts between UTF-8 and UTF-16LE one code point at a time. Bytes that do not decode become
 * lone low surrogates on the way out, and PutUtf8 turns those back into the same bytes on the way
 * in.
 */
#include "platform/text_encoding.h"

namespace quenby {

namespace {

    // Decodes one code point of UTF-8 at text[pos] and advances pos past it. A byte that does not
    // start a well-formed sequence (stray continuation byte, overlong form, encoded surrogate,
    // beyond U+10FFFF, cut short) is consumed alone and given as its escape U+DC80..U+DCFF.
    uint32_t DecodeUtf8(std::string_view text, size_t& pos)
    {
        const auto lead = static_cast<unsigned char>(text[pos]);
        if (lead < 0x80) {
            ++pos;
            return lead;
        }
        // The lead is at least 0x80 here, so the escape falls in U+DC80..U+DCFF: 0xE9 gives
        // U+DCE9.
        const uint32_t escape = 0xDC00 + lead;
        size_t extra = 0;
        uint32_t code = 0;
        uint32_t minimum = 0;
        // 0xC0 and 0xC1 are left out because they could only begin overlong forms.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            code = lead & 0x1F;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            code = lead & 0x0F;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07;
            minimum = 0x10000;
        } else {
            ++pos;
            return escape;
        }
        if (pos + extra >= text.size()) {
            ++pos;
            return escape;
        }
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[pos + k]);
            // Only the lead is consumed, so the byte that broke the sequence is decoded afresh and
            // a good character there is not lost.
            if ((next & 0xC0) != 0x80) {
                ++pos;
                return escape;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // The minimum catches overlong forms: E0 80 80 decodes to 0, below 0x800.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            ++pos;
            return escape;
        }
        pos += extra + 1;
        return code;
    }

    void AppendUnit(std::string& out, uint32_t unit)
    {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }

    uint32_t UnitAt(const unsigned char* bytes)
    {
        return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8);
    }

} // namespace

std::string Utf8ToUtf16LeBytes(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size() * 2);
    size_t pos = 0;
    while (pos < utf8.size()) {
        uint32_t code = DecodeUtf8(utf8, pos);
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper and lower ten bits give D83D and DE00.
            code -= 0x10000;
            AppendUnit(out, 0xD800 + (code >> 10));
            AppendUnit(out, 0xDC00 + (code & 0x3FF));
        } else {
            AppendUnit(out, code);
        }
    }
    return out;
}

std::string Utf16LeBytesToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t count = bytes.size() / 2;
    char code[4];
    for (size_t i = 0; i < count; ++i) {
        const uint32_t unit = UnitAt(data + 2 * i);
        uint32_t value = unit;
        // A high surrogate without its partner stays a single unit, which PutUtf8 replaces. A
        // matched pair uses two units, hence the extra step of i.
        if (IsHighSurrogate(unit) && i + 1 < count && IsLowSurrogate(UnitAt(data + 2 * i + 2))) {
            value = 0x10000 + ((unit - 0xD800) << 10) + (UnitAt(data + 2 * i + 2) - 0xDC00);
            ++i;
        }
        out.append(code, PutUtf8(code, value));
    }
    return out;
}

} // namespace quenby
