/*
 * Remembers between runs which stock ids each consist lacks, in a tab-separated text file in the
 * data folder. Load takes in the file only if all of it passes its checks, and otherwise starts
 * empty. Find answers for a section when both its age and its hash from Values still match; after
 * a miss the caller can store a new result with Record. Both mark the entry as kept, and Save
 * writes only kept entries, so those no longer asked for drop out.
 */
#include "content/consist_missing_stock.h"

#include "core/collection.h"
#include "platform/file_system.h"

#include <charconv>
#include <cstdio>

namespace quenby {

namespace {

    // Line one, then one line per consist: section, age, values, and the missing stock ids, all
    // separated by tabs; last a line with the count of entries and a check over all before it.
    const std::string HEADER = "QUENBY CONSIST MISSING STOCK 1";
    const std::string END = "END";

    // FNV-1a in 64 bits, relying on unsigned wraparound. Its results are stored in the file, so a
    // change here makes existing files fail their check.
    uint64_t Fnv(std::string_view bytes, uint64_t hash = 14695981039346656037ull)
    {
        for (const char c : bytes) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
        return hash;
    }

    std::string Hex(uint64_t value)
    {
        // Sixteen digits and the terminator. The zero padding matters because ParseHex accepts no
        // other length: 255 is written as 00000000000000ff.
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
        return text;
    }

    bool ParseHex(std::string_view text, uint64_t& value)
    {
        if (text.size() != 16)
            return false;
        // from_chars would stop quietly at a bad character and also accept capitals. With every
        // digit checked first, its error code is enough, and sixteen digits cannot overflow.
        for (const char c : text)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                return false;
        return std::from_chars(text.data(), text.data() + text.size(), value, 16).ec == std::errc();
    }

    template <typename Number> bool ParseNumber(std::string_view text, Number& value)
    {
        // The end test rejects trailing characters, so 12x is no number; a value too large for the
        // type fails through the error code.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return !text.empty() && error == std::errc() && end == text.data() + text.size();
    }

    // A field of a line: not empty, and none of the separators of the file.
    bool Storable(std::string_view text)
    {
        return !text.empty() && text.find_first_of("\t\r\n") == std::string_view::npos;
    }

    // Gives at least one field, even for an empty line, and keeps empty fields. The results are
    // views into line and must not outlive its text.
    std::vector<std::string_view> Fields(std::string_view line)
    {
        std::vector<std::string_view> fields;
        for (size_t start = 0;;) {
            const size_t tab = line.find('\t', start);
            // At the last field tab is npos, and substr shortens the oversized length to the end
            // of the line.
            fields.push_back(line.substr(start, tab - start));
            if (tab == std::string_view::npos)
                return fields;
            start = tab + 1;
        }
    }

    std::string FilePath(const Collection& roots)
    {
        return DataFolderPath(roots) + "\\" + CONSIST_MISSING_STOCK_FILE;
    }

} // namespace

std::unique_ptr<ConsistMissingStock> ConsistMissingStock::Load(const Collection& roots)
{
    auto known = std::make_unique<ConsistMissingStock>();
    std::string bytes;
    // Parse may have added entries before it met the damage, so they are thrown away.
    if (ReadWholeFile(FilePath(roots), bytes) && !known->Parse(bytes))
        known->m_entries.clear();
    return known;
}

bool ConsistMissingStock::Parse(const std::string& bytes)
{
    // Kept even when parsing fails: Save then sees that its text differs and replaces the damaged
    // file.
    m_loaded = bytes;
    const std::string_view text(bytes);
    if (text.substr(0, HEADER.size() + 1) != HEADER + "\n")
        return false;
    for (size_t at = HEADER.size() + 1; at < text.size();) {
        const size_t newline = text.find('\n', at);
        if (newline == std::string_view::npos)
            return false; // cut short
        const std::vector<std::string_view> fields = Fields(text.substr(at, newline - at));
        // The last line must match the number of entries read, carry the hash of everything before
        // it and end the file, so lost, altered or appended text is refused.
        if (fields[0] == END) {
            size_t count = 0;
            uint64_t check = 0;
            return fields.size() == 3 && ParseNumber(fields[1], count) && count == m_entries.size()
                && ParseHex(fields[2], check) && check == Fnv(text.substr(0, at))
                && newline + 1 == text.size();
        }
        Entry entry;
        // Four fields at least, because an entry without a missing id is not stored.
        if (fields.size() < 4 || !Storable(fields[0]) || !ParseNumber(fields[1], entry.age)
            || !ParseHex(fields[2], entry.values))
            return false;
        for (size_t i = 3; i < fields.size(); ++i) {
            if (!Storable(fields[i]))
                return false;
            entry.missing.emplace_back(fields[i]);
        }
        // A section named twice makes the whole file invalid.
        if (!m_entries.emplace(std::string(fields[0]), std::move(entry)).second)
            return false;
        at = newline + 1;
    }
    return false;
}

std::string ConsistMissingStock::Text() const
{
    std::string text = HEADER + "\n";
    size_t count = 0;
    for (const auto& [section, entry] : m_entries) {
        if (!entry.kept)
            continue;
        text += section + "\t" + std::to_string(entry.age) + "\t" + Hex(entry.values);
        for (const std::string& id : entry.missing)
            text += "\t" + id;
        text += "\n";
        ++count;
    }
    // The hash covers the text up to but not including this last line, the same range Parse
    // checks.
    return text + END + "\t" + std::to_string(count) + "\t" + Hex(Fnv(text)) + "\n";
}

bool ConsistMissingStock::Save(const Collection& roots) const
{
    const std::string text = Text();
    // No file is made for a collection whose consists name no missing stock.
    if (text == m_loaded || (m_loaded.empty() && m_entries.empty()))
        return true;
    return WriteFileAtomic(FilePath(roots), text, roots.StoreFolder);
}

uint64_t ConsistMissingStock::Values(
    int32_t pType, std::string_view name, std::string_view engineName)
{
    // Each text with its length before it, so that no two sets of values run together alike.
    std::string parts = std::to_string(pType);
    // For type 1, ab and c give the fields 1, 2, ab, 1, c, while a and bc give 1, 1, a, 2, bc.
    for (const std::string_view text : { name, engineName })
        parts.append("\t").append(std::to_string(text.size())).append("\t").append(text);
    return Fnv(parts);
}

// Null means no usable answer, not that nothing is missing: Record stores no entry for an empty
// list. The returned list belongs to the entry, so it must not be used after Forget, and Record
// overwrites it.
const std::vector<std::string>* ConsistMissingStock::Find(
    std::string_view section, int32_t age, uint64_t values)
{
    const auto it = m_entries.find(section);
    if (it == m_entries.end() || it->second.age != age || it->second.values != values)
        return nullptr;
    it->second.kept = true;
    return &it->second.missing;
}

void ConsistMissingStock::Record(const std::string& section, int32_t age, uint64_t values,
    const std::vector<std::string>& missing)
{
    bool storable = Storable(section) && !missing.empty();
    for (const std::string& id : missing)
        storable = storable && Storable(id);
    // The old entry has to go too, or Find could still return a result that this one replaces.
    if (!storable) {
        Forget(section);
        return;
    }
    Entry& entry = m_entries[section];
    entry.age = age;
    entry.values = values;
    entry.missing = missing;
    entry.kept = true;
}

void ConsistMissingStock::Forget(const std::string& section) { m_entries.erase(section); }

} // namespace quenby
