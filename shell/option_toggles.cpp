#include "shell/option_toggles.h"

#include "core/program_identity.h"
#include "core/record_lists.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "shell/form_controls.h"
#include "shell/shell_state.h"

#include <string>

namespace quenby {

namespace {
    constexpr OptionToggle kToggles[] = {
        { "ExpandListByDefault", "Expand List" },
        { "ViewObjectsbyFileNameMnu", "View by File Name" },
        { "ShowAllEasyConsistsMnu", "Easy Show All Consists" },
        { "SuppMSTSLaunchMnu", "Easy Suppress MSTS Launch" },
        { "SuppBackgrdImageMnu", "Easy Suppress Image" },
        { "SpawnWaitMnu", "Spawn Wait" },
        { "StartBlank", "Start Blank" },
        { "ShowSaveWarning", "Show Save Warning" },
        { "ConfirmCompletion", "Confirm Completion" },
        { "SuppressMoveErrorDialogue", "Suppress Move Errors" },
        { "SuppressActivitySavedWarning", "Suppress Activity Saved Warning" },
        { "SuppressMaintenanceWarning", "Suppress Maintenance Edit Warning" },
        { "SuppressWarningMessagesMnu", "Suppress Warnings" },
        { "SuppressWhereUsedMnu", "Suppress Where Used Analysis" },
        { "SuppressErrorsMnu", "Suppress Error Highlighting" },
        { "StrictSMSChecking", "Strict SMS Checking" },
        { "UseSVIEWMnu", "Use SVIEW" },
    };

    void Run(const std::function<void()>& step, const char* name)
    {
        if (ServiceWired(step, name))
            step();
    }
} // namespace

std::span<const OptionToggle> OptionToggles() { return kToggles; }

void OptionToggleClick(
    std::string_view item, bool checked, FormControls& form, const OptionToggleWindow& window)
{
    const OptionToggle* toggle = nullptr;
    for (const OptionToggle& t : kToggles)
        if (t.item == item)
            toggle = &t;
    if (!toggle) {
        ShowInternalError("OptionToggles", __LINE__, std::string(item));
        return;
    }
    WriteSettingBool(checked, std::string(toggle->value));
    if (item == "ViewObjectsbyFileNameMnu") {
        ProgramState& program = Program();
        program.ViewByFileName = ReadSettingBool("View by File Name");
        // The next user of each list reloads it from its cache, with names shown the new way.
        ClearRecordList(RECORD_ITEM_SET, program.ConsistCacheList);
        ClearRecordList(RECORD_ITEM_SET, program.StockCacheList);
        ClearRecordList(RECORD_ITEM_SET, program.PathCacheList);
    } else if (item == "SuppMSTSLaunchMnu") {
        if (checked)
            form.SetRowIndex("ConsistTrafficCmbx", -1);
        Run(window.refreshState, "refreshState");
    } else if (item == "SuppBackgrdImageMnu") {
        ShellProgram().EasyBackgroundSuppressed = checked;
        Run(window.showEasyBackground, "showEasyBackground");
        Run(window.formResize, "formResize");
    } else if (item == "SuppressErrorsMnu") {
        // The list editors reload the error list and their highlighting when next opened.
        Program().ErrorsChanged = true;
    }
}

} // namespace quenby
