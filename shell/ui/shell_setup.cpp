#include "shell/ui/shell_setup.h"

#include "core/scripted_ui.h"
#include "core/shared_state.h"
#include "core/ui/control_helpers.h"
#include "core/ui/folder_picker.h"
#include "engine/ui/confirm_file_move_dialog.h"
#include "engine/ui/path_select_dialog.h"
#include "engine/ui/tsection_dialogs.h"
#include "shell/command_line.h"
#include "shell/shell_state.h"
#include "shell/startup_work.h"
#include "shell/ui/find_in_window.h"
#include "shell/ui/list_editor_launch.h"
#include "shell/ui/main_form.h"
#include "shell/ui/scenario_dialogs.h"
#include "shell/ui/splash_form.h"
#include "tools/ui/list_editor_dialog.h"
#include "tools/where_used.h"
#include "viewer/ui/program_viewers.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTreeView>

namespace quenby {

ProgramWiring::ProgramWiring(ScriptedMessageBox* script)
    : m_whereUsed(std::make_unique<ToolsWhereUsedSearch>())
    , m_duplicateQuestion(std::make_unique<DialogDuplicateFileQuestion>())
{
    // The survey prints its analysis of the items in error, and follows the partial-route
    // closure, through the where-used searches; a move that meets a differing file asks the user.
    m_services.engine.whereUsed = m_whereUsed.get();
    m_services.engine.duplicateQuestion = m_duplicateQuestion.get();
    ShellLinks& links = m_services.links;
    links.SelectFolder
        = [](const std::string& start, const std::string& prompt, const std::string& suffix) {
              return SelectFolder(start, prompt, suffix);
          };
    DuplicateFileQuestion& question = *m_duplicateQuestion;
    links.SetUpStorageFolder = [&question] {
        // A dialog that nobody can answer would hold the scripted run for ever.
        if (ScriptedModeRequested())
            return false;
        TPathSelectDlg dialog(question, nullptr);
        return dialog.exec() == QDialog::Accepted;
    };
    links.ShowTSectionChoice = [](RecordList<ConflictInfo>& rows) {
        if (ScriptedModeRequested())
            return false;
        TTSECTIONChoiceBoxDlg dialog(rows, MainForm());
        return dialog.exec() == QDialog::Accepted;
    };
    links.ChooseScenarioFile = [script](const std::string& file, const std::string& folder) {
        return ShowSaveScenarioDialog(file, folder, script);
    };
    links.ChooseOpenScenarioFile = [script](const std::string& title, const std::string& folder) {
        return ShowOpenScenarioDialog(title, folder, script);
    };
    FillWindowlessHooks(m_services);
}

ProgramWiring::~ProgramWiring() = default;

void ConnectMainForm(
    ProgramServices& services, TMainForm& form, std::optional<std::string> firstArgument)
{
    // The status bar, the Information pane and the busy state every floor reports to.
    Program().MainWindow = &form.Host();
    services.engine.shell = &form;
    services.engine.explore = &form.Explore();
    services.hooks.RefreshEasyPage = [&form] { form.Easy().RefreshEasyPage(-1); };
    services.hooks.CheckForNewActivitySaves = [&form] {
        CheckForNewActivitySaves(form.Tree(), form, [&form] {
            if (auto* save = qobject_cast<QAction*>(form.Control("Save1")))
                save->trigger();
        });
    };
    services.easyRefresh
        = [&form](FormControls&, const ClassicTree&) { form.Easy().RefreshEasyPageState(); };
    form.Explore().SetReloadSavedExplores([&form] { form.Easy().ReloadSavedExplores(); });
    services.hooks.ShowEasyBackground = [&form] { form.ShowEasyBackground(); };
    services.hooks.ChooseStartupLanguage = [&form] { return form.ChooseStartupLanguage(); };
    services.links.LaunchProgram
        = [&form](const std::string& path, const std::string& params, const std::string& label,
              bool noWait, int mode, bool minimise) {
              return form.LaunchProgram(path, params, label, noWait, mode, minimise);
          };
    services.links.RaiseWindow = [&form](const std::string& windowClass, const std::string& title) {
        return form.RaiseWindow(windowClass, title);
    };
    // The viewer windows live beside the main window and go before it: its close closes them all.
    // They draw with OpenGL, which not every display offers.
    ShellProgram().ViewerControlRegistered = ViewerCanDraw();
    const auto viewers = std::make_shared<ProgramViewers>(&form, form.ProgramLauncher(), [] {
        const ShellState& shell = ShellProgram();
        return ViewerConfig { shell.ViewerControlRegistered, shell.ViewerSuppressed,
            shell.SviewExePath, shell.ScreenshotFolder };
    });
    services.links.ShowItemInViewer
        = [viewers](const ItemSet& item) { viewers->ShowItemInViewer(item); };
    services.hooks.ServiceViewerWindows
        = [viewers](bool closeAll) { viewers->ServiceViewerWindows(closeAll); };
    services.links.ShowListEditor = [&services, &form](int editor, int mode) {
        const int result = OpenListEditor(
            form, services, static_cast<FilterEditor>(editor), mode, ListEditorQuestions {});
        return result == QDialog::Accepted ? 1 : 2;
    };
    services.links.FindInWindow = [&form](bool findNext) {
        FindCommand(QApplication::focusWidget(), findNext,
            FindTarget { &form.Tree(), form.ObjectView() }, &form);
    };
    services.hooks.RunStartupWork = [&services, &form, firstArgument] {
        const auto commandLine
            = [&services, &form](StartupReport& report, const std::string& argument) {
                  CommandLineWindow window;
                  window.controls = &form;
                  window.openScenarioFile
                      = [&form](const std::string& file) { form.OpenScenarioFile(file); };
                  window.applyAndLaunch = [&form] { return form.ApplyAndLaunch(false, -1); };
                  window.minimise
                      = [&form] { form.setWindowState(form.windowState() | Qt::WindowMinimized); };
                  window.startRouteControl = [&form] { return form.StartRouteControl(); };
                  ShellProgram().ExitStatus
                      = ProcessCommandLine(argument, report, window, services.engine);
              };
        TSplashForm splash(
            [&firstArgument, &commandLine](StartupReport& report) {
                RunStartupWork(report, ShellProgram().DataFolderMadeAtStart, firstArgument,
                    [&report, &commandLine](
                        const std::string& argument) { commandLine(report, argument); });
            },
            &form);
        splash.exec();
    };
}

} // namespace quenby
