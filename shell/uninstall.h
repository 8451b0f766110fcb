#pragma once
// Uninstalling: everything goes back to MSTS, the program's settings leave the registry and the
// uninstaller beside the program is started.

#include <string>

namespace quenby {

// The uninstaller, in the program's folder.
inline const std::string UNINSTALLER_FILE = "quenby-uninstall";

struct EngineServices;
struct ShellLinks;

// Removes the settings key with all it holds, and its maker's key when nothing else is left in it.
void DeleteSettingsKeys();

// The uninstall command after its busy check. False when it was refused or cancelled (nothing has
// changed then); true when the settings are gone and the uninstaller was started (or its failure
// reported): the caller ends the program at once, without its close handling.
bool UninstallQuenby(const void* sender, const EngineServices& services, const ShellLinks& links);

} // namespace quenby
