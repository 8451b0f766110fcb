#pragma once
// A file-backed registry: keys and values as a Windows program names them, saved in the text
// form of a registry export. Other programs' keys can be looked up, read-only, in a Wine
// prefix's system.reg and user.reg. Several processes may use one file: every change is a
// read-modify-write under a lock between them, so none drops what another saved.
// A file that is there but cannot be read is an error (RegistryError) for every call that needs
// it, reads included, and is never written over.

#include "platform/registry_text.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quenby {

class RegistryStore {
public:
    // The store behind the program: QUENBY_REGISTRY, else $XDG_CONFIG_HOME/Holvane/Quenby.reg,
    // else ~/.config/Holvane/Quenby.reg. Created on first use; the default location's folders
    // are made with the first save.
    static RegistryStore& Instance();
    // Points Instance() at another file (tests); the previous store is dropped. The empty path
    // goes back to the default location.
    static void UseFile(const std::string& nativePath);

    // A store in a file of the caller's choice, whose folder must exist when a change is saved.
    explicit RegistryStore(std::string nativePath);

    const std::string& FilePath() const { return m_path; }

    // Key paths are relative to the root, without a leading backslash; names ignore case.
    bool KeyExists(RegistryRoot root, const std::string& keyPath);
    // Creates the key and any missing parents. Throws RegistryError when it cannot be saved.
    void CreateKey(RegistryRoot root, const std::string& keyPath);
    std::optional<RegistryValue> ReadValue(
        RegistryRoot root, const std::string& keyPath, const std::string& name);
    // Value names in creation order; subkey names in creation order. Empty when the key is missing.
    std::vector<std::string> ValueNames(RegistryRoot root, const std::string& keyPath);
    std::vector<std::string> SubkeyNames(RegistryRoot root, const std::string& keyPath);

    // Writes create the key when needed. Each change is saved at once, atomically, applied to the
    // file as it is on disk at that moment.
    void WriteString(RegistryRoot root, const std::string& keyPath, const std::string& name,
        const std::string& text);
    void WriteInteger(
        RegistryRoot root, const std::string& keyPath, const std::string& name, uint32_t value);
    void WriteBinary(RegistryRoot root, const std::string& keyPath, const std::string& name,
        const std::vector<uint8_t>& bytes);
    // A missing key or value is no error.
    void DeleteValue(RegistryRoot root, const std::string& keyPath, const std::string& name);
    // Deletes a key that has no subkeys left; a missing key is no error.
    void DeleteKey(RegistryRoot root, const std::string& keyPath);

    // Test switches: make every later write or delete raise RegistryError.
    void SetFailWrites(bool fail) { m_failWrites = fail; }
    void SetFailDeletes(bool fail) { m_failDeletes = fail; }

    // Read-only lookups in a Wine prefix ($WINEPREFIX, else ~/.wine) for keys the store lacks.
    void SetWinePrefix(const std::string& nativePrefix);

    // How many times the file was read from disk (a setting read must not re-read an unchanged
    // file).
    int LoadCount() const { return m_loadCount; }

    struct Impl;

private:
    void WriteValue(RegistryRoot root, const std::string& keyPath, RegistryValue value);
    // Runs one change on the file's current contents under the lock and saves it when the change
    // says something changed.
    template <typename Change> void Modify(Change&& change);
    void Refresh();
    void Load(const std::string& file);
    void Save(const std::string& file);

    std::string m_path;
    std::string m_winePrefix;
    bool m_failWrites = false;
    bool m_failDeletes = false;
    int m_loadCount = 0;
    bool m_createFolders = false;
    std::shared_ptr<Impl> m_impl;
};

} // namespace quenby
