#pragma once
// Read-only lookups in a Wine prefix's hives, for other programs' keys the store lacks:
// system.reg holds HKEY_LOCAL_MACHINE (and HKEY_CLASSES_ROOT under Software\Classes), user.reg
// HKEY_CURRENT_USER. A hive is read again only when its file changed.

#include "platform/registry_file.h"
#include "platform/registry_text.h"

#include <string>
#include <vector>

namespace quenby {

class WineHives {
public:
    // The key at the path in the prefix's hives; nullptr when they lack it, when the prefix is
    // empty or its hive is missing. A 64-bit prefix keeps 32-bit programs' keys (the simulator's)
    // under Software\Wow6432Node, where they are looked for too. Throws RegistryError when a hive
    // is there but cannot be read.
    const RegistryKey* Find(
        const std::string& nativePrefix, RegistryRoot root, const std::vector<std::string>& parts);

private:
    struct Hive {
        std::string file;
        RegistryFileVersion version;
        bool loaded = false;
        RegistryKey root;
    };
    Hive m_system;
    Hive m_user;
};

} // namespace quenby
