#include "platform/wine_hives.h"

#include "platform/case_fold.h"

namespace quenby {

const RegistryKey* WineHives::Find(
    const std::string& nativePrefix, RegistryRoot root, const std::vector<std::string>& parts)
{
    Hive* hive = nullptr;
    std::vector<std::string> path = parts;
    switch (root) {
    case RegistryRoot::LocalMachine:
        hive = &m_system;
        break;
    case RegistryRoot::CurrentUser:
        hive = &m_user;
        break;
    case RegistryRoot::ClassesRoot:
        hive = &m_system;
        path.insert(path.begin(), { "Software", "Classes" });
        break;
    case RegistryRoot::Users:
        return nullptr;
    }
    if (nativePrefix.empty())
        return nullptr;
    const std::string file = nativePrefix + (hive == &m_user ? "/user.reg" : "/system.reg");
    if (!hive->loaded || hive->file != file || !hive->version.IsCurrent(file)) {
        hive->loaded = false;
        hive->root = RegistryKey();
        hive->file = file;
        std::string raw;
        if (RegistryFileVersion::Read(file, raw, hive->version))
            ParseWineHive(raw, hive->root);
        hive->loaded = true;
    }
    if (const RegistryKey* key = FindKey(hive->root, path))
        return key;
    if (hive == &m_system && path.size() > 1 && SameNoCase(path[0], "Software")
        && !SameNoCase(path[1], "Wow6432Node")) {
        path.insert(path.begin() + 1, "Wow6432Node");
        return FindKey(hive->root, path);
    }
    return nullptr;
}

} // namespace quenby
