#include "core/ini_file.h"

#include "core/string_list.h"
#include "core/text.h"
#include "platform/file_system.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

namespace quenby {

namespace {

    inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

    std::string_view TrimView(std::string_view s)
    {
        size_t b = 0, e = s.size();
        while (b < e && IsBlank(s[b]))
            ++b;
        while (e > b && IsBlank(s[e - 1]))
            --e;
        return s.substr(b, e - b);
    }

    // SameText, with the common answers first: names of other lengths, and names written in the
    // letters they are asked for.
    inline bool SameName(std::string_view a, std::string_view b)
    {
        return a.size() == b.size()
            && (std::memcmp(a.data(), b.data(), a.size()) == 0 || SameText(a, b));
    }

    // Texts written after loading. Chunks never move, so views into them stay valid for the
    // life of the file, like views into the loaded bytes.
    class TextArena {
    public:
        std::string_view Store(std::string_view text)
        {
            if (text.empty())
                return {};
            if (text.size() > kChunk / 4) {
                m_big.push_back(std::make_unique<char[]>(text.size()));
                std::memcpy(m_big.back().get(), text.data(), text.size());
                return { m_big.back().get(), text.size() };
            }
            if (m_chunks.empty() || m_used + text.size() > kChunk) {
                m_chunks.push_back(std::make_unique<char[]>(kChunk));
                m_used = 0;
            }
            char* at = m_chunks.back().get() + m_used;
            std::memcpy(at, text.data(), text.size());
            m_used += text.size();
            return { at, text.size() };
        }
        void Clear()
        {
            m_chunks.clear();
            m_big.clear();
            m_used = 0;
        }

    private:
        static constexpr size_t kChunk = 64 * 1024;
        std::vector<std::unique_ptr<char[]>> m_chunks;
        std::vector<std::unique_ptr<char[]>> m_big; // texts too long to share a chunk
        size_t m_used = 0;
    };

} // namespace

struct IniFile::Impl {
    struct Entry {
        std::string_view key;
        std::string_view value;
    };

    // A section's entries are a range of the one entry array; its lines are parsed from the
    // loaded bytes only when a key of it is first asked for, so that opening a large cache costs
    // little more than finding its section headers.
    struct Section {
        std::string_view name;
        uint32_t hash = 0; // of the folded name
        uint32_t first = 0; // entries[first, first + count)
        uint32_t count = 0;
        uint32_t bodyBegin = 0; // the lines still to be parsed, in bytes
        uint32_t bodyEnd = 0;
        bool parsed = true;
        bool erased = false;
        // Open-addressing index of entry positions (from first) + 1, 0 for a free slot, only for
        // sections large enough that a scan would cost more than hashing.
        std::vector<uint32_t> slots;
    };

    static constexpr size_t kScanLimit = 16;
    static constexpr uint32_t kNone = UINT32_MAX;

    std::string bytes; // the loaded file; views point into it, it is never changed
    TextArena arena;
    std::vector<Entry> entries;
    size_t deadEntries = 0; // left behind by sections that moved to the end or lost keys
    // File order. Erased sections stay as tombstones until enough have gathered to compact, so
    // erasing many sections one by one stays linear.
    std::vector<Section> sections;
    // Open-addressing index of the sections; an erased section leaves a tombstone in its slot
    // until the next rebuild. The hash beside the position spares a look at the section for most
    // collisions.
    struct Slot {
        uint32_t hash;
        uint32_t at; // position + 1, 0 for a free slot, kTombstone for an erased section's
    };
    static constexpr uint32_t kTombstone = UINT32_MAX;
    std::vector<Slot> table;
    size_t tableUsed = 0;
    size_t erasedCount = 0;
    // Counts the changes that can move or remove a section, so that a SectionRef knows whether
    // the section it found is still where it was.
    uint64_t generation = 0;
    bool changed = false; // since loading or the last write of the file

    // The section found last: a reader asks for one section's keys in turn, and readers walk
    // their items in the order the cache holds them, so the section found last and the one after
    // it answer most lookups by a comparison of bytes instead of a hash. Names are unique
    // ignoring case, so a section whose stored name equals the one asked for, byte for byte, is
    // the one the index would give.
    uint32_t lastFound = kNone;
    uint64_t lastFoundGeneration = 0;

