#pragma once
// Registry keys in memory and their two text forms: the export form the program's store is saved
// in ("Windows Registry Editor Version 5.00", sections that name their root) and the hive files of
// a Wine prefix (system.reg, user.reg: sections relative to the hive, with escaped names), which
// are only read. Names ignore case; values and subkeys keep the order they were created in.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quenby {

// Raised by the registry when its file cannot be read, or a write or delete fails (disk, rights, or
// a test switch).
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A registry file (the store's own, or a Wine hive) that is there but cannot be read.
class RegistryReadError : public RegistryError {
public:
    RegistryReadError(const std::string& what, std::string nativePath)
        : RegistryError(what)
        , m_path(std::move(nativePath))
    {
    }
    const std::string& FilePath() const { return m_path; }

private:
    std::string m_path;
};

enum class RegistryRoot { LocalMachine = 0, CurrentUser, ClassesRoot, Users };
inline constexpr int RegistryRootCount = 4;

struct RegistryValue {
    enum class Type { String, Integer, Binary };
    std::string name; // empty: the key's default value
    Type type = Type::String;
    std::string text; // String
    uint32_t integer = 0; // Integer (REG_DWORD)
    std::vector<uint8_t> bytes; // Binary
};

struct RegistryKey {
    std::string name;
    std::vector<RegistryValue> values;
    std::vector<std::unique_ptr<RegistryKey>> subkeys;

    RegistryKey* Child(const std::string& childName) const;
    RegistryKey* ChildOrNew(const std::string& childName);
    const RegistryValue* Value(const std::string& valueName) const;
    // Returns whether anything changed. An existing value keeps its name and place.
    bool SetValue(RegistryValue value);
    bool EraseValue(const std::string& valueName);
    bool EraseChild(const std::string& childName);

private:
    std::unordered_map<std::string, size_t> m_valueIndex;
    std::unordered_map<std::string, size_t> m_subkeyIndex;
};

// The parts of a key path ("SOFTWARE\Holvane\Quenby"); empty parts are dropped.
std::vector<std::string> SplitKeyPath(const std::string& keyPath);
// The key at the path below root; nullptr when a part is missing.
const RegistryKey* FindKey(const RegistryKey& root, const std::vector<std::string>& parts);
RegistryKey* FindKey(RegistryKey& root, const std::vector<std::string>& parts);
// A control character cannot stand in a name of the export form.
bool HasControlCharacter(const std::string& text);

// Lines that do not parse are skipped: a damaged file loses those lines, never the program.
// The bytes may be UTF-8 (with or without a byte-order mark) or UTF-16LE with a mark.
void ParseRegistryExport(std::string_view raw, RegistryKey (&roots)[RegistryRootCount]);
void ParseWineHive(std::string_view raw, RegistryKey& hiveRoot);
std::string SerialiseRegistryExport(const RegistryKey (&roots)[RegistryRootCount]);

} // namespace quenby
