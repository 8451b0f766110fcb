#include "shell/startup_settings.h"

#include "core/file_helpers.h"
#include "core/launch.h"
#include "core/messages.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "engine/store_folder_setup.h"
#include "engine/unstore_everything.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "shell/shell_links.h"
#include "shell/shell_state.h"

#include <cstdlib>
#include <filesystem>

namespace quenby {

namespace {
    struct OutsideTool {
        const char* subkey;
        const char* value;
        const char* appPath;
    };
    constexpr OutsideTool OUTSIDE_TOOLS[] = {
        { "ConBuilder", "CB EXE Path", "ConBuilder.exe" },
        { "Route_Riter", "RR EXE Path", "Route_Riter.exe" },
        { "Editor", "Editor EXE Path", "WordPad.exe" },
        { "RailDriver", "RD EXE Path", "RDMgr.exe" },
    };
    const std::string APP_PATHS_KEY = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

    int Ask(const std::string& text, MessageIcon icon = MessageIcon::Question)
    {
        return ShowMessage(text, icon, MessageButtons::YesNo);
    }

    std::string StripOneQuotePair(const std::string& text)
    {
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            return text.substr(1, text.size() - 2);
        return text;
    }

    bool FirstSetUp(const std::string& mstsPath, const ShellLinks& links)
    {
        Program().MstsFolder.clear();
        if (Ask(Msg("SELECT_MSTS_FOLDER_TAG1")) != IDYES) {
            if (!ServiceWired(links.SelectFolder, "SelectFolder"))
                return false;
            const std::string chosen = links.SelectFolder(
                mstsPath, Msg("SELECT_MSTS_FOLDER_TAG2"), Msg("SELECT_MSTS_FOLDER_TAG7"));
            Program().MstsFolder = ExcludeTrailingBackslash(chosen);
            if (Program().MstsFolder.empty()) {
                if (Ask(Msg("SELECT_MSTS_FOLDER_TAG3") + Msg("SELECT_MSTS_FOLDER_TAG1")) != IDYES)
                    return false;
            }
        }
        WriteRegistryString(SETTINGS_KEY, "Fixed MSTS Path", Program().MstsFolder);
        if (Program().MstsFolder.empty())
            Program().MstsFolder = ExcludeTrailingBackslash(mstsPath);
        if (!ValidateMstsFolder(Program().MstsFolder))
            return false;
        if (!EnsureExclusionLists(Program().MstsFolder))
            return false;
        if (!ServiceWired(links.SetUpStorageFolder, "SetUpStorageFolder")
            || !links.SetUpStorageFolder())
            return false;
        WriteRegistryString(SETTINGS_KEY, "Everything Unstored", "true");
        WriteRegistryString(SETTINGS_KEY, "Selected Unstored", "");
        WriteRegistryString(SETTINGS_KEY, "MSTS EXE Path",
            ReadRegistryString(MSTS_KEY, "EXE Path") + "\\" + "TRAIN.EXE");
        return true;
    }

    bool NormalStart(const std::string& mstsPath)
    {
        const std::string fixed = ReadSetting("Fixed MSTS Path");
        Program().MstsFolder = ExcludeTrailingBackslash(fixed.empty() ? mstsPath : fixed);
        if (!ValidateMstsFolder(Program().MstsFolder))
            return false;
        if (!EnsureExclusionLists(Program().MstsFolder))
            return false;
        const std::string lastUsed = ReadSetting("Last Used MSTS Folder");
        if (lastUsed != Program().MstsFolder) {
            if (!ReadSettingBool("Everything Unstored") && !lastUsed.empty()
                && CountFiles(ReadSetting("Store Path"), "0", -1) > 1) {
                SetStatusDetail("");
                Messages().Show(Program().ProductNameText + " - " + Msg("WARNING_LEG"),
                    Msg("CHANGED_MSTS"), MessageIcon::Warning, MessageButtons::Ok);
            }
            WriteRegistryString(SETTINGS_KEY, "Last Used MSTS Folder", Program().MstsFolder);
        }
        return true;
    }

    void FindOutsideTools()
    {
        for (const OutsideTool& tool : OUTSIDE_TOOLS) {
            const std::string key = SETTINGS_KEY + "\\" + tool.subkey;
            if (!ReadRegistryString(key, tool.value).empty())
                continue;
            const std::string appKey = APP_PATHS_KEY + tool.appPath;
            if (!RegistryKeyExists(RegistryRoot::LocalMachine, appKey))
                continue;
            WriteRegistryString(key, tool.value,
                ExpandEnvironmentText(ReadRegistryValue(RegistryRoot::LocalMachine, appKey, "")));
        }
    }