    // A hash of the name with its ASCII letters folded to upper case, as SameText compares
    // them, taken eight bytes at a time: section names are long and hashed once each at loading.
    static uint32_t HashOf(std::string_view name)
    {
        constexpr uint64_t ones = 0x0101010101010101ULL;
        const auto fold = [](uint64_t w) {
            const uint64_t low = w & (0x7F * ones);
            const uint64_t fromA = low + (0x80 - 'a') * ones; // top bit: at least 'a'
            const uint64_t pastZ = low + (0x80 - 'z' - 1) * ones; // top bit: beyond 'z'
            const uint64_t lower = fromA & ~pastZ & ~w & (0x80 * ones);
            return w - (lower >> 2); // 0x20 off each lower-case letter
        };
        const auto mix = [](uint64_t h) {
            h *= 0x9E3779B97F4A7C15ULL;
            return h ^ (h >> 29);
        };
        uint64_t h = mix(name.size() + 1);
        const char* p = name.data();
        size_t n = name.size();
        for (; n >= 8; p += 8, n -= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            h = mix(h ^ fold(w));
        }
        if (n > 0) {
            // The last eight bytes of a long name, overlapping the ones before.
            uint64_t w = 0;
            if (name.size() >= 8)
                std::memcpy(&w, name.data() + name.size() - 8, 8);
            else
                std::memcpy(&w, p, n);
            h = mix(h ^ fold(w));
        }
        return static_cast<uint32_t>(h >> 32);
    }

    void Clear()
    {
        ++generation;
        sections.clear();
        entries.clear();
        deadEntries = 0;
        table.clear();
        tableUsed = 0;
        erasedCount = 0;
        arena.Clear();
        bytes.clear();
        bytes.shrink_to_fit();
        lastFound = kNone;
    }

    // --- sections by name ---

    // Filled to three quarters at most: the hashes in the slots make the extra probes cheap, and
    // a smaller table stays in the processor's caches.
    static bool Full(size_t used, size_t size) { return used * 4 > size * 3; }

    void Rebuild(size_t live)
    {
        size_t size = 16;
        while (Full(live + 1, size))
            size *= 2;
        table.assign(size, Slot { 0, 0 });
        tableUsed = 0;
        const size_t mask = size - 1;
        for (size_t i = 0; i < sections.size(); ++i) {
            if (sections[i].erased)
                continue;
            size_t s = sections[i].hash & mask;
            while (table[s].at != 0)
                s = (s + 1) & mask;
            table[s] = { sections[i].hash, static_cast<uint32_t>(i + 1) };
            ++tableUsed;
        }
    }

    uint32_t Lookup(std::string_view name, uint32_t hash) const
    {
        if (table.empty())
            return kNone;
        const size_t mask = table.size() - 1;
        for (size_t s = hash & mask;; s = (s + 1) & mask) {
            const Slot slot = table[s];
            if (slot.at == 0)
                return kNone;
            if (slot.hash != hash || slot.at == kTombstone)
                continue;
            if (SameName(sections[slot.at - 1].name, name))
                return slot.at - 1;
        }
    }

    // The section must not be in the index yet.
    void Index(uint32_t at)
    {
        if (Full(tableUsed + 1, table.size())) {
            Rebuild(sections.size() - erasedCount);
            return; // the rebuild indexed it
        }
        const size_t mask = table.size() - 1;
        size_t s = sections[at].hash & mask;
        while (table[s].at != 0 && table[s].at != kTombstone)
            s = (s + 1) & mask;
        if (table[s].at == 0)
            ++tableUsed;
        table[s] = { sections[at].hash, at + 1 };
    }

    // At loading, where nothing is erased yet: the section of that name, or kNone when there is
    // none, the slot then being taken for a new section at the end, which the caller adds.
    uint32_t Claim(std::string_view name, uint32_t hash)
    {
        if (Full(tableUsed + 1, table.size()))
            Rebuild(sections.size() + 1);
        const size_t mask = table.size() - 1;
        for (size_t s = hash & mask;; s = (s + 1) & mask) {
            const Slot slot = table[s];
            if (slot.at == 0) {
                table[s] = { hash, static_cast<uint32_t>(sections.size() + 1) };
                ++tableUsed;
                return kNone;
            }
            if (slot.hash == hash && SameName(sections[slot.at - 1].name, name))
                return slot.at - 1;
        }
    }

