#include "core/msts_text.h"

#include "core/status.h"
#include "core/text.h"

#include <charconv>

namespace quenby {

namespace {

    inline bool IsBlankCode(char c) { return static_cast<unsigned char>(c) <= 32; }

    void TrimInPlace(std::string& text)
    {
        size_t end = text.size();
        while (end > 0 && IsBlankCode(text[end - 1]))
            --end;
        text.resize(end);
        size_t start = 0;
        while (start < end && IsBlankCode(text[start]))
            ++start;
        if (start > 0)
            text.erase(0, start);
    }

} // namespace

size_t MstsTextReader::PathChars(std::string_view utf8Path)
{
    // The platform's limit counts what a user sees in the path.
    size_t count = 0;
    for (char c : utf8Path)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

void JoinQuotedTokensInPlace(std::string& text, std::string_view next)
{
    size_t keep = text.size();
    if (keep >= 2 && text[keep - 1] == '+') {
        // The simulator's own files write the plus sign after a blank as often as straight
        // after the quote ("text" +); both continue the string.
        size_t quote = keep - 1;
        while (quote > 0 && (text[quote - 1] == ' ' || text[quote - 1] == '\t'))
            --quote;
        if (quote > 0 && text[quote - 1] == '"')
            keep = quote;
    }
    if (keep >= 1 && text[keep - 1] == '"') {
        // Published routes also put the plus sign first on the next line (+ "more").
        size_t quote = 0;
        if (!next.empty() && next.front() == '+') {
            quote = 1;
            while (quote < next.size() && (next[quote] == ' ' || next[quote] == '\t'))
                ++quote;
        }
        if (quote < next.size() && next[quote] == '"') {
            text.resize(keep - 1);
            text.append(next.substr(quote + 1));
            return;
        }
    }
    text.append(next);
}

namespace {

    // A part of a time: one or more decimal digits, nothing else.
    bool ReadTimePart(std::string_view part, int limit, int& value)
    {
        if (part.empty() || part.size() > 9)
            return false;
        value = 0;
        for (char c : part) {
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        return value <= limit;
    }

    // A decimal number with "." as the decimal point whatever the locale, blanks around it, a sign
    // and an exponent allowed. No "inf", "nan" or hexadecimal form.
    bool ReadDecimal(std::string_view text, long double& value)
    {
        while (!text.empty() && IsBlankCode(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && IsBlankCode(text.back()))
            text.remove_suffix(1);
        if (text.empty())
            return false;
        bool negative = false;
        if (text.front() == '-' || text.front() == '+') {
            negative = text.front() == '-';
            text.remove_prefix(1);
        }
        if (text.empty() || !(text.front() == '.' || (text.front() >= '0' && text.front() <= '9')))
            return false;
        long double parsed = 0;
        const auto [end, error] = std::from_chars(
            text.data(), text.data() + text.size(), parsed, std::chars_format::general);
        if (error != std::errc() || end != text.data() + text.size())
            return false;
        value = negative ? -parsed : parsed;
        return true;
    }

    long double ParseLengthTerm(std::string_view text)
    {
        // Blanks around a term ("1ft + 6in") would otherwise hide its unit.
        while (!text.empty() && IsBlankCode(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && IsBlankCode(text.back()))
            text.remove_suffix(1);
        struct Unit {
            std::string_view name;
            long double factor;
        };
        static constexpr Unit Units[] = {
            { "cm", 0.01L },
            { "m", 1.0L },
            { "ft", 0.3048L },
            { "in", 0.0254L },
        };
        long double factor = 1.0L;
        for (const Unit& unit : Units) {
            if (EndsWithText(text, unit.name)) {
                text.remove_suffix(unit.name.size());
                factor = unit.factor;
                break;
            }
        }
        long double number = 0;
        if (!ReadDecimal(text, number))
            return 0;
        return number * factor;
    }

} // namespace

// --- Reading pattern ---------------------------------------------------------------------------

bool MstsTextReader::Open(const std::string& root, const std::string& relativePath)
{
    ProcessMessagesIfBusy();
    return OpenPath(root + "\\" + relativePath);
}

bool MstsTextReader::OpenPath(const std::string& windowsPath)
{
    m_reader.Close();
    m_atEnd = false;
    m_linesRead = 0;
    // The simulator's platform cannot open a longer path at all, so neither do we: the file
    // counts as not opening, as it would there.
    if (PathChars(windowsPath) > MaxPathChars || !m_reader.Open(windowsPath)) {
        m_atEnd = true;
        return false;
    }
    return true;
}

void MstsTextReader::OpenMemory(std::string bytes)
{
    m_atEnd = false;
    m_linesRead = 0;
    m_reader.OpenMemory(std::move(bytes));
}

void MstsTextReader::OpenView(std::string_view bytes)
{
    m_reader.OpenView(bytes);
    m_linesRead = 0;
    m_atEnd = false;
}

bool MstsTextReader::NextLineStartingWith(std::string& line, const bool (&firstLetters)[128])
{
    size_t skipped = 0;
    const bool read = !m_atEnd && m_reader.ReadLineStartingWith(line, firstLetters, skipped);
    m_linesRead += skipped;
    if (!read) {
        m_atEnd = true;
        line.clear();
        return false;
    }
    ++m_linesRead;
    TrimInPlace(line);
    return true;
}

bool MstsTextReader::NextLine(std::string& line)
{
    if (m_atEnd || !m_reader.ReadLine(line)) {
        m_atEnd = true;
        line.clear();
        return false;
    }
    ++m_linesRead;
    TrimInPlace(line);
    return true;
}

std::string MstsTextReader::BracketedValue(std::string rest)
{
    std::string text = std::move(rest);
    while (text.empty() || text.back() != ')') {
        if (!NextLine(m_scratch)) {
            text += ')';
            break;
        }
        JoinQuotedTokensInPlace(text, m_scratch);
    }
    if (text.size() < 2)
        return {};
    return Trim(std::string_view(text).substr(1, text.size() - 2));
}

bool MatchKeyword(std::string_view line, std::string_view keyword, std::string& rest)
{
    if (!StartsWithText(line, keyword))
        return false;
    rest = Trim(line.substr(keyword.size()));
    return true;
}

std::string LeadingTokenValue(std::string_view rest, bool keepLeadingBlanks)
{
    const std::string text = Trim(SubText(rest, 1));
    if (!text.empty() && text.front() == '"') {
        for (size_t i = 1; i + 1 < text.size(); ++i) {
            if (text[i] == '"' && text[i + 1] == ' ') {
                const std::string value = StripQuotes(std::string_view(text).substr(0, i + 1));
                return keepLeadingBlanks ? value : TrimLeft(value);
            }
        }
        return TrimLeft(StripQuotes(text));
    }
    return text.substr(0, text.find(' '));
}

// --- Token helpers -----------------------------------------------------------------------------

std::string StripQuotes(std::string_view text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return std::string(text.substr(1, text.size() - 2));
    return std::string(text);
}

std::string JoinQuotedTokens(std::string_view first, std::string_view second)
{
    std::string text(first);
    JoinQuotedTokensInPlace(text, second);
    return text;
}

std::string CollapseDoubleBackslashes(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path)
        if (c != '\\' || out.empty() || out.back() != '\\')
            out += c;
    return out;
}

std::string ToBackslashes(std::string_view path)
{
    std::string out(path);
    for (char& c : out)
        if (c == '/')
            c = '\\';
    return out;
}

std::string ResolveRelativePath(std::string_view reference, std::string_view baseFolder)
{
    // A drive root keeps its backslash, and climbing above it stays there.
    auto isDrive = [](const std::string& text) { return text.size() == 2 && text[1] == ':'; };
    std::string base(baseFolder);
    if (!base.empty() && base.back() == '\\')
        base.pop_back();
    if (isDrive(base))
        base += '\\';
    while (reference.substr(0, 3) == "..\\") {
        reference.remove_prefix(3);
        const size_t cut = base.rfind('\\');
        if (cut == std::string::npos) {
            base.clear();
        } else {
            base.resize(cut);
            if (isDrive(base))
                base += '\\';
        }
    }
    if (base.empty() || base.back() != '\\')
        base += '\\';
    base.append(reference);
    return base;
}

double ParseTimeText(std::string_view text)
{
    while (!text.empty() && IsBlankCode(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlankCode(text.back()))
        text.remove_suffix(1);
    int parts[3] = { 0, 0, 0 };
    const int limits[3] = { 23, 59, 59 };
    size_t count = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string_view::npos)
            end = text.size();
        if (count == 3 || !ReadTimePart(text.substr(pos, end - pos), limits[count], parts[count]))
            return 0;
        ++count;
        // A run of blanks separates like a single one.
        pos = end;
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
    }
    if (count == 0)
        return 0;
    return (parts[0] * 3600.0 + parts[1] * 60.0 + parts[2]) / 86400.0;
}

long double ParseLength(std::string_view text)
{
    // Terms add up from the right, each with its own unit; the rest after the first "+" is read
    // only as far as 999 characters.
    const size_t plus = text.find('+');
    if (plus == std::string_view::npos)
        return ParseLengthTerm(text);
    return ParseLengthTerm(text.substr(0, plus)) + ParseLength(text.substr(plus + 1, 999));
}

} // namespace quenby
