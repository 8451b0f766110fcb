// Writes the English texts of the program, the message catalogue and the captions and hints of
// its windows' controls, as a language module: the template from which the build makes the
// modules it ships. Run at build time under Qt's offscreen platform; nothing is shown or saved.
#include "core/messages.h"
#include "core/program_identity.h"
#include "core/shared_state.h"
#include "engine/shell_services.h"
#include "engine/ui/confirm_file_move_dialog.h"
#include "engine/ui/path_select_dialog.h"
#include "engine/ui/set_fixed_dialog.h"
#include "engine/ui/tsection_dialogs.h"
#include "shell/item_information.h"
#include "shell/languages.h"
#include "shell/shell_state.h"
#include "shell/ui/about_box.h"
#include "shell/ui/language_texts.h"
#include "shell/ui/launch_settings_dialog.h"
#include "shell/ui/main_form.h"
#include "shell/ui/shell_setup.h"
#include "shell/ui/splash_form.h"
#include "tools/ui/find_dialog.h"
#include "tools/ui/list_editor_dialog.h"
#include "tools/ui/list_editor_questions.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Enough of a host for a list editor to build its controls; nothing of it is used.
class IdleListEditorHost : public quenby::ListEditorHost {
public:
    quenby::ObjectTreeNode* SelectedNode() override { return nullptr; }
    void SelectNode(quenby::ObjectTreeNode*) override { }
    std::vector<quenby::ObjectTreeNode*> RouteNodes() override { return {}; }
    quenby::ListEditOutcome ApplyListEdit(
        const quenby::RecordList<quenby::ItemSet>&, uint32_t, quenby::RouteListsInfo&, int) override
    {
        return {};
    }
    QWidget* Window() override { return nullptr; }
    bool MaintenanceTabShown() override { return false; }
    bool ViewerAvailable(bool) override { return false; }
    void ShowItemInViewer(const quenby::ItemSet&) override { }
    void StartConBuilder() override { }
    void LaunchEditor(const quenby::ProgramLaunch&) override { }
    quenby::TextPane* InformationPane() override { return nullptr; }
    quenby::WhereUsedSearch* WhereUsed() override { return nullptr; }
    quenby::DuplicateFileQuestion& DuplicateQuestion() override { return m_duplicates; }
    void ShowInformationLater(const quenby::ItemSet&, quenby::TextPane*) override { }
    void ForgetPendingInformation() override { }
    std::string MenuCaption(const std::string&) override { return {}; }
    std::string MenuHint(const std::string&) override { return {}; }
    void FindInControl(QWidget*, bool) override { }
    bool CanFindNext(QWidget*) override { return false; }
    void SaveControlText(QWidget*) override { }
    void PrintControlText(QWidget*) override { }

private:
    quenby::DialogDuplicateFileQuestion m_duplicates;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <template file>\n", argv[0]);
        return 2;
    }
    quenby::ProgramState state;
    quenby::ScopedProgramState installedState(state);
    quenby::ShellState shellState;
    quenby::ScopedShellState installedShellState(shellState);
    quenby::StandardErrorMessages messages;
    state.MessageBox = &messages;
    QApplication app(argc, argv);
    quenby::LoadVersionInfo();

    quenby::LanguageModule module;
    for (const auto& [key, text] : quenby::EnglishMessages())
        module.messages[key] = text;
    quenby::ProgramWiring wiring;
    int result = 0;
    {
        quenby::TMainForm form(wiring.Services());
        quenby::CollectControlTexts(&form, module.controls);
        // The Easy page's labels whose captions the Information view uses.
        for (const auto& caption : quenby::INFORMATION_CAPTIONS)
            module.controls.try_emplace("MainForm." + std::string(caption.control) + ".Caption",
                std::string(caption.english));
        quenby::TGenericProgParamsBoxDlg launchSettings("", "", true, "", "", "", &form);
        quenby::CollectControlTexts(&launchSettings, module.controls);

        // The other dialogs, built as they open and never shown: their texts before the
        // showing fills in names, paths and counts.
        const auto collect
            = [&module](QWidget& dialog) { quenby::CollectControlTexts(&dialog, module.controls); };
        IdleListEditorHost host;
        const quenby::ListEditorQuestions questions;
        for (const auto family : { quenby::FilterEditor::Consists, quenby::FilterEditor::Paths,
                 quenby::FilterEditor::Stock }) {
            quenby::TEditListsDlg editor(family, 0, host, questions, &form);
            // Its menu's items take their texts, as it shows, from the catalogue and the main
            // window's menu.
            for (QAction* item : editor.PopupMenu()->actions())
                quenby::MarkRuntimeText(item);
            collect(editor);
        }
        const quenby::RecordList<quenby::ItemSet> noLots;
        quenby::TItemRightClickForm lotNumber(&form, noLots);
        collect(lotNumber);
        quenby::SearchTextSet search;
        quenby::TSearchParamsBoxDlg find(search, nullptr, &form);
        collect(find);
        quenby::TAboutBoxDlg about(&form);
        collect(about);
        quenby::TSplashForm splash([](quenby::StartupReport&) {}, nullptr);
        collect(splash);
        quenby::DialogDuplicateFileQuestion duplicates;
        quenby::TPathSelectDlg storageFolder(duplicates, &form);
        collect(storageFolder);
        quenby::TConfirmFileMoveDlg confirmMove(quenby::DuplicateFile {}, &form);
        collect(confirmMove);
        quenby::TSetFixedDlg fixedObjects(&form);
        collect(fixedObjects);
        quenby::RouteInfo route;
        quenby::QuietShell quiet;
        quenby::TTSECTIONParamsBoxDlg tsection(route, quiet, &form);
        collect(tsection);
        quenby::RecordList<quenby::ConflictInfo> conflicts;
        quenby::TTSECTIONChoiceBoxDlg tsectionChoice(conflicts, &form);
        collect(tsectionChoice);

        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out << quenby::LanguageModuleText(
            module, quenby::LCID_ENGLISH_UK, state.ProductNameText, state.ProductVersionText);
        out.close();
        result = out ? 0 : 1;
    }
    state.MessageBox = nullptr;
    return result;
}