    static bool SameBytes(std::string_view a, std::string_view b)
    {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
    }

    Section* Find(std::string_view name)
    {
        if (lastFound != kNone && lastFoundGeneration == generation) {
            for (uint32_t at : { lastFound, lastFound + 1 }) {
                if (at >= sections.size())
                    break;
                Section& s = sections[at];
                if (!s.erased && SameBytes(s.name, name)) {
                    lastFound = at;
                    return &s;
                }
            }
        }
        const uint32_t at = Lookup(name, HashOf(name));
        if (at == kNone)
            return nullptr;
        lastFound = at;
        lastFoundGeneration = generation;
        return &sections[at];
    }

    // name must stay valid for the life of the file (the loaded bytes or the arena).
    Section& Add(std::string_view storedName, uint32_t hash)
    {
        ++generation;
        changed = true;
        sections.push_back({});
        Section& s = sections.back();
        s.name = storedName;
        s.hash = hash;
        s.first = static_cast<uint32_t>(entries.size());
        const uint32_t at = static_cast<uint32_t>(sections.size() - 1);
        Index(at);
        lastFound = at;
        lastFoundGeneration = generation;
        return sections.back();
    }

    Section& FindOrAdd(std::string_view name)
    {
        if (Section* s = Find(name))
            return *s;
        return Add(arena.Store(name), HashOf(name));
    }

    void Erase(std::string_view name)
    {
        Section* s = Find(name);
        if (!s)
            return;
        ++generation;
        changed = true;
        const uint32_t at = static_cast<uint32_t>(s - sections.data());
        const size_t mask = table.size() - 1;
        for (size_t slot = s->hash & mask;; slot = (slot + 1) & mask)
            if (table[slot].at == at + 1) {
                table[slot].at = kTombstone;
                break;
            }
        s->erased = true;
        deadEntries += s->count;
        s->count = 0;
        s->parsed = true;
        s->slots = {};
        ++erasedCount;
        if (erasedCount > 64 && erasedCount * 2 > sections.size())
            Compact();
    }

    void Compact()
    {
        ++generation;
        size_t out = 0;
        for (size_t i = 0; i < sections.size(); ++i) {
            if (sections[i].erased)
                continue;
            if (out != i)
                sections[out] = std::move(sections[i]);
            ++out;
        }
        sections.resize(out);
        erasedCount = 0;
        Rebuild(out);
    }

    // --- the keys of a section ---

    Entry* EntriesOf(Section& s) { return entries.data() + s.first; }

    int KeyIndex(Section& s, std::string_view key)
    {
        if (!s.parsed)
            ParseBody(s);
        const Entry* e = EntriesOf(s);
        if (s.slots.empty()) {
            for (uint32_t i = 0; i < s.count; ++i)
                if (SameName(e[i].key, key))
                    return static_cast<int>(i);
            return -1;
        }
        const size_t mask = s.slots.size() - 1;
        for (size_t at = HashText(key) & mask;; at = (at + 1) & mask) {
            const uint32_t slot = s.slots[at];
            if (slot == 0)
                return -1;
            if (SameName(e[slot - 1].key, key))
                return static_cast<int>(slot - 1);
        }
    }

    void IndexKey(Section& s, uint32_t i)
    {
        const size_t mask = s.slots.size() - 1;
        size_t at = HashText(EntriesOf(s)[i].key) & mask;
        while (s.slots[at] != 0)
            at = (at + 1) & mask;
        s.slots[at] = i + 1;
    }

    void ReindexKeys(Section& s)
    {
        s.slots.clear();
        if (s.count <= kScanLimit)
            return;
        size_t size = 64;
        while (size < s.count * 2)
            size *= 2;
        s.slots.assign(size, 0);
        for (uint32_t i = 0; i < s.count; ++i)
            IndexKey(s, i);
    }

    // Sections are written one after the other, so the one written to is usually last in the
    // entry array and grows in place; another moves to the end first.
    void AppendEntry(Section& s, std::string_view key, std::string_view value)
    {
        if (s.first + s.count != entries.size()) {
            if (deadEntries > 4096 && deadEntries > entries.size() / 2)
                CompactEntries();
            if (s.first + s.count != entries.size()) {
                const size_t from = s.first;
                s.first = static_cast<uint32_t>(entries.size());
                for (uint32_t i = 0; i < s.count; ++i)
                    entries.push_back(entries[from + i]);
                deadEntries += s.count;
            }
        }
        entries.push_back({ key, value });
        ++s.count;
        if (s.count <= kScanLimit)
            return;
        if (s.slots.empty() || s.count * 2 > s.slots.size())
            ReindexKeys(s);
        else
            IndexKey(s, s.count - 1);
    }

