#include "platform/utf16_text.h"

#include "platform/file_system.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quenby {

namespace {

    constexpr uint32_t Replacement = 0xFFFD;

    // Appends one code point as UTF-8; out must have room for 4 bytes.
    inline size_t PutUtf8(char* out, uint32_t code)
    {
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

    inline bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
    inline bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

    // A folder opens as a stream on this host but never on the simulator's: refuse it here.
    bool IsFolderStream(FILE* file)
    {
        struct stat status { };
        return ::fstat(::fileno(file), &status) == 0 && S_ISDIR(status.st_mode);
    }

    inline uint32_t UnitAt(const unsigned char* bytes)
    {
        return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8);
    }

    // Converts the leading units that are ASCII and no line feed, at most count of them, to
    // bytes at out; returns how many it converted.
    inline size_t AsciiRun(const unsigned char* units, size_t count, char* out)
    {
        size_t done = 0;
#if defined(__SSE2__)
        const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
        const __m128i feed = _mm_set1_epi16('\n');
        while (done + 8 <= count) {
            const __m128i eight
                = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * done));
            const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(eight, high), _mm_setzero_si128());
            const __m128i fine = _mm_andnot_si128(_mm_cmpeq_epi16(eight, feed), ascii);
            if (_mm_movemask_epi8(fine) != 0xFFFF)
                break;
            _mm_storel_epi64(
                reinterpret_cast<__m128i*>(out + done), _mm_packus_epi16(eight, eight));
            done += 8;
        }
#endif
        while (done < count) {
            const uint32_t unit = UnitAt(units + 2 * done);
            if (unit >= 0x80 || unit == '\n')
                break;
            out[done++] = static_cast<char>(unit);
        }
        return done;
    }

    // Decodes one code point of UTF-8 at text[pos], advancing pos. A malformed sequence (stray
    // continuation byte, overlong form, encoded surrogate, beyond U+10FFFF, cut short) gives
    // U+FFFD and consumes its first byte only.
    uint32_t DecodeUtf8(const std::string& text, size_t& pos)
    {
        const auto lead = static_cast<unsigned char>(text[pos]);
        if (lead < 0x80) {
            ++pos;
            return lead;
        }
        size_t extra = 0;
        uint32_t code = 0;
        uint32_t minimum = 0;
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
            return Replacement;
        }
        if (pos + extra >= text.size()) {
            ++pos;
            return Replacement;
        }
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[pos + k]);
            if ((next & 0xC0) != 0x80) {
                ++pos;
                return Replacement;
            }
            code = (code << 6) | (next & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            ++pos;
            return Replacement;
        }
        pos += extra + 1;
        return code;
    }

    void AppendUnit(std::string& out, uint32_t unit)
    {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }

} // namespace

// --- Reader ------------------------------------------------------------------------------------

Utf16LineReader::~Utf16LineReader() { Close(); }

void Utf16LineReader::Reset()
{
    m_pos = 0;
    m_len = 0;
    m_first = true;
    m_eof = false;
    m_memoryPos = 0;
}

bool Utf16LineReader::Open(const std::string& windowsPath)
{
    Close();
    m_file = OpenFile(windowsPath, "rb");
    if (!m_file)
        return false;
    if (IsFolderStream(m_file)) {
        Close();
        return false;
    }
    // The reader's own buffer is the stream buffer; a second one below it would only copy.
    std::setvbuf(m_file, nullptr, _IONBF, 0);
    return true;
}

bool Utf16LineReader::OpenNative(const std::string& nativePath)
{
    Close();
    m_file = std::fopen(nativePath.c_str(), "rb");
    if (!m_file)
        return false;
    if (IsFolderStream(m_file)) {
        Close();
        return false;
    }
    std::setvbuf(m_file, nullptr, _IONBF, 0);
    return true;
}

void Utf16LineReader::OpenMemory(std::string bytes)
{
    Close();
    m_memory = std::move(bytes);
    m_inMemory = true;
}

void Utf16LineReader::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_inMemory = false;
    m_memory.clear();
    Reset();
}

bool Utf16LineReader::Ensure(size_t count)
{
    if (m_len - m_pos >= count)
        return true;
    if (m_eof)
        return false;
    const size_t keep = m_len - m_pos;
    if (keep > 0)
        std::memmove(m_buffer, m_buffer + m_pos, keep);
    m_pos = 0;
    m_len = keep;
    while (m_len < count && !m_eof) {
        const size_t room = BufferBytes - m_len;
        size_t got = 0;
        if (m_inMemory) {
            got = std::min(room, m_memory.size() - m_memoryPos);
            std::memcpy(m_buffer + m_len, m_memory.data() + m_memoryPos, got);
            m_memoryPos += got;
            m_eof = m_memoryPos >= m_memory.size();
        } else if (m_file) {
            got = std::fread(m_buffer + m_len, 1, room, m_file);
            // A short read is the end of the file or an error; either way nothing more comes.
            m_eof = got < room;
        } else {
            m_eof = true;
        }
        m_len += got;
    }
    return m_len - m_pos >= count;
}

