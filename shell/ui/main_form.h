#pragma once
// The main window: the Easy and Classic pages, the object tree with the Information pane, the
// status bar, the menus and buttons; its start-up, main timer and close.

#include "core/launch.h"
#include "core/ui/main_window_host.h"
#include "core/ui/qt_launch_host.h"
#include "engine/shell_services.h"
#include "shell/classic_tree.h"
#include "shell/easy_page.h"
#include "shell/explore_services.h"
#include "shell/form_controls.h"
#include "shell/program_services.h"
#include "shell/scenario_query.h"
#include "shell/ui/single_instance.h"
#include "shell/window_layout.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>
#include <string>
#include <unordered_map>

class QAction;
class QHBoxLayout;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QMenu;
class QPrinter;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTextEdit;
class QTimeEdit;
class QToolBar;
class QTreeView;

namespace quenby {

class EasyBackgroundPicture;
struct LaunchSettingsRow;
class ObjectTreeModel;

class TMainForm : public QMainWindow,
                  public FormControls,
                  public TreeObserver,
                  public ShellServices {
    Q_OBJECT
public:
    // services: what its commands are given; main fills the window's own part (ConnectMainForm)
    // before FormShow.
    explicit TMainForm(ProgramServices& services);
    ~TMainForm() override;

    // All start-up work, before the window is first shown. False when the program must end
    // now; the close handler has then not run and nothing of the close is written.
    bool FormShow();
    void Timer1Timer();
    // The close handler: false refuses the close.
    bool FormClose();

    // The Easy page's background picture from the program's folder (Tag 1 while the file is
    // there); it decides whether the page's panels are docked or placed by the resize.
    void ShowEasyBackground();
    // The folder whose BACKGRND.JPG is the picture: the program's own unless a test sets another.
    void SetProgramFolder(const std::string& windowsFolder);
    const EasyBackgroundPicture* EasyBackground() const { return m_background; }

    // The Edit menu's items follow the control that has the focus.
    void EditMnuClick();
    // The popup shared by the text-bearing controls, rebuilt at each opening.
    QMenu* MainFormPopup() const { return m_popup; }

    ClassicTree& Tree() { return m_tree; }
    QTreeView* ObjectView() const { return m_objectView; }
    QTextEdit* Information() const { return InformationMemo; }
    QtMainWindowHost& Host() { return *m_host; }
    // The explore session's services, for the engine's and the launcher's calls.
    EasyExploreServices& Explore() { return *m_explore; }
    // The Easy page's lists and commands.
    EasyPage& Easy() { return *m_easy; }
    // The route's picture behind the Easy page; false, with the background as it was, when it
    // cannot be read.
    bool ShowRoutePicture(const std::string& windowsPath);
    // A control or menu item by its name; nullptr, after an internal error, when there is none.
    QObject* Control(std::string_view name) const;
    // The launcher and the window finder, for the services' links.
    int LaunchProgram(const std::string& path, const std::string& params, const std::string& label,
        bool noWait, int mode, bool minimise);
    bool RaiseWindow(const std::string& windowClass, const std::string& title);
    Launcher& ProgramLauncher() { return *m_launcher; }
    // Starts a program with its arguments apart and waits for it, the window minimised meanwhile;
    // -1 when it did not start (reported).
    int LaunchProgramWithArguments(
        const std::string& path, const std::vector<std::string>& arguments);

    // Commands of the Classic page.
    void GoBtnClick();
    // "Show Selected Item in Viewer" of the Consists and Stock menus.
    void SVIEWMnuClick();
    void StoreBtnClick(int state);
    void QuenbyObjectsChange();
    void RefreshState();
    void ShowSelectedNodeInformation() override;
    // The absolute tree index to select after a launch; -1 none.
    bool ApplyAndLaunch(bool silent, int reselectIndex);
    // The start-up language with the Language menu; false when none is usable (the menu is then
    // disabled by the start-up).
    bool ChooseStartupLanguage();
    // Every window's texts, the messages included, in another loaded language; the pages, the
    // placement and the layout are kept.
    void SwitchLanguage(int lcid);
    // The program's file, beside which the language modules and the manual lie.
    std::string ProgramFile() const;
    // Route Control after its checks; false when a check refused or the start failed.
    bool StartRouteControl();
    void UninstallQuenby1Click();
    // Loads a scenario into the tree, records its folder and puts it first in the recent files.
    void OpenScenarioFile(const std::string& file);

    // The File menu's scenario commands, the recent files and the default-scenario option.
    void New1Click();
    void Open1Click();
    void ExitBtnClick();
    // Run as the File menu opens: the recent files, shown on the Classic page only.
    void File1Click();
    // The recent file at that position of the list, read afresh.
    void MRU0Click(int index);
    void DefaultScenarioMnuClick();

    // FormControls
    void SetEnabled(std::string_view name, bool enabled) override;
    bool IsEnabled(std::string_view name) const override;
    void SetVisible(std::string_view name, bool visible) override;
    bool IsVisible(std::string_view name) const override;
    void SetChecked(std::string_view name, bool checked) override;
    bool IsChecked(std::string_view name) const override;
    void SetCaption(std::string_view name, const std::string& caption) override;
    std::string Caption(std::string_view name) const override;
    void SetHint(std::string_view name, const std::string& hint) override;
    std::string Hint(std::string_view name) const override;
    void SetPicture(std::string_view name, int index) override;
    void DisableMenuItems(std::string_view name) override;
    int PageIndex(std::string_view name) const override;
    void SetPageIndex(std::string_view name, int index) override;
    void SetRows(std::string_view name, const std::vector<std::string>& rows) override;
    void SetRowIndex(std::string_view name, int index) override;
    int RowIndex(std::string_view name) const override;
    void SetWindowCaption(const std::string& caption) override;
    std::string WindowCaption() const override;

    // ShellServices
    ObjectTree* QuenbyObjects() override { return &m_tree; }
    void LoadObjectTree(const std::string& scenarioFile, int index) override;
    void RefreshMainFormState() override { RefreshState(); }
    int QuerySaveScenario(const void* sender) override;
    bool SimulationTabShown() const override;
    void ShowSimulationTab() override;
    void ClearOpenScenarioFileName() override { }
    void SelectNode(ObjectTreeNode* node) override;
    void SetSelectedNodeState(int state, bool only) override;
    bool SelectDefaultRoutes() override;
    int MainPage() const override;
    int ActivityExploreTab() const override;

    // TreeObserver
    void TreeAboutToReset() override;
    void TreeReset() override;
    void NodesAboutToBeInserted(TreeNode* parent, int first, int last) override;
    void NodesInserted(TreeNode* parent, int first, int last) override;
    void NodesAboutToBeRemoved(TreeNode* parent, int first, int last) override;
    void NodesRemoved(TreeNode* parent, int first, int last) override;
    void NodeChanged(TreeNode* node) override;
    void NodeExpansionChanged(TreeNode* node) override;
    void SelectionChanged(TreeNode* node) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class FormHost;
    void BuildMenus();
    void BuildClassicPage(QWidget* page);
    void BuildEasyPage(QWidget* page);
    void Register(QObject* object, const char* name);
    QAction* AddAction(QMenu* menu, const char* name, const char* caption, const char* hint = "",
        bool checkable = false);
    QMenu* AddMenu(QMenu* parent, const char* name, const char* caption);
    void RestoreWindowPlacement();
    void LayoutEasyPage();
    void ApplyLargeFontConstraints();
    void ViewRefreshClick();
    // Connects the scenario commands and puts the recent files' items into the File menu.
    void WireScenarioCommands();
    // The Classic page's commands and the Reports menu (main_form_commands).
    void ConnectClassicCommands();
    void UnstoreBtnClick();
    // False for a control that nothing handles, or whose link is empty (no viewer here): it stays
    // disabled.
    bool CommandBuilt(std::string_view name, const QObject* control) const;
    void DisableUnbuiltCommands();
    void SaveTreeWidth();
    // The tree at m_treeWidth, the Information pane beside it, at the window's width.
    void ApplyTreeWidth();
    void RaiseFromOtherStart();
    void BusyMenuClick();
    // A dialog of the window, shown modally; false when it ended without OK.
    bool RunModal(QDialog& dialog);
    void LaunchSettingsClick(const LaunchSettingsRow& row);
    void StorageFolder1Click();
    void FixedObjects1Click();
    void BuildLanguageMenu();
    void LanguageItemMnuClick(QAction* item);
    void TSectionMnuClick();
    void SetTSECTIONMnuClick();
    bool CancelMenuWhenBusy();
    void PruneActivityCache();
    int ListMode() const;
    // The save dialog through the services' link; an empty link is an internal error.
    ChooseScenarioFile ScenarioChooser() const;
    // The open dialog under the title of that message key; empty when cancelled or not wired.
    std::string ChooseScenarioToOpen(const char* titleKey) const;

    ProgramServices& m_services;
    std::unique_ptr<QtMainWindowHost> m_host;
    std::unique_ptr<DesktopWindows> m_desktop;
    std::unique_ptr<QtLaunchHost> m_launchHost;
    std::unique_ptr<EasyExploreServices> m_explore;
    class EasyWindow;
    std::unique_ptr<EasyWindow> m_easyWindow;
    std::unique_ptr<EasyPage> m_easy;
    std::unique_ptr<QtTextPane> m_routeDescriptionPane;
    std::unique_ptr<QtTextPane> m_activityDetailsPane;
    std::unique_ptr<QtTextPane> m_exploreDetailsPane;
    QTimeEdit* StartTimePck = nullptr;
    void ConnectEasyPage();
    std::unique_ptr<Launcher> m_launcher;
    ClassicTree m_tree;
    ObjectTreeModel* m_model = nullptr;
    SingleInstance m_instance;
    std::unordered_map<std::string, QObject*> m_controls;
    bool m_syncingView = false;
    bool m_started = false;
    bool m_closing = false;

    QTimer Timer1;
    QTimer m_changeDelay;
    QWidget* m_pageFrame = nullptr;
    QTabWidget* MainPageControl = nullptr;
    QTabWidget* SimulationMaintPageControl = nullptr;
    QTabWidget* ActivityExplorePageCntrl = nullptr;
    QTreeView* m_objectView = nullptr;
    QTextEdit* InformationMemo = nullptr;
    QSplitter* SplitterPnl = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QWidget* m_easyPage = nullptr;
    QHBoxLayout* m_easyLayout = nullptr;
    EasyBackgroundPicture* m_background = nullptr;
    std::string m_programFolder;
    QMenu* m_popup = nullptr;
    std::unique_ptr<QPrinter> m_printer; // what Print and Print Setup share
    int m_treeWidth = DESIGN_TREE_WIDTH;
};

} // namespace quenby
