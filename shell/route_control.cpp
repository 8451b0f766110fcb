#include "shell/route_control.h"

#include "content/route_readers.h"
#include "core/file_helpers.h"
#include "core/messages.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/user_interface.h"
#include "platform/file_system.h"

namespace quenby {

namespace {
    std::string RouteControlFolder(const std::string& root)
    {
        return root + "\\Routes\\" + ROUTE_CONTROL_FOLDER;
    }

    // The name of the route the folder held, from the first route file of either root; empty when
    // there is none or it cannot be read.
    std::string RouteControlRouteName()
    {
        for (const std::string& root : { Program().MstsFolder, Program().StoreFolder }) {
            const auto files = FindEntries(RouteControlFolder(root), "*.trk");
            for (const FindEntry& entry : files) {
                if (entry.isFolder)
                    continue;
                RouteInfo route;
                if (ReadRouteFile(root, "Routes\\" + ROUTE_CONTROL_FOLDER, entry.name, route))
                    return route.Name;
                return {};
            }
        }
        return {};
    }
} // namespace

bool CheckRouteControlPath(const std::function<void()>& editSettings)
{
    if (!ReadRegistryString(ROUTE_CONTROL_KEY, "RC EXE Path").empty())
        return true;
    if (ShowMessage(Msg("RC_EXE_PATH_NOT_SET_LEG1") + Msg("RC_EXE_PATH_NOT_SET_LEG2"),
            MessageIcon::Question, MessageButtons::YesNo)
            == IDYES
        && ServiceWired(editSettings, "editSettings"))
        editSettings();
    if (!ReadRegistryString(ROUTE_CONTROL_KEY, "RC EXE Path").empty())
        return true;
    ShowError(Msg("RC_EXE_PATH_NOT_SET_LEG1"));
    return false;
}

bool CheckRouteControlRoute()
{
    if (!FolderExists(RouteControlFolder(Program().MstsFolder)))
        return true;
    if (CountFiles(RouteControlFolder(Program().StoreFolder), "0", -1) == 0)
        return true;
    const std::string name = RouteControlRouteName();
    if (name.empty()) {
        ShowMessage(Msg("ROUTE_CONTROL_WARNING1") + Msg("ROUTE_CONTROL_WARNING11")
                + Msg("ROUTE_CONTROL_WARNING12") + Msg("ROUTE_CONTROL_WARNING13"),
            MessageIcon::Warning);
        return true;
    }
    ShowError(Msg("ROUTE_CONTROL_ERROR2") + name + Msg("ROUTE_CONTROL_ERROR3"));
    return false;
}

bool StartRouteControl(const ShellLinks& links, const std::function<void()>& editSettings)
{
    if (!CheckRouteControlPath(editSettings) || !CheckRouteControlRoute())
        return false;
    if (!ServiceWired(links.LaunchProgram, "LaunchProgram"))
        return false;
    return links.LaunchProgram(ReadRegistryString(ROUTE_CONTROL_KEY, "RC EXE Path"),
               ReadRegistryString(ROUTE_CONTROL_KEY, "RC EXE Params"), "", true, 0, false)
        != -1;
}

} // namespace quenby
