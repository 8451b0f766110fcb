// The main window's Classic-page commands, the Reports menu and the folder and TSECTION.DAT
// settings: each control is connected to its handler here.
#include "shell/ui/main_form.h"

#include "core/program_identity.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/user_interface.h"
#include "engine/unstore_everything.h"
#include "shell/classic_commands.h"
#include "shell/list_nodes.h"
#include "shell/main_form_state.h"
#include "shell/report_commands.h"
#include "shell/ui/command_controls.h"
#include "tools/available_filter.h"
#include "tools/where_used.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QScreen>
#include <QTabWidget>

namespace quenby {

void TMainForm::ConnectClassicCommands()
{
    const auto on = [this](const char* name, auto handler) {
        QObject* control = Control(name);
        if (auto* action = qobject_cast<QAction*>(control))
            connect(action, &QAction::triggered, this, handler);
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            connect(button, &QAbstractButton::clicked, this, handler);
    };
    const ShellLinks& links = m_services.links;

    on("UnstoreBtn", [this] { UnstoreBtnClick(); });
    for (const char* name : { "UnStoreThisRouteOnlyMnu", "UnStoreThisActivityOnlyMnu" })
        on(name, [this] {
            SetSelectedNodeState(STORE_IND_IN_USE, true);
            RefreshState();
        });
    for (const char* name : { "IncludeExploreModeCbx", "IncludeExploreModePathsCbx",
             "LaunchMSTSCbx", "PartialRouteCbx", "AllStockCbx", "DefaultRoutesCbx", "EveryThingCbx",
             "StartRDCbx", "ActStartRDCbx", "ExpStartRDCbx" })
        on(name, [this, name] {
            if (ClassicOptionClicked(*this, m_tree, name))
                RefreshState();
        });
    on("UnStoreCompletely", [this] {
        UnstoreEverything(true, nullptr, m_services.engine);
        RefreshState();
    });

    for (const char* name : { "AddExploreModeConsistsBtn", "AddExploreModePathsBtn",
             "AddExploreModeConsistMnu", "AddMaintenanceConsistsMnu", "AddExploreModePathsMnu",
             "AddMaintenancePathsMnu", "AddMaintenanceStockMnu" })
        on(name, [this, &links] { EditSelectedList(m_tree.Selected(), links); });
    for (const char* name : { "AddPathListMnu", "AddConsistListMnu", "AddStockListMnu" })
        on(name, [this, &links] { OpenListEditorForNode(m_tree.Selected(), 2, links); });
    const struct {
        const char* name;
        FilterEditor editor;
    } viewAll[] = {
        { "ViewAllConsistsMnu", FilterEditor::Consists },
        { "ViewAllStockItemsMnu", FilterEditor::Stock },
        { "ViewAllPathsMnu", FilterEditor::Paths },
    };
    for (const auto& entry : viewAll)
        on(entry.name, [&links, editor = entry.editor] {
            if (ServiceWired(links.ShowListEditor, "ShowListEditor"))
                links.ShowListEditor(static_cast<int>(editor), 0);
        });
    const struct {
        const char* name;
        int state;
        bool exclusive;
    } activation[] = {
        { "ActivatePathListMnu", STORE_IND_LIST_ON, false },
        { "ActivateConsistListMnu", STORE_IND_LIST_ON, false },
        { "ActivateStockListMnu", STORE_IND_LIST_ON, false },
        { "DeActivatePathListMnu", STORE_IND_LIST_OFF, false },
        { "DeActivateConsistListMnu", STORE_IND_LIST_OFF, false },
        { "DeActivateStockListMnu", STORE_IND_LIST_OFF, false },
        { "ActivateThisPathListOnlyMnu", STORE_IND_LIST_ON, true },
        { "ActivateThisConsistListOnlyMnu", STORE_IND_LIST_ON, true },
        { "ActivateThisStockListOnlyMnu", STORE_IND_LIST_ON, true },
    };
    for (const auto& entry : activation)
        on(entry.name, [this, state = entry.state, exclusive = entry.exclusive] {
            ActivateListNodes(m_tree, m_tree.Selected(), state, exclusive, ProgramCollection());
            RefreshState();
        });
    on("StatisticsMnu", [this] { ReportStatistics(m_host->InformationPane()); });
    const struct {
        const char* name;
        int mode;
    } complete[] = {
        { "WhereUsedNoUnusedMnu", WHERE_USED_MODE_NO_UNUSED },
        { "UnusedItemsMnu", WHERE_USED_MODE_UNUSED },
        { "WhereUsedCompleteMnu", WHERE_USED_MODE_ALL },
    };
    for (const auto& entry : complete)
        on(entry.name, [this, mode = entry.mode] {
            BusyScope busy;
            ScopedHourglass hourglass;
            ReportWhereUsedComplete(mode, m_host->InformationPane());
        });
    for (const char* name : { "WhereUsedMnu", "WhereUsedMnu1", "WhereUsedMnu2" })
        on(name, [this] { ReportWhereUsedOfNode(m_tree.Selected(), m_host->InformationPane()); });
    on("RebuildCachesMnu", [] { RebuildCacheFiles(); });
    on("CheckAttributes", [this] { CheckAttributesOfFolders(m_host->InformationPane()); });
    for (const bool next : { false, true })
        on(next ? "FindNextMnu" : "FindMnu", [&links, next] {
            if (ServiceWired(links.FindInWindow, "FindInWindow"))
                links.FindInWindow(next);
        });
}

void TMainForm::UnstoreBtnClick()
{
    if (Program().BusyMode)
        return;
    PrepareWindow window;
    window.querySaveScenario = [this] { return QuerySaveScenario(nullptr); };
    const auto screenSize = [this] {
        const QScreen* shown = screen();
        return shown ? shown->geometry().size() : QSize();
    };
    window.screenWidth = [screenSize] { return screenSize().width(); };
    window.screenHeight = [screenSize] { return screenSize().height(); };
    window.closeSilently = [this] { close(); };
    if (!PrepareForMaintenance(*this, m_tree, window, m_services))
        RefreshState();
}

bool TMainForm::CommandBuilt(std::string_view name, const QObject* control) const
{
    return HasHandler(control) && CommandWired(name, m_services.links);
}

void TMainForm::DisableUnbuiltCommands()
{
    for (const auto& [name, control] : m_controls) {
        if (CommandBuilt(name, control))
            continue;
        if (auto* action = qobject_cast<QAction*>(control); action && !action->menu())
            action->setEnabled(false);
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->setEnabled(false);
    }
}

} // namespace quenby
