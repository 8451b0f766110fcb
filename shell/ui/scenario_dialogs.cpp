#include "shell/ui/scenario_dialogs.h"

#include "core/scripted_ui.h"
#include "core/text.h"
#include "core/ui/control_helpers.h"
#include "platform/file_system.h"

#include <QFileDialog>

namespace quenby {

namespace {

    const QString SCENARIO_FILTER = QStringLiteral("Quenby Scenario files (*.QBS)");

    // A scripted run without a script answerer would wait for nobody: the dialog is cancelled.
    bool Unanswerable(const ScriptedMessageBox* script)
    {
        return !script && ScriptedModeRequested();
    }

    std::string Chosen(QFileDialog& dialog)
    {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return ToWindowsPath(dialog.selectedFiles().first().toStdString());
    }

} // namespace

std::string ShowSaveScenarioDialog(
    const std::string& file, const std::string& folder, ScriptedMessageBox* script)
{
    const std::string title = "Save Quenby Scenario";
    const std::string start = file.empty() ? folder : file;
    if (script) {
        const std::string chosen = script->ChooseFile(title, start);
        return chosen.empty() || !ExtractFileExt(chosen).empty() ? chosen : chosen + ".QBS";
    }
    if (Unanswerable(script))
        return {};
    QFileDialog dialog(MainForm(), QString::fromStdString(title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(SCENARIO_FILTER);
    dialog.setDefaultSuffix(QStringLiteral("QBS"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!start.empty())
        dialog.selectFile(QString::fromStdString(NativePath(start)));
    return Chosen(dialog);
}

std::string ShowOpenScenarioDialog(
    const std::string& title, const std::string& folder, ScriptedMessageBox* script)
{
    if (script) {
        // The dialog itself never accepts a file that is not there.
        const std::string chosen = script->ChooseFile(title, folder);
        return FileExists(chosen) ? chosen : std::string();
    }
    if (Unanswerable(script))
        return {};
    QFileDialog dialog(MainForm(), QString::fromStdString(title));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(SCENARIO_FILTER);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!folder.empty())
        dialog.setDirectory(QString::fromStdString(NativePath(folder)));
    return Chosen(dialog);
}

} // namespace quenby
