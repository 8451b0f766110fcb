#include "core/ini_file.h"

#include "core/string_list.h"
#include "core/text.h"
#include "platform/file_system.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>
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

    struct Section {
        std::string_view name;
        std::vector<Entry> entries;
        // Open-addressing index of entry positions + 1 (0 is a free slot), only for sections
        // large enough that a scan would cost more than hashing.
        std::vector<uint32_t> slots;
        bool erased = false;

        static constexpr size_t kScanLimit = 16;

        int Find(std::string_view key) const
        {
            if (slots.empty()) {
                for (size_t i = 0; i < entries.size(); ++i)
                    if (SameText(entries[i].key, key))
                        return static_cast<int>(i);
                return -1;
            }
            const size_t mask = slots.size() - 1;
            for (size_t s = HashText(key) & mask;; s = (s + 1) & mask) {
                const uint32_t slot = slots[s];
                if (slot == 0)
                    return -1;
                if (SameText(entries[slot - 1].key, key))
                    return static_cast<int>(slot - 1);
            }
        }

        void IndexEntry(size_t i)
        {
            const size_t mask = slots.size() - 1;
            size_t s = HashText(entries[i].key) & mask;
            while (slots[s] != 0)
                s = (s + 1) & mask;
            slots[s] = static_cast<uint32_t>(i + 1);
        }

        void Reindex()
        {
            slots.clear();
            if (entries.size() <= kScanLimit)
                return;
            size_t size = 64;
            while (size < entries.size() * 2)
                size *= 2;
            slots.assign(size, 0);
            for (size_t i = 0; i < entries.size(); ++i)
                IndexEntry(i);
        }

        // The key must not be present.
        void Append(std::string_view key, std::string_view value)
        {
            entries.push_back({ key, value });
            if (entries.size() <= kScanLimit)
                return;
            if (slots.empty() || entries.size() * 2 > slots.size())
                Reindex();
            else
                IndexEntry(entries.size() - 1);
        }
    };

    std::string bytes; // the loaded file; views point into it, it is never changed
    TextArena arena;
    // File order. Erased sections stay as tombstones until enough have gathered to compact, so
    // erasing many sections one by one stays linear.
    std::vector<Section> sections;
    std::unordered_map<std::string_view, uint32_t, TextHash, TextEqual> byName;
    size_t erasedCount = 0;
    // Counts the changes that can move or remove a section, so that a SectionRef knows whether
    // the section it found is still where it was.
    uint64_t generation = 0;

    void Clear()
    {
        ++generation;
        sections.clear();
        byName.clear();
        erasedCount = 0;
        arena.Clear();
        bytes.clear();
        bytes.shrink_to_fit();
    }

    // The section found last: a reader asks for one section's keys in turn, and the bytes of
    // its name compare faster than they hash. Names are unique ignoring case, so a section whose
    // stored name equals the one asked for, byte for byte, is the one the index would give.
    mutable uint32_t lastFound = UINT32_MAX;
    mutable uint64_t lastFoundGeneration = 0;

    const Section* Find(std::string_view name) const
    {
        if (lastFound != UINT32_MAX && lastFoundGeneration == generation) {
            const Section& last = sections[lastFound];
            if (last.name.size() == name.size()
                && std::memcmp(last.name.data(), name.data(), name.size()) == 0)
                return &last;
        }
        auto it = byName.find(name);
        if (it == byName.end())
            return nullptr;
        lastFound = it->second;
        lastFoundGeneration = generation;
        return &sections[it->second];
    }
    Section* Find(std::string_view name)
    {
        return const_cast<Section*>(std::as_const(*this).Find(name));
    }

    // name must stay valid for the life of the file (the loaded bytes or the arena).
    Section& Add(std::string_view storedName)
    {
        ++generation;
        sections.push_back({});
        sections.back().name = storedName;
        byName.emplace(storedName, static_cast<uint32_t>(sections.size() - 1));
        return sections.back();
    }

    Section& FindOrAdd(std::string_view name)
    {
        if (Section* s = Find(name))
            return *s;
        return Add(arena.Store(name));
    }

    void Erase(std::string_view name)
    {
        auto it = byName.find(name);
        if (it == byName.end())
            return;
        ++generation;
        Section& s = sections[it->second];
        s.erased = true;
        s.entries = {};
        s.slots = {};
        byName.erase(it);
        ++erasedCount;
        if (erasedCount > 64 && erasedCount * 2 > sections.size())
            Compact();
    }

    void Compact()
    {
        size_t out = 0;
        for (size_t i = 0; i < sections.size(); ++i) {
            if (sections[i].erased)
                continue;
            if (out != i)
                sections[out] = std::move(sections[i]);
            byName[sections[out].name] = static_cast<uint32_t>(out);
            ++out;
        }
        sections.resize(out);
        erasedCount = 0;
    }

    // One pass over the text; lines end at CR, LF or CR LF. Keys and values are views into the
    // loaded bytes, so a large cache costs little more than reading it.
    void Parse(std::string text)
    {
        Clear();
        bytes = std::move(text);
        std::string_view all = bytes;
        // A leading UTF-8 byte-order mark (an editor's doing) would otherwise hide the first
        // section, which is usually the version section.
        if (all.size() >= 3 && all.substr(0, 3) == "\xEF\xBB\xBF")
            all.remove_prefix(3);
        const char* const begin = all.data();
        const size_t n = all.size();
        // The next CR and the next LF, each searched again only once passed, so that a file of
        // one kind of break is not searched to its end for the other at every line.
        size_t nextCr = 0, nextLf = 0;
        const auto next = [&](size_t& at, char c, size_t from) {
            if (at != n && at >= from)
                return;
            const void* hit = std::memchr(begin + from, c, n - from);
            at = hit ? static_cast<size_t>(static_cast<const char*>(hit) - begin) : n;
        };
        // Caches run to a few hundred bytes a section.
        byName.reserve(n / 256);
        nextCr = nextLf = n;
        if (n > 0) {
            next(nextCr, '\r', 0);
            next(nextLf, '\n', 0);
        }

        // The entries of the section being read gather here and go to the section in one
        // allocation when it ends.
        Section gathering;
        size_t current = SIZE_MAX;
        const auto flush = [&] {
            if (current == SIZE_MAX)
                return;
            Section& s = sections[current];
            if (s.entries.empty()) {
                s.entries.assign(gathering.entries.begin(), gathering.entries.end());
                s.Reindex();
            } else {
                for (const Entry& e : gathering.entries)
                    if (s.Find(e.key) < 0)
                        s.Append(e.key, e.value);
            }
            gathering.entries.clear();
            gathering.slots.clear();
        };

        size_t pos = 0;
        while (pos < n) {
            next(nextCr, '\r', pos);
            next(nextLf, '\n', pos);
            const size_t end = nextCr < nextLf ? nextCr : nextLf;
            const std::string_view line = TrimView(all.substr(pos, end - pos));
            pos = end + 1;
            if (end == nextCr && pos == nextLf)
                ++pos;

            if (line.empty() || line[0] == ';')
                continue;
            if (line[0] == '[' && line.back() == ']' && line.size() >= 2) {
                flush();
                const std::string_view name = TrimView(line.substr(1, line.size() - 2));
                // A repeated section continues the first one.
                const auto [it, added]
                    = byName.try_emplace(name, static_cast<uint32_t>(sections.size()));
                if (added) {
                    sections.push_back({});
                    sections.back().name = name;
                }
                current = it->second;
                continue;
            }
            if (current == SIZE_MAX)
                continue;
            const size_t eq = line.find('=');
            if (eq == std::string_view::npos)
                continue;
            const std::string_view key = TrimView(line.substr(0, eq));
            const std::string_view value = TrimView(line.substr(eq + 1));
            // The first of repeated keys is the one a lookup finds; later ones are dropped.
            if (gathering.Find(key) < 0)
                gathering.Append(key, value);
        }
        flush();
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
    if (!ReadWholeFile(m_path, bytes)) {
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
    const Impl::Section* s = m_impl->Find(section);
    return s && s->Find(key) >= 0;
}

std::string IniFile::ReadString(
    std::string_view section, std::string_view key, std::string_view def) const
{
    return std::string(ReadStringView(section, key, def));
}

namespace {

    std::string_view ValueIn(
        const IniFile::Impl::Section* s, std::string_view key, std::string_view def)
    {
        if (s) {
            const int i = s->Find(key);
            if (i >= 0)
                return s->entries[static_cast<size_t>(i)].value;
        }
        return def;
    }

    int IntegerOf(std::string_view value, int def)
    {
        // The caches hold short decimal numbers; those are read here without a copy. Anything
        // else (blanks, hexadecimal, ten digits or more) goes the general way, which decides the
        // same.
        size_t pos = !value.empty() && (value[0] == '-' || value[0] == '+') ? 1 : 0;
        const size_t digits = value.size() - pos;
        if (digits == 0 || digits > 9)
            return StrToIntDef(value, def);
        int magnitude = 0;
        for (; pos < value.size(); ++pos) {
            const char c = value[pos];
            if (c < '0' || c > '9')
                return StrToIntDef(value, def);
            magnitude = magnitude * 10 + (c - '0');
        }
        return value[0] == '-' ? -magnitude : magnitude;
    }

} // namespace

std::string_view IniFile::ReadStringView(
    std::string_view section, std::string_view key, std::string_view def) const
{
    return ValueIn(m_impl->Find(section), key, def);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const
{
    return IntegerOf(ValueIn(m_impl->Find(section), key, {}), def);
}

IniFile::SectionRef IniFile::FindSection(std::string_view section) const
{
    SectionRef ref;
    ref.m_name = section;
    ref.m_impl = m_impl.get();
    ref.m_generation = m_impl->generation;
    ref.m_section = m_impl->Find(section);
    return ref;
}

const void* IniFile::Resolve(const SectionRef& ref) const
{
    if (ref.m_impl == m_impl.get() && ref.m_generation == m_impl->generation)
        return ref.m_section;
    return m_impl->Find(ref.m_name);
}

bool IniFile::ValueExists(const SectionRef& section, std::string_view key) const
{
    const auto* s = static_cast<const Impl::Section*>(Resolve(section));
    return s && s->Find(key) >= 0;
}

std::string_view IniFile::ReadStringView(
    const SectionRef& section, std::string_view key, std::string_view def) const
{
    return ValueIn(static_cast<const Impl::Section*>(Resolve(section)), key, def);
}

int IniFile::ReadInteger(const SectionRef& section, std::string_view key, int def) const
{
    return IntegerOf(ValueIn(static_cast<const Impl::Section*>(Resolve(section)), key, {}), def);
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
    if (value.find_first_of("\r\n") != std::string_view::npos) {
        flattened.assign(value);
        for (char& c : flattened)
            if (c == '\r' || c == '\n')
                c = ' ';
        value = flattened;
    }
    Impl::Section& s = m_impl->FindOrAdd(section);
    const int i = s.Find(key);
    if (i >= 0) {
        Impl::Entry& e = s.entries[static_cast<size_t>(i)];
        if (e.value != value)
            e.value = m_impl->arena.Store(value);
        return;
    }
    s.Append(m_impl->arena.Store(key), m_impl->arena.Store(value));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, long long value)
{
    WriteString(section, key, IntToStr(value));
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
    const int i = s->Find(key);
    if (i < 0)
        return;
    s->entries.erase(s->entries.begin() + i);
    s->Reindex();
}

void IniFile::EraseSection(std::string_view section) { m_impl->Erase(section); }

void IniFile::Clear() { m_impl->Clear(); }

void IniFile::ReadSections(StringList& names) const
{
    for (const Impl::Section& s : m_impl->sections)
        if (!s.erased)
            names.Add(std::string(s.name));
}

std::vector<std::string> IniFile::SectionNames() const
{
    std::vector<std::string> names;
    names.reserve(m_impl->byName.size());
    for (const Impl::Section& s : m_impl->sections)
        if (!s.erased)
            names.emplace_back(s.name);
    return names;
}

void IniFile::ReadSection(std::string_view section, StringList& keys) const
{
    if (const Impl::Section* s = m_impl->Find(section))
        for (const Impl::Entry& e : s->entries)
            keys.Add(std::string(e.key));
}

void IniFile::ReadSectionValues(std::string_view section, StringList& lines) const
{
    if (const Impl::Section* s = m_impl->Find(section))
        for (const Impl::Entry& e : s->entries) {
            std::string line;
            line.reserve(e.key.size() + 1 + e.value.size());
            line.append(e.key).append("=").append(e.value);
            lines.Add(line);
        }
}

int IniFile::SectionCount() const { return static_cast<int>(m_impl->byName.size()); }

bool IniFile::UpdateFile()
{
    if (m_path.empty())
        return false;
    return WriteFileAtomic(m_path, Text());
}

void IniFile::SetText(std::string_view text) { m_impl->Parse(std::string(text)); }

std::string IniFile::Text() const
{
    size_t size = 0;
    for (const Impl::Section& s : m_impl->sections) {
        if (s.erased)
            continue;
        size += s.name.size() + 6;
        for (const Impl::Entry& e : s.entries)
            size += e.key.size() + e.value.size() + 3;
    }
    std::string out;
    out.reserve(size);
    // Each section is followed by an empty line, as the class library wrote them.
    for (const Impl::Section& s : m_impl->sections) {
        if (s.erased)
            continue;
        out.append("[").append(s.name).append("]\r\n");
        for (const Impl::Entry& e : s.entries)
            out.append(e.key).append("=").append(e.value).append("\r\n");
        out.append("\r\n");
    }
    return out;
}

} // namespace quenby
