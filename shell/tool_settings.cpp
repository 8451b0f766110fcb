#include "shell/tool_settings.h"

#include "content/route_readers.h"
#include "core/item_set.h"
#include "core/messages.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "engine/tsection.h"
#include "engine/unstore_everything.h"
#include "platform/file_system.h"
#include "shell/classic_tree.h"
#include "shell/form_controls.h"
#include "shell/main_form_state.h"
#include "shell/shell_state.h"
#include "shell/startup_settings.h"

namespace quenby {

namespace {
    constexpr LaunchSettingsRow kRows[] = {
        { "MSTSLaunchSettings", "MSTS_PARAMS_PROGNAME", "MSTS_PARAMS_DESC_TEXT", true, "",
            "MSTS EXE Path", "MSTS EXE Params" },
        { "RCLaunchSettings", "RC_PARAMS_PROGNAME", "RC_PARAMS_DESC_TEXT", true, "Route Control",
            "RC EXE Path", "RC EXE Params" },
        { "EditorSettingsMnu", "EDITOR_PARAMS_PROGNAME", "EDITOR_PARAMS_DESC_TEXT", true, "Editor",
            "Editor EXE Path", "Editor EXE Params" },
        { "ConBuilderMnu", "CB_PARAMS_PROGNAME", "CB_PARAMS_DESC_TEXT", false, "ConBuilder",
            "CB EXE Path", "CB EXE Params" },
        { "RouteRiterMnu", "RR_PARAMS_PROGNAME", "RR_PARAMS_DESC_TEXT", false, "Route_Riter",
            "RR EXE Path", "RR EXE Params" },
        { "RDLaunchSettings", "RD_PARAMS_PROGNAME", "RD_PARAMS_DESC_TEXT", false, "RailDriver",
            "RD EXE Path", "RD EXE Params" },
        { "SVIEWSettingsMnu", "SVIEW_PARAMS_PROGNAME", "SVIEW_PARAMS_DESC_TEXT", false, "SVIEW",
            "SVIEW EXE Path", "SVIEW EXE Params" },
    };

    std::string DriveOf(const std::string& path)
    {
        return path.size() >= 2 && path[1] == ':' ? UpperCase(LeftText(path, 2)) : std::string();
    }

    bool Ask(const std::string& text, MessageButtons buttons)
    {
        return ShowMessage(text, MessageIcon::Question, buttons) == IDYES;
    }

    void Inform(const std::string& text) { ShowMessage(text, MessageIcon::Information); }

