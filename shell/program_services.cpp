#include "shell/program_services.h"

namespace quenby {

void FillWindowlessHooks(ProgramServices& services)
{
    ShellHookSet& hooks = services.hooks;
    hooks.ChooseStartupLanguage = [] { return false; };
    hooks.ShowEasyBackground = [] {};
    hooks.RunStartupWork = [] {};
    hooks.RefreshEasyPage = [] {};
    hooks.CheckForNewActivitySaves = [] {};
    hooks.ServiceViewerWindows = [](bool) {};
    services.links.ShowItemInViewer = [](const ItemSet&) {};
    services.easyRefresh = [](FormControls&, const ClassicTree&) {};
}

} // namespace quenby
