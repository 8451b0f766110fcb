#include "shell/classic_commands.h"

#include "core/launch.h"
#include "core/messages.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "engine/unstore_everything.h"
#include "platform/file_system.h"
#include "shell/apply_launch.h"
#include "shell/main_form_state.h"
#include "shell/shell_state.h"
#include "tools/available_filter.h"

#include <array>

namespace quenby {

namespace {
    constexpr int EDITOR_SCREEN_WIDTH = 1024;
    constexpr int EDITOR_SCREEN_HEIGHT = 768;

    int AskYesNo(const std::string& text, MessageButtons buttons = MessageButtons::YesNo)
    {
        return ShowMessage(text, MessageIcon::Question, buttons);
    }

    // The boxes that only write their tick, and whether the window refreshes after them.
    struct OptionBox {
        std::string_view box;
        const char* setting;
        bool refresh;
    };
    constexpr std::array<OptionBox, 5> OPTION_BOXES = { {
        { "IncludeExploreModeCbx", "Include Explore Consists", false },
        { "IncludeExploreModePathsCbx", "Include Explore Paths", false },
        { "LaunchMSTSCbx", "Launch MSTS", true },
        { "PartialRouteCbx", "Partial Route", true },
        { "AllStockCbx", "All Stock", false },
    } };

    // A box ticked or unticked by another's handler runs its own handler, as a click would.
    void SetOptionBox(FormControls& form, const ClassicTree& tree, std::string_view box, bool on)
    {
        if (form.IsChecked(box) == on)
            return;
        form.SetChecked(box, on);
        ClassicOptionClicked(form, tree, box);
    }
} // namespace

bool PrepareForMaintenance(FormControls& form, ClassicTree& tree, const PrepareWindow& window,
    const ProgramServices& services)
{
    if (AskYesNo(Msg("UNSTORE_SELECTED_QUERY_TAG")) != IDYES)
        return false;
    bool ok = false;
    if (form.IsChecked("EveryThingCbx")) {
        ok = UnstoreEverything(true, nullptr, services.engine);
    } else {
        ApplyFlags flags;
        flags.maintenance = true;
        flags.partialRoute = form.IsChecked("PartialRouteCbx");
        flags.defaultRoutes = form.IsChecked("DefaultRoutesCbx");
        flags.allConsists = form.IsChecked("AllConsistsCbx");
        flags.allStock = form.IsChecked("AllStockCbx");
        ok = ApplyConfiguration(form, tree, flags, services);
    }
    if (!ok || !form.IsChecked("LaunchEditorCbx"))
        return false;
    const int save = window.querySaveScenario();
    if (save == IDCANCEL)
        return false;
    if (save == IDNO)
        Program().CurrentScenarioFile.clear();

    const ShellLinks& links = services.links;
    int answer = IDYES;
    while (window.screenWidth() < EDITOR_SCREEN_WIDTH
        || window.screenHeight() < EDITOR_SCREEN_HEIGHT) {
        if (answer != IDYES)
            break;
        answer = AskYesNo(Msg("QUERY_SCREEN_RESOLUTION"));
        // The display settings are waited for, so that the size is tested again once they close.
        if (answer == IDYES && ServiceWired(links.LaunchProgram, "LaunchProgram"))
            links.LaunchProgram("RunDll32.exe", "shell32.dll,Control_RunDLL desk.cpl,@0,3", "",
                false, LAUNCH_MODE_PLAIN, true);
    }
    if (answer != IDYES)
        return false;

    SetCurrentFolder(Program().MstsFolder);
    if (ServiceWired(links.LaunchProgram, "LaunchProgram"))
        links.LaunchProgram(
            ReadSetting("MSTS EXE Path"), "-toolset", "", true, LAUNCH_MODE_PLAIN, false);
    // The editor works on the folder as it is now: the program leaves it alone, started or not.
    ShellProgram().CloseSilently = true;
    window.closeSilently();
    return true;
}

bool ClassicOptionClicked(FormControls& form, const ClassicTree& tree, std::string_view box)
{
    const bool ticked = form.IsChecked(box);
    for (const OptionBox& option : OPTION_BOXES) {
        if (option.box == box) {
            WriteSettingBool(ticked, option.setting);
            return option.refresh;
        }
    }
    if (box == "DefaultRoutesCbx") {
        if (ticked && !CheckDefaultRoutesPresent(tree))
            form.SetChecked(box, false);
        return true;
    }
    if (box == "EveryThingCbx") {
        SetOptionBox(form, tree, "AllConsistsCbx", ticked);
        SetOptionBox(form, tree, "AllStockCbx", ticked);
        form.SetEnabled("AllConsistsCbx", !ticked);
        form.SetEnabled("AllStockCbx", !ticked);
        return false;
    }
    // "+ All Consists" has no setting of its own.
    if (box == "AllConsistsCbx")
        return false;
    ShowInternalError("ClassicCommands", __LINE__, std::string(box));
    return false;
}

bool OpenListEditorForNode(const TreeNode* node, int mode, const ShellLinks& links)
{
    if (!node || !(mode & GetListEditRights(node)))
        return false;
    const uint32_t type = node->Data()->PType;
    FilterEditor editor = FilterEditor::Consists;
    if (type & PTYPE_MAINTENANCE_STOCK)
        editor = FilterEditor::Stock;
    else if (type & (PTYPE_EXPLORE_MODE_CONSIST | PTYPE_MAINTENANCE_CONSIST))
        editor = FilterEditor::Consists;
    else if (type & (PTYPE_EXPLORE_MODE_PATH | PTYPE_MAINTENANCE_PATH))
        editor = FilterEditor::Paths;
    else
        return false;
    if (!ServiceWired(links.ShowListEditor, "ShowListEditor"))
        return false;
    links.ShowListEditor(static_cast<int>(editor), mode);
    return true;
}

bool EditSelectedList(const TreeNode* node, const ShellLinks& links)
{
    const int rights = GetListEditRights(node);
    if (rights & 1)
        return OpenListEditorForNode(node, 1, links);
    if (rights & 2)
        return OpenListEditorForNode(node, 2, links);
    return false;
}

} // namespace quenby
