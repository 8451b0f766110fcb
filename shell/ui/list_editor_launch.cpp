/*
 * Opens a list editor over the main window and lets it reach that window through a host object
 * that exists for the length of the call. The host answers the editor's questions about the tree,
 * applies its edits to the selected node and forwards viewing, searching, saving and printing. Two
 * things are kept in the shared shell state and so outlast the host: the pending information
 * request, shown from a zero timer, and the flag that asks for a refresh after an outside editor
 * was launched.
 */
#include "shell/ui/list_editor_launch.h"

#include "core/shared_state.h"
#include "core/ui/qt_panes.h"
#include "engine/shell_services.h"
#include "shell/item_information.h"
#include "shell/list_nodes.h"
#include "shell/program_services.h"
#include "shell/shell_state.h"
#include "shell/ui/find_in_window.h"
#include "shell/ui/main_form.h"
#include "shell/ui/text_panes.h"
#include "tools/ui/list_editor_dialog.h"

#include <QAction>
#include <QPrinter>
#include <QTimer>

namespace quenby {

namespace {

    // Holds references and owns nothing, so the form and the services must outlive it;
    // OpenListEditor keeps it on its stack while the dialog runs.
    class MainFormEditorHost : public ListEditorHost {
    public:
        MainFormEditorHost(TMainForm& form, ProgramServices& services)
            : m_form(form)
            , m_services(services)
        {
        }

        ObjectTreeNode* SelectedNode() override { return m_form.Tree().Selected(); }
        void SelectNode(ObjectTreeNode* node) override { m_form.SelectNode(node); }
        std::vector<ObjectTreeNode*> RouteNodes() override
        {
            std::vector<ObjectTreeNode*> routes;
            for (TreeNode* node : m_form.Tree().Nodes())
                if (node->Data()->PType == PTYPE_ROUTE)
                    routes.push_back(node);
            return routes;
        }
        ListEditOutcome ApplyListEdit(const RecordList<ItemSet>& current, uint32_t listKind,
            RouteListsInfo& info, int mode) override
        {
            // The edit goes to the node selected at this moment, not to one remembered from when
            // the editor opened.
            ClassicTree& tree = m_form.Tree();
            return ApplyListEditToTree(tree, tree.Selected(), ProgramCollection(), current,
                listKind, info, mode, *Program().MessageBox);
        }
        QWidget* Window() override { return &m_form; }
        bool MaintenanceTabShown() override
        {
            // Page 1 is the Classic page, the second tab added to the main page control. The
            // maintenance tab counts as shown only while that page is in front.
            return m_form.MainPage() == 1 && !m_form.SimulationTabShown();
        }
        bool ViewerAvailable(bool stock) override
        {
            // The viewer link must be wired in any case. A registered control then serves all
            // items; without it a stock item can still be shown if the SVIEW path is set, while
            // any other item gets false.
            const ShellState& shell = ShellProgram();
            return m_services.links.ShowItemInViewer
                && (shell.ViewerControlRegistered || (stock && !shell.SviewExePath.empty()));
        }
        void ShowItemInViewer(const ItemSet& item) override
        {
            if (m_services.links.ShowItemInViewer)
                m_services.links.ShowItemInViewer(item);
        }
        void StartConBuilder() override
        {
            // Triggering the menu item keeps its enabled state and handler in charge; a disabled
            // item makes this do nothing.
            if (auto* action = qobject_cast<QAction*>(m_form.Control("StartCBMnu"));
                action && action->isEnabled())
                action->trigger();
        }
        void LaunchEditor(const ProgramLaunch& launch) override
        {
            m_form.LaunchProgramWithArguments(launch.Program, launch.Arguments);
            // The editor may have changed the file: the tree and the window are brought up to
            // date when the list editor closes.
            Program().TreeSynchronised = false;
            ShellProgram().MainFormRefreshPending = true;
        }
        TextPane* InformationPane() override { return m_form.Host().InformationPane(); }
        WhereUsedSearch* WhereUsed() override { return m_services.engine.whereUsed; }
        DuplicateFileQuestion& DuplicateQuestion() override
        {
            return *m_services.engine.duplicateQuestion;
        }
        void ShowInformationLater(const ItemSet& item, TextPane* pane) override
        {
            // There is one slot for the request. Three quick selections queue three timers: the
            // first to run shows the third item and empties the slot, and the other two find
            // nothing.
            PendingItemInfo& pending = ShellProgram().PendingInfo;
            pending.Item = item;
            pending.Pane = pane;
            // The next turn of the event loop shows the last of the selections made meanwhile.
            QTimer::singleShot(0, &m_form, [] {
                PendingItemInfo& request = ShellProgram().PendingInfo;
                if (!request.Item || !request.Pane)
                    return;
                // The request is copied and the slot emptied before the item is shown, so a new
                // request made during the display is not wiped out.
                const ItemSet item = *request.Item;
                TextPane* target = request.Pane;
                request = {};
                target->Clear();
                ShowItemInformation(item, target);
            });
        }
        void ForgetPendingInformation() override { ShellProgram().PendingInfo = {}; }
        std::string MenuCaption(const std::string& name) override { return m_form.Caption(name); }
        std::string MenuHint(const std::string& name) override { return m_form.Hint(name); }
        void FindInControl(QWidget* control, bool findNext) override
        {
            FindCommand(control, findNext, {}, control ? control->window() : nullptr);
        }
        bool CanFindNext(QWidget* control) override
        {
            // The prefix is needed: without it the name would mean this method, which hides the
            // free function.
            return quenby::CanFindNext(ShellProgram().SearchState, control);
        }
        void SaveControlText(QWidget* control) override
        {
            SaveTextPane(control, DialogSaveFileAsker(control ? control->window() : nullptr));
        }
        void PrintControlText(QWidget* control) override
        {
            QPrinter printer;
            PrintTextPane(
                control, printer, DialogPrintConfirm(control ? control->window() : nullptr));
        }

    private:
        TMainForm& m_form;
        ProgramServices& m_services;
    };

} // namespace

int OpenListEditor(TMainForm& form, ProgramServices& services, FilterEditor family, int mode,
    const ListEditorQuestions& questions)
{
    MainFormEditorHost host(form, services);
    const int result = ShowListEditor(family, mode, host, questions, &form);
    ShellState& shell = ShellProgram();
    // A cancelled editor still leads to a refresh when it launched an outside program, because
    // LaunchEditor has set the flag.
    if (result == QDialog::Accepted || shell.MainFormRefreshPending) {
        Program().TreeSynchronised = false;
        form.RefreshState();
        shell.MainFormRefreshPending = false;
    }
    return result;
}

} // namespace quenby
