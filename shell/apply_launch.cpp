#include "shell/apply_launch.h"

#include "content/content_state.h"
#include "core/launch.h"
#include "core/messages.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "easy/explore_activity.h"
#include "engine/shell_services.h"
#include "engine/survey.h"
#include "engine/tsection.h"
#include "platform/file_system.h"
#include "shell/main_form_state.h"
#include "shell/program_services.h"
#include "shell/shell_state.h"

namespace quenby {

namespace {
    int AskNoByDefault(const std::string& text)
    {
        return ShowMessage(text, MessageIcon::Question, MessageButtons::YesNoDefaultNo);
    }
} // namespace

bool ChooseTSectionVariant(ClassicTree& tree, std::string& tsectionFile, bool& anyRouteInUse,
    const ProgramServices& services)
{
    if (!ServiceWired(services.engine.shell, "shell"))
        return false;
    RecordList<ConflictInfo> rows;
    bool ok = BuildTSectionConflictRows(rows, false, *services.engine.shell);
    if (ok && CountTSectionConflicts(rows, true)) {
        if (!ServiceWired(services.links.ShowTSectionChoice, "ShowTSectionChoice")) {
            ok = false;
        } else if (!services.links.ShowTSectionChoice(rows)) {
            ok = false;
        } else if (!DeselectTSectionRoutes(tree, rows, *services.engine.shell)) {
            ok = false;
        } else if (ConfirmInUseItems(tree, anyRouteInUse) == IDNO) {
            ok = false;
        }
    }
    const int chosen = ChooseTSectionRow(rows);
    if (chosen >= 0)
        tsectionFile = rows[chosen]->TSectionPath;
    return ok;
}

int ConfirmInUseItems(const ClassicTree& tree, bool& anyRouteInUse)
{
    anyRouteInUse = false;
    int activities = 0;
    for (const TreeNode* node : tree.Nodes()) {
        const ItemSet& item = *node->Data();
        if ((item.PType & PTYPE_ROUTE) && item.StoreInd == STORE_IND_IN_USE)
            anyRouteInUse = true;
        if ((item.PType & PTYPE_ACTIVITY) && (item.PType & PTYPE_HEADING) && node->ParentNode()
            && node->ParentNode()->Data()->StoreInd == STORE_IND_IN_USE) {
            ChildStateCounts counts;
            CountChildStates(node, counts, true);
            activities += counts.InUse;
        }
    }
    if (activities > 0 || !anyRouteInUse || Program().ExploreBaseActivity)
        return 1;
    return AskNoByDefault(
        Msg("DO_NOT_ALLOWED_TAG2") + Msg("DO_NOT_ALLOWED_TAG1A") + "\n" + Msg("ARE_YOU_SURE_TAG"));
}

std::string DrivePart(const std::string& folder)
{
    if (folder.size() >= 2 && folder[1] == ':')
        return UpperCase(folder.substr(0, 2));
    if (StartsWithText(folder, "\\\\")) {
        const size_t server = folder.find('\\', 2);
        if (server == std::string::npos)
            return UpperCase(folder);
        const size_t share = folder.find('\\', server + 1);
        return UpperCase(folder.substr(0, share));
    }
    return {};
}

bool ApplyConfiguration(
    FormControls& form, ClassicTree& tree, const ApplyFlags& flags, const ProgramServices& services)
{
    bool stop = false;
    bool anyRouteInUse = false;
    std::string tsectionFile;
    const bool confirmed = ConfirmInUseItems(tree, anyRouteInUse) != IDNO;
    if (!confirmed)
        stop = true;
    else if (!ChooseTSectionVariant(tree, tsectionFile, anyRouteInUse, services))
        stop = true;
    if (!anyRouteInUse) {
        if (!flags.maintenance) {
            if (AskNoByDefault(Msg("DO_NOT_ALLOWED_TAG1") + Msg("DO_NOT_ALLOWED_TAG1A") + "\n"
                    + Msg("ARE_YOU_SURE_TAG"))
                != IDYES)
                stop = true;
        } else if (!flags.defaultRoutes) {
            ShowError(Msg("DO_NOT_ALLOWED_TAG6"));
            stop = true;
        }
    }
    if (!EnsureExclusionLists(Program().MstsFolder)) {
        ShowError(Msg("NO_EXCLUSIONS_ENTERED"));
        stop = true;
    }
    if (!SameText(DrivePart(Program().StoreFolder), DrivePart(Program().MstsFolder))) {
        ShowError(Msg("DO_NOT_ALLOWED_TAG4"));
        stop = true;
    }
    if (stop)
        return false;

    // A run that moves nothing must not report the errors of an earlier one.
    Program().MoveErrors = false;
    SurveyOptions options;
    options.maintenance = flags.maintenance;
    options.partialRoute = flags.partialRoute;
    options.defaultRoutes = flags.defaultRoutes;
    options.allConsists = flags.allConsists;
    options.allStock = flags.allStock;
    const bool result = RunStoreUnstore(options, flags.silent, tsectionFile, services.engine);
    if (result)
        RefreshMainFormState(form, tree, services.easyRefresh);
    if (Program().MoveErrors) {
        ShowMessage(Msg("PROCESS_COMPLETED") + Msg("MOVE_ERRORS"), MessageIcon::Warning);
    } else if (result && !Program().BatchMode) {
        std::string text = ReadSettingBool("Confirm Completion") ? Msg("PROCESS_COMPLETED") : "";
        if (Program().ExploreBaseActivity && Program().ExploreSetup.SaveNumber > 0) {
            if (!text.empty())
                text += "\n\n";
            text += Msg("EXPLORE_LOAD_REMINDER")
                + MakeExploreActivityName(Program().ExploreSetup.SaveNumber) + "'";
        }
        if (!text.empty())
            ShowMessage(text, MessageIcon::Information);
    }
    return result;
}

bool ApplyAndLaunch(FormControls& form, ClassicTree& tree, const LaunchWindow& window, bool silent,
    int reselectIndex, const ProgramServices& services)
{
    ApplyFlags flags;
    flags.silent = silent;
    if (!ApplyConfiguration(form, tree, flags, services))
        return false;
    form.SetChecked("AllConsistsCbx", false);
    if (form.IsChecked("AllStockCbx")) {
        form.SetChecked("AllStockCbx", false);
        WriteSettingBool(false, "All Stock");
    }
    if (!form.IsChecked("LaunchMSTSCbx"))
        return true;
    const int save = window.querySaveScenario ? window.querySaveScenario() : 1;
    if (save == IDCANCEL)
        return true;
    if (save == IDNO)
        Program().CurrentScenarioFile.clear();
    SetCurrentFolder(Program().MstsFolder);
    const bool explore = Program().ExploreBaseActivity.has_value();
    const bool spawnWait = ReadSettingBool("Spawn Wait");
    const bool startRd = ReadSettingBool("Start RD");
    const bool wait = spawnWait && !Program().BatchMode && (!startRd || explore);
    const bool noWait = !wait;
    // A generation that failed has said so; the simulator then starts without the session.
    const bool exploreWritten = explore && ServiceWired(services.engine.explore, "explore")
        && services.engine.explore->GenerateExploreActivity();

    const ShellLinks& links = services.links;
    int launched = -1;
    if (!ServiceWired(links.LaunchProgram, "LaunchProgram")) {
        // Reported: the program stays open, as after any launch that failed.
    } else if (startRd && !explore) {
        if (ServiceWired(links.RaiseWindow, "RaiseWindow")
            && links.RaiseWindow("TApplication", "RailDriver Manager"))
            launched = 0;
        else
            launched = links.LaunchProgram(
                ReadRegistryString(SETTINGS_KEY + "\\RailDriver", "RD EXE Path"),
                ReadRegistryString(SETTINGS_KEY + "\\RailDriver", "RD EXE Params"), "", noWait,
                LAUNCH_MODE_PLAIN, true);
    } else {
        launched = links.LaunchProgram(ReadSetting("MSTS EXE Path"), ReadSetting("MSTS EXE Params"),
            "", noWait, exploreWritten ? LAUNCH_MODE_EXPLORE : LAUNCH_MODE_PLAIN, true);
    }
    if (Program().BatchMode)
        return true;
    if (reselectIndex >= 0)
        tree.Select(tree.NodeAt(reselectIndex));
    // A failed launch has been reported: the program stays open, as the simulator never ran.
    if (launched < 0) {
        if (window.restore)
            window.restore();
        return true;
    }
    if (!spawnWait || (startRd && !explore)) {
        ShellProgram().CloseSilently = true;
        if (window.closeSilently)
            window.closeSilently();
        return true;
    }
    if (explore) {
        // The session has ended: its temporary files go. Reloading a saved explore is the Easy
        // page's; otherwise the set-up is a new one again.
        if (ServiceWired(services.engine.explore, "explore"))
            services.engine.explore->DeleteExploreTempFiles(
                ExtractFileDir(Program().ExploreBaseActivity->Folder), nullptr);
        if (form.RowIndex("ExploreLoadCmbx") != 1)
            Program().ExploreSetup.SaveNumber = -1;
        else if (ServiceWired(services.engine.explore, "explore"))
            services.engine.explore->ReloadSavedExplores();
    }
    if (window.restore)
        window.restore();
    return true;
}

} // namespace quenby