    void CompactEntries()
    {
        std::vector<Entry> kept;
        kept.reserve(entries.size() - deadEntries);
        for (Section& s : sections) {
            const uint32_t first = static_cast<uint32_t>(kept.size());
            kept.insert(kept.end(), entries.begin() + s.first, entries.begin() + s.first + s.count);
            s.first = first;
        }
        entries = std::move(kept);
        deadEntries = 0;
    }

    void RemoveEntry(Section& s, uint32_t i)
    {
        Entry* e = EntriesOf(s);
        std::copy(e + i + 1, e + s.count, e + i);
        --s.count;
        ++deadEntries;
        ReindexKeys(s);
    }

    // --- reading the text ---

    // The line from pos, trimmed, and the position after its break; lines end at CR, LF or
    // CR LF.
    // The first CR or LF at pos or after, or n.
    static size_t LineEnd(const char* b, size_t pos, size_t n)
    {
        // Eight bytes at a time while none of them is below 14, as CR and LF are.
        constexpr uint64_t ones = 0x0101010101010101ULL;
        for (; pos + 8 <= n; pos += 8) {
            uint64_t w;
            std::memcpy(&w, b + pos, 8);
            if ((w - 14 * ones) & ~w & (0x80 * ones))
                break;
        }
        while (pos < n && b[pos] != '\r' && b[pos] != '\n')
            ++pos;
        return pos;
    }

    static std::string_view NextLine(std::string_view all, size_t& pos)
    {
        const char* const b = all.data();
        const size_t n = all.size();
        const size_t end = LineEnd(b, pos, n);
        const std::string_view line = TrimView(all.substr(pos, end - pos));
        pos = end + 1;
        if (end + 1 < n && b[end] == '\r' && b[end + 1] == '\n')
            ++pos;
        return line;
    }

    // Calls take(key, value) for each "key=value" line of the bytes [begin, end), which hold
    // no section header.
    template <typename Take> void ForEachLine(uint32_t begin, uint32_t end, Take take) const
    {
        const std::string_view body = std::string_view(bytes).substr(0, end);
        size_t pos = begin;
        while (pos < end) {
            const std::string_view line = NextLine(body, pos);
            if (line.empty() || line[0] == ';')
                continue;
            const size_t eq = line.find('=');
            if (eq == std::string_view::npos)
                continue;
            take(TrimView(line.substr(0, eq)), TrimView(line.substr(eq + 1)));
        }
    }

    // The first of repeated keys is the one a lookup finds; later ones are dropped.
    void ParseInto(Section& s, uint32_t begin, uint32_t end)
    {
        ForEachLine(begin, end, [&](std::string_view key, std::string_view value) {
            if (KeyIndex(s, key) < 0)
                AppendEntry(s, key, value);
        });
    }

    void ParseBody(Section& s)
    {
        // Room for the entries of the whole file at once (a cache line takes some twenty-five
        // bytes), so that the array does not grow step by step as the readers go.
        if (entries.capacity() == 0)
            entries.reserve(bytes.size() / 24);
        s.parsed = true;
        s.first = static_cast<uint32_t>(entries.size());
        s.count = 0;
        ParseInto(s, s.bodyBegin, s.bodyEnd);
    }

    // Whether the unparsed lines of the section are already those that writing it gives: each
    // "key=value" with nothing to trim and a key of its own, ended by CR LF, then one empty
    // line. A file this program wrote is all such sections, and is written again by copying them.
    bool WrittenAsItStands(const Section& s) const
    {
        constexpr size_t kKeys = 32; // a longer section is written the general way
        std::string_view keys[kKeys];
        size_t count = 0;
        const char* const b = bytes.data();
        size_t pos = s.bodyBegin;
        const size_t end = s.bodyEnd;
        for (;;) {
            const size_t lineEnd = LineEnd(b, pos, end);
            if (lineEnd + 1 >= end || b[lineEnd] != '\r' || b[lineEnd + 1] != '\n')
                return false;
            if (lineEnd == pos) // the empty line closes the section
                return lineEnd + 2 == end;
            const std::string_view line(b + pos, lineEnd - pos);
            const size_t eq = line.find('=');
            if (eq == std::string_view::npos || count == kKeys || line[0] == ';' || IsBlank(line[0])
                || IsBlank(line.back()) || (eq > 0 && IsBlank(line[eq - 1]))
                || (eq + 1 < line.size() && IsBlank(line[eq + 1])))
                return false;
            const std::string_view key = line.substr(0, eq);
            for (size_t i = 0; i < count; ++i)
                if (SameName(keys[i], key))
                    return false;
            keys[count++] = key;
            pos = lineEnd + 2;
        }
    }