bool Utf16LineReader::ReadLine(std::string& line)
{
    line.clear();
    if (!IsOpen())
        return false;
    if (m_first) {
        m_first = false;
        if (Ensure(2) && UnitAt(m_buffer + m_pos) == 0xFEFF)
            m_pos += 2;
    }

    // At most 3 UTF-8 bytes a unit (a surrogate pair gives 4 for its 2 units).
    char out[MaxLineChars * 3 + 4];
    size_t used = 0;
    int units = 0;
    while (units < MaxLineChars) {
        // Runs of ASCII units without a line feed are converted several at a time: most of a
        // simulator's file is such runs, and this keeps the conversion close to the cost of
        // reading the bytes.
        const size_t run = AsciiRun(m_buffer + m_pos,
            std::min<size_t>((m_len - m_pos) / 2, MaxLineChars - units), out + used);
        used += run;
        units += static_cast<int>(run);
        m_pos += 2 * run;
        if (units >= MaxLineChars)
            break;
        if (m_len - m_pos < 2 && !Ensure(2))
            break; // end of file; an odd last byte is dropped with it
        const uint32_t unit = UnitAt(m_buffer + m_pos);
        if (unit < 0x80) {
            m_pos += 2;
            out[used++] = static_cast<char>(unit);
            ++units;
            if (unit == '\n')
                break;
            continue;
        }
        if (IsHighSurrogate(unit)) {
            if (Ensure(4) && IsLowSurrogate(UnitAt(m_buffer + m_pos + 2))) {
                // The pair goes to the next chunk whole rather than as two broken halves.
                if (units + 2 > MaxLineChars)
                    break;
                const uint32_t low = UnitAt(m_buffer + m_pos + 2);
                used += PutUtf8(out + used, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                m_pos += 4;
                units += 2;
                continue;
            }
            used += PutUtf8(out + used, Replacement);
        } else if (IsLowSurrogate(unit)) {
            used += PutUtf8(out + used, Replacement);
        } else {
            used += PutUtf8(out + used, unit);
        }
        m_pos += 2;
        ++units;
    }
    line.assign(out, used);
    return units > 0;
}

// --- Conversions -------------------------------------------------------------------------------

std::string Utf8ToUtf16LeBytes(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size() * 2);
    size_t pos = 0;
    while (pos < utf8.size()) {
        uint32_t code = DecodeUtf8(utf8, pos);
        if (code >= 0x10000) {
            code -= 0x10000;
            AppendUnit(out, 0xD800 + (code >> 10));
            AppendUnit(out, 0xDC00 + (code & 0x3FF));
        } else {
            AppendUnit(out, code);
        }
    }
    return out;
}

std::string Utf16LeBytesToUtf8(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t count = bytes.size() / 2;
    char code[4];
    for (size_t i = 0; i < count; ++i) {
        const uint32_t unit = UnitAt(data + 2 * i);
        uint32_t value = unit;
        if (IsHighSurrogate(unit) && i + 1 < count && IsLowSurrogate(UnitAt(data + 2 * i + 2))) {
            value = 0x10000 + ((unit - 0xD800) << 10) + (UnitAt(data + 2 * i + 2) - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            value = Replacement;
        }
        out.append(code, PutUtf8(code, value));
    }
    return out;
}

// --- Writer ------------------------------------------------------------------------------------

Utf16Writer::~Utf16Writer()
{
    if (m_file)
        std::fclose(m_file);
}

bool Utf16Writer::Create(const std::string& windowsPath, const std::string& headerLine)
{
    if (m_file)
        Close();
    m_failed = false;
    m_file = OpenFile(windowsPath, "wb");
    if (!m_file) {
        m_failed = true;
        return false;
    }
    return Write(std::string("\xFF\xFE", 2) + Utf8ToUtf16LeBytes(headerLine + "\r\n"));
}

bool Utf16Writer::WriteLine(const std::string& utf8Line)
{
    if (!m_file) {
        m_failed = true;
        return false;
    }
    return Write(Utf8ToUtf16LeBytes(utf8Line + "\r\n"));
}

bool Utf16Writer::Write(const std::string& bytes)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size())
        m_failed = true;
    return !m_failed;
}

bool Utf16Writer::Close()
{
    if (m_file) {
        if (std::fclose(m_file) != 0)
            m_failed = true;
        m_file = nullptr;
    }
    const bool ok = !m_failed;
    m_failed = false;
    return ok;
}

} // namespace quenby
