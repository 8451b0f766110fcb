#pragma once
// The in-memory INI file behind the program's data files: section and key names ignore case,
// sections and keys stay in file order, lookups are hashed. Text is 8-bit (UTF-8) as written.
// Loading finds the section headers only; a section's lines are parsed when one of its keys is
// first read, so even the reading calls change the object's inner state: one thread at a time.
//
// Reading follows the class library's in-memory INI file: lines end at CR, LF or CR LF; each line
// is trimmed; blank lines, ";" comments, lines before the first section and lines without "=" are
// ignored; key and value are trimmed on both sides of the first "="; a repeated section continues
// the first one and the first of repeated keys wins. Writing gives "[name]", then "key=value"
// lines and an empty line per section, every line ending in CR LF.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quenby {

class StringList;

class IniFile {
public:
    IniFile();
    explicit IniFile(std::string windowsPath); // loads the file when it exists
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;

    const std::string& FileName() const { return m_path; }
    bool Loaded() const { return m_loaded; } // the file existed and was read
    // The file exists but could not be read (no rights, locked, 4 GiB or more); the object is then
    // empty.
    bool ReadFailed() const { return m_readFailed; }

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    std::string ReadString(
        std::string_view section, std::string_view key, std::string_view def) const;
    // The stored value itself, or def when the key is missing. The view stays valid until the
    // file is cleared, given new text or destroyed; later writes and erasures leave it as it was.
    std::string_view ReadStringView(
        std::string_view section, std::string_view key, std::string_view def) const;

    // A section looked up once for several reads of its keys; the name it was found by must
    // outlive it. Once sections have been added or erased since, it looks the section up again
    // by that name, so it never reads a stale or a wrong section.
    //
    // This is the readers' way through a cache, item by item: FindSection once, then FileDate,
    // PType and the rest by the ref. Looking sections up in the order the file holds them (a
    // builder walking its sorted listing over the cache it wrote) costs a comparison of bytes,
    // not a hash; a key is found by a scan of its section's few keys, which are parsed from the
    // loaded bytes at the first read of the section.
    class SectionRef {
    private:
        friend class IniFile;
        std::string_view m_name;
        const void* m_impl = nullptr;
        uint64_t m_generation = 0;
        const void* m_section = nullptr; // null: the section did not exist
    };
    SectionRef FindSection(std::string_view section) const;
    bool ValueExists(const SectionRef& section, std::string_view key) const;
    std::string_view ReadStringView(
        const SectionRef& section, std::string_view key, std::string_view def) const;
    int ReadInteger(const SectionRef& section, std::string_view key, int def) const;
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const; // not 0
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, long long value);
    void WriteBool(std::string_view section, std::string_view key, bool value); // "1" or "0"
    void DeleteKey(std::string_view section, std::string_view key);
    void EraseSection(std::string_view section);
    // Erases, in one pass, every section that the list lacks (ignoring case) except the spare
    // one; returns how many went.
    size_t EraseSectionsNotIn(const StringList& keep, std::string_view spare);
    void Clear();
    // Whether the content differs from what was loaded or last written to the file: writing the
    // value a key holds, or erasing what is not there, changes nothing. SetText counts as a change.
    bool Changed() const;

    // A section created by a write, or erased and written again, goes to the end.
    // Names in file order (appended to the list).
    void ReadSections(StringList& names) const;
    std::vector<std::string> SectionNames() const;
    void ReadSection(std::string_view section, StringList& keys) const;
    // "key=value" lines of a section.
    void ReadSectionValues(std::string_view section, StringList& lines) const;
    int SectionCount() const;

    // Writes the whole file (atomically); false when it cannot be written.
    bool UpdateFile();
    // Replaces the content by parsed INI text (lines "[section]" and "key=value"; others are
    // kept out).
    void SetText(std::string_view text);
    std::string Text() const;

    struct Impl;

private:
    void* Resolve(const SectionRef& ref) const; // the section, or null

    std::string m_path;
    bool m_loaded = false;
    bool m_readFailed = false;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quenby
