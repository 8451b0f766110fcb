#include "shell/uninstall.h"

#include "core/file_helpers.h"
#include "core/messages.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/user_interface.h"
#include "engine/unstore_everything.h"
#include "platform/registry_store.h"
#include "shell/shell_links.h"
#include "shell/startup_settings.h"

namespace quenby {

namespace {
    const std::string MAKER_KEY = "SOFTWARE\\Holvane";

    // Whether the maker's key exists with nothing in it; false when it cannot be read.
    bool MakerKeyEmpty()
    {
        try {
            RegistryStore& store = RegistryStore::Instance();
            return store.KeyExists(RegistryRoot::LocalMachine, MAKER_KEY)
                && store.ValueNames(RegistryRoot::LocalMachine, MAKER_KEY).empty()
                && store.SubkeyNames(RegistryRoot::LocalMachine, MAKER_KEY).empty();
        } catch (const RegistryError&) {
            return false;
        }
    }
} // namespace

void DeleteSettingsKeys()
{
    DeleteRegistryKeyTree(SETTINGS_KEY);
    if (MakerKeyEmpty())
        DeleteRegistryKeyTree(MAKER_KEY);
}

bool UninstallQuenby(const void* sender, const EngineServices& services, const ShellLinks& links)
{
    if (!ReadSettingBool("Everything Unstored")) {
        ShowMessage(Msg("CONFIRM_UNINSTALL2"), MessageIcon::Warning);
        return false;
    }
    if (ShowMessage(Msg("CONFIRM_UNINSTALL1"), MessageIcon::Question, MessageButtons::YesNo)
        != IDYES)
        return false;
    if (CountStoredFiles(Program().StoreFolder) > 0) {
        ShowMessage(Msg("CONFIRM_UNINSTALL3"), MessageIcon::Warning);
        return false;
    }
    // The uninstall goes on whatever this finds: nothing is left in store to lose.
    UnstoreEverything(false, sender, services);
    DeleteSettingsKeys();
    if (ServiceWired(links.LaunchProgram, "LaunchProgram"))
        links.LaunchProgram(ProgramFolder() + "\\" + UNINSTALLER_FILE, "", "", true, 0, false);
    return true;
}

} // namespace quenby
