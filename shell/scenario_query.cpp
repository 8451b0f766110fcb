#include "shell/scenario_query.h"

#include "content/scenario_files.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "platform/file_system.h"
#include "shell/shell_state.h"

namespace quenby {

namespace {
    std::string FolderWithBackslash(const std::string& file)
    {
        return IncludeTrailingBackslash(ExtractFileDir(file));
    }

    bool WriteScenario(ClassicTree& tree, const std::string& file)
    {
        WriteRegistryString(SETTINGS_KEY, "Last Scenario Save Folder", FolderWithBackslash(file));
        UpdateHistoryList("MRUs", file, false, 9);
        if (!SaveTreeScenario(tree, file, nullptr))
            return false;
        ShellProgram().ScenarioModified = false;
        return true;
    }
} // namespace

bool CheckScenarioFolder(const std::string& file)
{
    const std::string lower = LowerCase(file);
    const bool inMsts = !Program().MstsFolder.empty()
        && lower.find(LowerCase(Program().MstsFolder)) != std::string::npos;
    const bool inStore = !Program().StoreFolder.empty()
        && lower.find(LowerCase(Program().StoreFolder)) != std::string::npos;
    if (inMsts || inStore) {
        ShowError(
            Msg("INVALID_QBS_FOLDER") + Msg("GENERAL_NOT_FOUND2") + ExtractFileDir(file) + "'");
        return false;
    }
    return true;
}

bool SaveScenarioAs(ClassicTree& tree, const ChooseScenarioFile& choose)
{
    if (tree.Empty() || !choose)
        return false;
    const std::string file
        = choose(Program().CurrentScenarioFile, ReadSetting("Last Scenario Save Folder"));
    if (file.empty() || !CheckScenarioFolder(file))
        return false;
    if (!WriteScenario(tree, file))
        return false;
    Program().CurrentScenarioFile = file;
    return true;
}

bool SaveScenario(ClassicTree& tree, const ChooseScenarioFile& choose)
{
    if (tree.Empty())
        return false;
    if (!Program().CurrentScenarioFile.empty()) {
        if (!CheckScenarioFolder(Program().CurrentScenarioFile))
            return false;
        if (FileExists(Program().CurrentScenarioFile))
            return WriteScenario(tree, Program().CurrentScenarioFile);
        UpdateHistoryList("MRUs", Program().CurrentScenarioFile, true, 9);
    }
    return SaveScenarioAs(tree, choose);
}

int QuerySaveScenario(ClassicTree& tree, const ChooseScenarioFile& choose)
{
    const std::string ending = Program().CurrentScenarioFile.empty()
        ? "?"
        : " to '" + Program().CurrentScenarioFile + "'?";
    if (!ShellProgram().ScenarioModified)
        return 1;
    const bool ask = (!Program().CurrentScenarioFile.empty()
                         && Program().CurrentScenarioFile != ReadSetting("Default Scenario"))
        || ReadSettingBool("Show Save Warning");
    if (!ask)
        return 1;
    const int answer = ShowMessage(
        Msg("SAVE_QUERY_TAG") + ending, MessageIcon::Question, MessageButtons::YesNoCancel);
    if (answer == IDYES && !SaveScenario(tree, choose))
        return IDCANCEL;
    return answer;
}

bool ToggleDefaultScenario(const std::function<std::string()>& choose)
{
    if (!ReadSetting("Default Scenario").empty()) {
        WriteSetting("Default Scenario", "");
        return false;
    }
    const std::string file = choose ? choose() : std::string();
    if (file.empty())
        return false;
    RecordList<ItemSet> items;
    const bool read
        = ReadScenarioItems(items, file, nullptr, "0", PTYPE_ROUTE, PTYPE_HEADING, false);
    ClearRecordList(RECORD_ITEM_SET, items);
    if (!read)
        return false;
    WriteSetting("Default Scenario", file);
    return true;
}

std::string MissingScenarioFileText(const std::string& file)
{
    return Msg("GENERAL_NOT_FOUND1") + Msg("GENERAL_NOT_FOUND3") + file + Msg("GENERAL_NOT_FOUND4")
        + "Scenario File";
}

} // namespace quenby