    // Finds the section headers: a line that, trimmed, begins with "[" and ends with "]". Their
    // lines stay unparsed, except those of a repeated section, which continues the first one.
    void Parse(std::string text)
    {
        Clear();
        changed = false;
        // Views and positions are kept in 32 bits (a file that long is refused at loading).
        if (text.size() >= UINT32_MAX)
            text.resize(UINT32_MAX - 1);
        bytes = std::move(text);
        const std::string_view all = bytes;
        const char* const b = all.data();
        const size_t n = all.size();
        // A leading UTF-8 byte-order mark (an editor's doing) would otherwise hide the first
        // section, which is usually the version section.
        const size_t start = all.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
        // Caches run to about a hundred bytes a section.
        sections.reserve(n / 128 + 1);
        Rebuild(n / 100);

        uint32_t open = kNone; // the section whose lines follow
        bool openRepeats = false;
        uint32_t openBegin = 0;
        const auto close = [&](size_t end) {
            if (open == kNone)
                return;
            Section& s = sections[open];
            if (openRepeats) {
                if (!s.parsed)
                    ParseBody(s);
                ParseInto(s, openBegin, static_cast<uint32_t>(end));
            } else {
                s.bodyBegin = openBegin;
                s.bodyEnd = static_cast<uint32_t>(end);
                s.parsed = false;
            }
        };

        size_t from = start;
        while (from < n) {
            const void* hit = std::memchr(b + from, '[', n - from);
            if (!hit)
                break;
            const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - b);
            from = at + 1;
            size_t lineStart = at;
            while (lineStart > start && b[lineStart - 1] != '\r' && b[lineStart - 1] != '\n'
                && IsBlank(b[lineStart - 1]))
                --lineStart;
            if (lineStart > start && b[lineStart - 1] != '\r' && b[lineStart - 1] != '\n')
                continue; // not the first character of its line
            size_t next = at;
            const std::string_view line = NextLine(all, next);
            if (line.size() < 2 || line.back() != ']')
                continue;
            close(lineStart);
            const std::string_view name = TrimView(line.substr(1, line.size() - 2));
            const uint32_t hash = HashOf(name);
            uint32_t found = Claim(name, hash);
            openRepeats = found != kNone;
            if (!openRepeats) {
                sections.push_back({});
                sections.back().name = name;
                sections.back().hash = hash;
                found = static_cast<uint32_t>(sections.size() - 1);
            }
            open = found;
            openBegin = static_cast<uint32_t>(next < n ? next : n);
            from = openBegin;
        }
        close(n);
        ++generation;
    }
};

IniFile::IniFile()
    : m_impl(std::make_unique<Impl>())
{
}

IniFile::IniFile(std::string windowsPath)
    : m_path(std::move(windowsPath))
    , m_impl(std::make_unique<Impl>())
{
    if (m_path.empty() || !FileExists(m_path))
        return;
    std::string bytes;
    // Positions in the file are kept in 32 bits; a file past them (never one this program
    // wrote) is treated as one that cannot be read, so that it is never written back cut short.
    if (!ReadWholeFile(m_path, bytes) || bytes.size() >= UINT32_MAX) {
        m_readFailed = true;
        return;
    }
    m_impl->Parse(std::move(bytes));
    m_loaded = true;
}

IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