    void FindViewer()
    {
        ShellState& shell = ShellProgram();
        shell.ScreenshotFolder.clear();
        const std::string sviewKey = SETTINGS_KEY + "\\SVIEW";
        shell.SviewExePath = ReadRegistryString(sviewKey, "SVIEW EXE Path");
        if (shell.SviewExePath.empty()) {
            const std::string type = ReadRegistryValue(RegistryRoot::ClassesRoot, ".s", "");
            std::string command;
            if (!type.empty())
                command = ExpandEnvironmentText(ReadRegistryValue(
                    RegistryRoot::ClassesRoot, type + "\\shell\\View\\command", ""));
            if (!command.empty()) {
                const size_t placeholder = command.find(" \"%1\"");
                if (placeholder != std::string::npos)
                    command = StripOneQuotePair(command.substr(0, placeholder));
                shell.SviewExePath = command;
                WriteRegistryString(sviewKey, "SVIEW EXE Path", shell.SviewExePath);
            }
        }
        // The 3D viewer is the program's own; whether it can draw here (ViewerControlRegistered)
        // is known to the program's wiring, not found in the registry.
        shell.ScreenshotFolder = ReadSetting("screenshotLocation");
        if (shell.ScreenshotFolder.empty())
            shell.ScreenshotFolder = ReadRegistryValue(RegistryRoot::CurrentUser,
                "Software\\VB and VBA Program Settings\\Kestrin\\MSTS Shape Viewer",
                "screenshotLocation");
        const std::string noViewer = ProgramFolder() + "\\NOVIEWER.TXT";
        if (ProgramFolder().find('\\') != std::string::npos
                ? FileExists(noViewer)
                : std::filesystem::exists(ProgramFolder() + "/NOVIEWER.TXT"))
            shell.ViewerSuppressed = true;
    }
} // namespace

std::string ProgramFilePath()
{
    std::error_code error;
    const std::string native = std::filesystem::read_symlink("/proc/self/exe", error).string();
    const std::string windows = ToWindowsPath(native);
    return windows.empty() ? native : windows;
}

std::string ProgramFolder()
{
    const std::string file = ProgramFilePath();
    const size_t cut = file.find_last_of(file.find('\\') != std::string::npos ? '\\' : '/');
    return cut == std::string::npos ? file : file.substr(0, cut);
}

std::string LastCloseText(int64_t secondsSinceEpoch)
{
    return FormatGeneral(LocalDateTimeNumber(secondsSinceEpoch), 15);
}

int32_t LastCloseFileDate(const std::string& text)
{
    double days = 0;
    if (!TextToDouble(text, days))
        return 0;
    const std::optional<int64_t> moment = SecondsOfLocalDateTimeNumber(days);
    return moment ? ToDosDateTime(*moment) : 0;
}

bool ProcessStartupSettings(const ShellLinks& links)
{
    if (!RegistryKeyExists(RegistryRoot::LocalMachine, MSTS_KEY)) {
        ShowMessage(Msg("NO_MSTS_INSTALLED_LEG"), MessageIcon::Error);
        return false;
    }
    const std::string mstsPath = ReadRegistryString(MSTS_KEY, "Path");
    if (mstsPath.empty()) {
        ShowMessage(Msg("NO_MSTS_PATH_LEG"), MessageIcon::Error);
        return false;
    }
    Program().StoreFolder = ExcludeTrailingBackslash(ReadSetting("Store Path"));
    const StoreFolderCheck check = Program().StoreFolder.empty()
        ? StoreFolderCheck { StoreFolderState::Ready }
        : CheckStoreFolder();
    ShellProgram().DataFolderMadeAtStart = check.dataFolderMade;
    if (check.state == StoreFolderState::Unreadable
        || check.state == StoreFolderState::DataFolderNotMade) {
        // Nothing tells that the folder went: the registration stays for the next start.
        ShowError(StoreFolderProblemText(check));
        return false;
    }
    if (check.state != StoreFolderState::Ready) {
        if (Ask(StoreFolderProblemText(check) + " " + Msg("QUENBY_FOLDER_MOVED3")) == IDYES)
            return false;
        // No is the safe default of this question.
        if (ShowMessage(
                Msg("RESET_QUENBY_FOLDER"), MessageIcon::Question, MessageButtons::YesNoDefaultNo)
            != IDYES)
            return false;
        Program().StoreFolder.clear();
        if (!DeleteRegistryKeyTree(SETTINGS_KEY))
            return false;
    }
    bool result
        = Program().StoreFolder.empty() ? FirstSetUp(mstsPath, links) : NormalStart(mstsPath);
    if (!result)
        return false;
    if (CheckRestoreFolders("0", true))
        result = false;
    const std::string self = ProgramFilePath();
    if (ReadSetting("QB EXE Path") != self)
        WriteRegistryString(SETTINGS_KEY, "QB EXE Path", self);
    FindOutsideTools();
    FindViewer();
    return result;
}

} // namespace quenby