    std::string Choose(const ShellLinks& links, const std::string& start, const std::string& prompt,
        const std::string& suffix)
    {
        if (!ServiceWired(links.SelectFolder, "SelectFolder"))
            return {};
        return links.SelectFolder(start, prompt, suffix);
    }
} // namespace

std::span<const LaunchSettingsRow> LaunchSettingsRows() { return kRows; }

const LaunchSettingsRow* FindLaunchSettingsRow(std::string_view item)
{
    for (const LaunchSettingsRow& row : kRows)
        if (row.item == item)
            return &row;
    ShowInternalError("ToolSettings", __LINE__, item);
    return nullptr;
}

std::string LaunchSettingsKey(const LaunchSettingsRow& row)
{
    return row.subkey.empty() ? SETTINGS_KEY : SETTINGS_KEY + "\\" + std::string(row.subkey);
}

void AfterLaunchSettings(
    const LaunchSettingsRow& row, FormControls& form, const std::function<void()>& refreshState)
{
    if (row.item == "MSTSLaunchSettings") {
        form.SetEnabled("LaunchMSTSCbx", !ReadSetting("MSTS EXE Path").empty());
    } else if (row.item == "RDLaunchSettings") {
        if (ReadRegistryString(LaunchSettingsKey(row), "RD EXE Path").empty())
            WriteSettingBool(false, "Start RD");
        if (ServiceWired(refreshState, "refreshState"))
            refreshState();
    }
}

void ChooseMstsFolder(const ShellLinks& links)
{
    if (!ReadSettingBool("Everything Unstored")) {
        ShowMessage(Msg("SELECT_MSTS_FOLDER_TAG4"), MessageIcon::Warning);
        return;
    }
    if (!Ask(Msg("SELECT_MSTS_FOLDER_TAG5") + Msg("ARE_YOU_SURE_TAG"),
            MessageButtons::YesNoDefaultNo))
        return;
    ProgramState& program = Program();
    const std::string automatic = ReadRegistryString(MSTS_KEY, "Path");
    const std::string start = program.MstsFolder.empty() ? automatic : program.MstsFolder;
    const std::string chosen
        = Choose(links, start, Msg("SELECT_MSTS_FOLDER_TAG2"), Msg("SELECT_MSTS_FOLDER_TAG7"));
    if (!chosen.empty() && !program.MstsFolder.empty()) {
        if (!ValidateMstsFolder(chosen))
            return;
        if (DriveOf(chosen) != DriveOf(program.MstsFolder))
            Inform(Msg("SELECT_MSTS_FOLDER_TAG10"));
        program.MstsFolder = ExcludeTrailingBackslash(chosen);
        WriteSetting("Fixed MSTS Path", program.MstsFolder);
        Inform(Msg("SELECT_MSTS_FOLDER_TAG9") + program.MstsFolder + "'");
        return;
    }
    const std::string fixed = ReadSetting("Fixed MSTS Path");
    if (fixed.empty())
        return;
    if (!Ask(
            Msg("SELECT_MSTS_FOLDER_TAG3") + Msg("SELECT_MSTS_FOLDER_TAG1"), MessageButtons::YesNo))
        return;
    if (!program.MstsFolder.empty() && DriveOf(automatic) != DriveOf(fixed))
        Inform(Msg("SELECT_MSTS_FOLDER_TAG10"));
    WriteSetting("Fixed MSTS Path", "");
    program.MstsFolder = ExcludeTrailingBackslash(automatic);
    Inform(Msg("SELECT_MSTS_FOLDER_TAG8"));
}

void ChooseScreenshotFolder(const ShellLinks& links)
{
    const std::string folder = Choose(links, ShellProgram().ScreenshotFolder,
        Msg("SELECT_MSTS_FOLDER_TAG12"), Msg("SELECT_MSTS_FOLDER_TAG7"));
    if (folder.empty())
        return;
    // Anything whose text holds the storage folder's is refused, a sibling that merely starts
    // with the same text included: the viewer must never write among the stored files.
    const std::string store = UpperCase(Program().StoreFolder);
    if (!store.empty() && UpperCase(folder).find(store) != std::string::npos) {
        ShowMessage(Msg("PATH_INCLUDED_LEG"), MessageIcon::Warning);
        return;
    }
    if (!FolderExists(folder)
        && ShowMessage(Msg("CREATE_DIR_LEG1") + folder + Msg("CREATE_DIR_LEG2"), MessageIcon::None,
               MessageButtons::YesNo)
            == IDYES)
        CreateFolders(folder);
    if (FolderExists(folder))
        WriteSetting("screenshotLocation", folder);
}

std::optional<RouteInfo> RouteForTSectionSettings(const ClassicTree& tree, int mainPage)
{
    const TreeNode* node = tree.Selected();
    if (mainPage == MAIN_PAGE_EASY)
        while (node && (node->Data()->PType & PTYPE_ACTIVITY))
            node = node->ParentNode();
    if (!node || !(node->Data()->PType & PTYPE_ROUTE))
        return std::nullopt;
    if (!LoadDefaultTSectionSpec(nullptr)) {
        ShowError(Msg("TSECTION_NO_DEFAULT_ERROR1"));
        return std::nullopt;
    }
    RouteInfo route;
    route.PType = static_cast<int32_t>(node->Data()->PType) & ~1;
    route.Name = node->Data()->Description;
    route.Folder = node->Data()->Folder;
    return route;
}

OutsideTool RouteRiterTool() { return { "Route_Riter", "Route_Riter", "RR EXE Path" }; }
OutsideTool ConBuilderTool() { return { "ConBuilder", "ConBuilder", "CB EXE Path" }; }

void StartOutsideTool(const OutsideTool& tool, const ShellLinks& links,
    const std::function<bool(const std::string& windowClass, const std::string& title)>&
        windowExists)
{
    if (ServiceWired(windowExists, "windowExists") && windowExists("ThunderRT6Main", tool.name)) {
        ShowMessage(tool.name + " " + Msg("ALREADY_RUNNING_ERR_LEG"), MessageIcon::Warning);
        return;
    }
    if (ServiceWired(links.LaunchProgram, "LaunchProgram"))
        links.LaunchProgram(ReadRegistryString(SETTINGS_KEY + "\\" + tool.subkey, tool.pathValue),
            "", "", false, 0, true);
    Program().TreeSynchronised = false;
    ShellProgram().MainFormRefreshPending = true;
}

} // namespace quenby