bool IniFile::SectionExists(std::string_view section) const
{
    return m_impl->Find(section) != nullptr;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const
{
    Impl::Section* s = m_impl->Find(section);
    return s && m_impl->KeyIndex(*s, key) >= 0;
}

std::string IniFile::ReadString(
    std::string_view section, std::string_view key, std::string_view def) const
{
    return std::string(ReadStringView(section, key, def));
}

namespace {

    std::string_view ValueIn(
        IniFile::Impl& impl, IniFile::Impl::Section* s, std::string_view key, std::string_view def)
    {
        if (s) {
            const int i = impl.KeyIndex(*s, key);
            if (i >= 0)
                return impl.EntriesOf(*s)[i].value;
        }
        return def;
    }

    int IntegerOf(std::string_view value, int def)
    {
        // The caches hold decimal numbers of up to ten digits (dates); those are read here
        // without a copy. Anything else (blanks, hexadecimal, more digits, beyond the range) goes
        // the general way, which decides the same.
        size_t pos = !value.empty() && (value[0] == '-' || value[0] == '+') ? 1 : 0;
        const size_t digits = value.size() - pos;
        if (digits == 0 || digits > 10)
            return StrToIntDef(value, def);
        long long magnitude = 0;
        for (; pos < value.size(); ++pos) {
            const char c = value[pos];
            if (c < '0' || c > '9')
                return StrToIntDef(value, def);
            magnitude = magnitude * 10 + (c - '0');
        }
        const long long signedValue = value[0] == '-' ? -magnitude : magnitude;
        if (signedValue < INT_MIN || signedValue > INT_MAX)
            return StrToIntDef(value, def);
        return static_cast<int>(signedValue);
    }

} // namespace

std::string_view IniFile::ReadStringView(
    std::string_view section, std::string_view key, std::string_view def) const
{
    return ValueIn(*m_impl, m_impl->Find(section), key, def);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const
{
    return IntegerOf(ValueIn(*m_impl, m_impl->Find(section), key, {}), def);
}

IniFile::SectionRef IniFile::FindSection(std::string_view section) const
{
    SectionRef ref;
    ref.m_name = section;
    ref.m_impl = m_impl.get();
    ref.m_section = m_impl->Find(section);
    ref.m_generation = m_impl->generation;
    return ref;
}

void* IniFile::Resolve(const SectionRef& ref) const
{
    if (ref.m_impl == m_impl.get() && ref.m_generation == m_impl->generation)
        return const_cast<void*>(ref.m_section);
    return m_impl->Find(ref.m_name);
}

bool IniFile::ValueExists(const SectionRef& section, std::string_view key) const
{
    auto* s = static_cast<Impl::Section*>(Resolve(section));
    return s && m_impl->KeyIndex(*s, key) >= 0;
}

std::string_view IniFile::ReadStringView(
    const SectionRef& section, std::string_view key, std::string_view def) const
{
    return ValueIn(*m_impl, static_cast<Impl::Section*>(Resolve(section)), key, def);
}

int IniFile::ReadInteger(const SectionRef& section, std::string_view key, int def) const
{
    return IntegerOf(ValueIn(*m_impl, static_cast<Impl::Section*>(Resolve(section)), key, {}), def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    // A line break inside a value would end its line in the file and could start a section of
    // its own there; it is written as a blank.
    std::string flattened;
    if (std::any_of(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; })) {
        flattened.assign(value);
        for (char& c : flattened)
            if (c == '\r' || c == '\n')
                c = ' ';
        value = flattened;
    }
    Impl& impl = *m_impl;
    Impl::Section& s = impl.FindOrAdd(section);
    const int i = impl.KeyIndex(s, key);
    if (i >= 0) {
        Impl::Entry& e = impl.EntriesOf(s)[i];
        // Writing the value a key holds leaves the file as it was.
        if (e.value != value) {
            e.value = impl.arena.Store(value);
            impl.changed = true;
        }
        return;
    }
    impl.AppendEntry(s, impl.arena.Store(key), impl.arena.Store(value));
    impl.changed = true;
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, long long value)
{
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    WriteString(section, key, std::string_view(digits, static_cast<size_t>(end - digits)));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void IniFile::DeleteKey(std::string_view section, std::string_view key)
{
    Impl::Section* s = m_impl->Find(section);
    if (!s)
        return;
    const int i = m_impl->KeyIndex(*s, key);
    if (i < 0)
        return;
    m_impl->RemoveEntry(*s, static_cast<uint32_t>(i));
    m_impl->changed = true;
}

void IniFile::EraseSection(std::string_view section) { m_impl->Erase(section); }

void IniFile::Clear()
{
    if (!m_impl->sections.empty())
        m_impl->changed = true;
    m_impl->Clear();
}

bool IniFile::Changed() const { return m_impl->changed; }

void IniFile::ReadSections(StringList& names) const
{
    for (const Impl::Section& s : m_impl->sections)
        if (!s.erased)
            names.Add(std::string(s.name));
}

std::vector<std::string> IniFile::SectionNames() const
{
    std::vector<std::string> names;
    names.reserve(m_impl->sections.size() - m_impl->erasedCount);
    for (const Impl::Section& s : m_impl->sections)
        if (!s.erased)
            names.emplace_back(s.name);
    return names;
}

void IniFile::ReadSection(std::string_view section, StringList& keys) const
{
    Impl& impl = *m_impl;
    if (Impl::Section* s = impl.Find(section)) {
        if (!s->parsed)
            impl.ParseBody(*s);
        for (uint32_t i = 0; i < s->count; ++i)
            keys.Add(std::string(impl.EntriesOf(*s)[i].key));
    }
}

void IniFile::ReadSectionValues(std::string_view section, StringList& lines) const
{
    Impl& impl = *m_impl;
    if (Impl::Section* s = impl.Find(section)) {
        if (!s->parsed)
            impl.ParseBody(*s);
        for (uint32_t i = 0; i < s->count; ++i) {
            const Impl::Entry& e = impl.EntriesOf(*s)[i];
            std::string line;
            line.reserve(e.key.size() + 1 + e.value.size());
            line.append(e.key).append("=").append(e.value);
            lines.Add(line);
        }
    }
}

size_t IniFile::EraseSectionsNotIn(const StringList& keep, std::string_view spare)
{
    Impl& impl = *m_impl;
    std::vector<bool> kept(impl.sections.size(), false);
    for (const std::string& name : keep)
        if (const Impl::Section* s = impl.Find(name))
            kept[static_cast<size_t>(s - impl.sections.data())] = true;
    if (const Impl::Section* s = impl.Find(spare))
        kept[static_cast<size_t>(s - impl.sections.data())] = true;
    size_t erased = 0;
    for (size_t i = 0; i < impl.sections.size(); ++i) {
        Impl::Section& s = impl.sections[i];
        if (kept[i] || s.erased)
            continue;
        s.erased = true;
        impl.deadEntries += s.count;
        s.count = 0;
        s.parsed = true;
        s.slots = {};
        ++impl.erasedCount;
        ++erased;
    }
    if (erased > 0) {
        impl.changed = true;
        impl.Compact();
    }
    return erased;
}

int IniFile::SectionCount() const
{
    return static_cast<int>(m_impl->sections.size() - m_impl->erasedCount);
}

bool IniFile::UpdateFile()
{
    if (m_path.empty())
        return false;
    if (!WriteFileAtomic(m_path, Text()))
        return false;
    m_impl->changed = false;
    return true;
}

void IniFile::SetText(std::string_view text)
{
    m_impl->Parse(std::string(text));
    m_impl->changed = true;
}

std::string IniFile::Text() const
{
    Impl& impl = *m_impl;
    // Sections not read yet take about the bytes they hold.
    size_t size = 0;
    for (const Impl::Section& s : impl.sections) {
        if (s.erased)
            continue;
        size += s.name.size() + 6;
        if (!s.parsed)
            size += s.bodyEnd - s.bodyBegin + 2;
        for (uint32_t i = 0; i < s.count; ++i) {
            const Impl::Entry& e = impl.entries[s.first + i];
            size += e.key.size() + e.value.size() + 3;
        }
    }
    std::string out;
    out.reserve(size);
    // Each section is followed by an empty line, as the class library wrote them.
    for (Impl::Section& s : impl.sections) {
        if (s.erased)
            continue;
        out.append("[").append(s.name).append("]\r\n");
        if (!s.parsed && impl.WrittenAsItStands(s)) {
            out.append(impl.bytes, s.bodyBegin, s.bodyEnd - s.bodyBegin);
            continue;
        }
        if (!s.parsed)
            impl.ParseBody(s);
        for (uint32_t i = 0; i < s.count; ++i) {
            const Impl::Entry& e = impl.entries[s.first + i];
            out.append(e.key).append("=").append(e.value).append("\r\n");
        }
        out.append("\r\n");
    }
    return out;
}

} // namespace quenby
