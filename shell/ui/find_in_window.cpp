#include "shell/ui/find_in_window.h"

#include "content/content_scope.h"
#include "core/scripted_ui.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "shell/shell_state.h"
#include "shell/tree_find.h"
#include "tools/ui/find_dialog.h"

#include <QApplication>
#include <QTextEdit>

namespace quenby {

void FindTextInControl(QWidget* control, const FindTarget& target)
{
    SearchTextSet& state = ShellProgram().SearchState;
    state.LastControl = control;
    if (state.NewSearch)
        ResetSearch(state);
    bool found = false;
    if (control && control == target.treeView && target.tree) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        StatusScope status("SEARCH");
        ContentScope scope { ProgramCollection(), Program().Lots };
        found = FindTextInClassicTree(state, *target.tree, scope, control);
        QApplication::restoreOverrideCursor();
    } else if (auto* pane = qobject_cast<QTextEdit*>(control)) {
        found = FindTextInRichEdit(state, pane);
    }
    state.NewSearch = false;
    if (!found && Program().MessageBox)
        ReportSearchMiss(state, *Program().MessageBox);
}

void FindCommand(QWidget* control, bool findNext, const FindTarget& target, QWidget* owner)
{
    SearchTextSet& state = ShellProgram().SearchState;
    if (findNext && CanFindNext(state, control)) {
        FindTextInControl(control, target);
        return;
    }
    // Nobody could answer the dialog in the scripted mode: it counts as cancelled.
    if (ScriptedModeRequested())
        return;
    TSearchParamsBoxDlg dialog(state, control, owner);
    if (dialog.exec() == QDialog::Accepted)
        FindTextInControl(control, target);
}

} // namespace quenby
