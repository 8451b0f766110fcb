#pragma once
// The in-memory INI file behind the program's data files: section and key names ignore case,
// sections and keys stay in file order, lookups are hashed. Text is 8-bit (UTF-8) as written.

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

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, long long value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void DeleteKey(std::string_view section, std::string_view key);
    void EraseSection(std::string_view section);
    void Clear();

    // Names in file order (appended to the list).
    void ReadSections(StringList& names) const;
    std::vector<std::string> SectionNames() const;
    void ReadSection(std::string_view section, StringList& keys) const;
    // "key=value" lines of a section.
    void ReadSectionValues(std::string_view section, StringList& lines) const;
    int SectionCount() const;

    // Writes the whole file (atomically); false when it cannot be written.
    bool UpdateFile();
    // Parses INI text (lines "[section]" and "key=value"; others are kept out).
    void SetText(std::string_view text);
    std::string Text() const;

    struct Impl;

private:
    std::string m_path;
    bool m_loaded = false;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quenby
