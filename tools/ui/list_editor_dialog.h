#pragma once
// The consist, path and stock list editors: one dialog configured by its family. The Current list
// (the entries of the list being edited) on the left, the Available list (the family's cache list
// reduced by the filters) in the middle, the Details pane on the right, the filter panel and the
// buttons below. In View All mode there is no Current list. What the dialog needs of the main
// window (its tree, its panes, the programs it starts) it asks of its host.

#include "core/item_set.h"
#include "core/record_lists.h"
#include "core/status.h"
#include "tools/available_filter.h"
#include "tools/immediate_actions.h"
#include "tools/list_editing.h"

#include <QAbstractListModel>
#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QListView;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QTextEdit;

namespace quenby {

class DuplicateFileQuestion;
class ObjectTreeNode;
class QtTextPane;
class TextPane;
class WhereUsedSearch;
struct SearchTextSet;

// What an editor asks of the main window.
class ListEditorHost {
public:
    virtual ~ListEditorHost() = default;
    // The tree's selected node: the list, its heading or one of its entries (View All: any).
    virtual ObjectTreeNode* SelectedNode() = 0;
    virtual void SelectNode(ObjectTreeNode* node) = 0;
    // The routes of the tree, in tree order.
    virtual std::vector<ObjectTreeNode*> RouteNodes() = 0;
    // The OK of Edit and New mode: the list's files and the tree's list nodes.
    virtual ListEditOutcome ApplyListEdit(
        const RecordList<ItemSet>& current, uint32_t listKind, RouteListsInfo& info, int mode)
        = 0;
    virtual QWidget* Window() = 0;
    // The Classic page with its Maintenance tab is shown.
    virtual bool MaintenanceTabShown() = 0;
    // A viewer that can show a consist (consists) or a stock item (stock: the viewer or SVIEW).
    virtual bool ViewerAvailable(bool stock) = 0;
    virtual void ShowItemInViewer(const ItemSet& item) = 0;
    virtual void StartConBuilder() = 0;
    // Starts the text editor and waits for it.
    virtual void LaunchEditor(const ProgramLaunch& launch) = 0;
    virtual TextPane* InformationPane() = 0;
    virtual WhereUsedSearch* WhereUsed() = 0;
    virtual DuplicateFileQuestion& DuplicateQuestion() = 0;
    // The item's information, shown in the pane at the main timer's next tick; Forget drops a
    // request for the pane that has not been served.
    virtual void ShowInformationLater(const ItemSet& item, TextPane* pane) = 0;
    virtual void ForgetPendingInformation() = 0;
    // Caption and hint of a main-window menu item, by its name.
    virtual std::string MenuCaption(const std::string& name) = 0;
    virtual std::string MenuHint(const std::string& name) = 0;
    // The Find and Find Next commands in one of the editor's controls.
    virtual void FindInControl(QWidget* control, bool findNext) = 0;
    // Find Next would continue a search in this control.
    virtual bool CanFindNext(QWidget* control) = 0;
    virtual void SaveControlText(QWidget* control) = 0;
    virtual void PrintControlText(QWidget* control) = 0;
};

// The "Change Lot Number" question: the chosen lot number, empty for none.
class LotNumberQuestion {
public:
    virtual ~LotNumberQuestion() = default;
    virtual std::string Ask(const RecordList<ItemSet>& source, QWidget* over) = 0;
};

// The questions an editor asks; a null one asks with the program's own dialog.
struct ListEditorQuestions {
    ListNameQuestion* listName = nullptr;
    MissingEntryQuestion* missingEntries = nullptr;
    LotNumberQuestion* lotNumber = nullptr;
};

// The Available list as a view model over the cache list: one row per row-map entry, its text
// read from the cached item when asked.
class AvailableListModel : public QAbstractListModel {
    Q_OBJECT
public:
    AvailableListModel(RecordList<ItemSet>& cache, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void SetRows(std::vector<int> rowMap);
    void Clear() { SetRows({}); }
    const std::vector<int>& RowMap() const { return m_rowMap; }
    // Repaints every row (indicators changed in place).
    void RowsChanged();

private:
    RecordList<ItemSet>& m_cache;
    std::vector<int> m_rowMap;
};

class TEditListsDlg : public QDialog {
    Q_OBJECT
public:
    TEditListsDlg(FilterEditor family, int mode, ListEditorHost& host,
        const ListEditorQuestions& questions, QWidget* owner);
    ~TEditListsDlg() override;

    FilterEditor Family() const { return m_family; }
    uint32_t ListType() const { return m_listType; }
    int EditorMode() const { return m_mode; }
    const RecordList<ItemSet>& CurrentList() const { return m_current; }
    const RouteListsInfo& ListInfo() const { return m_info; }
    AvailableListModel& AvailableModel() { return *m_available; }
    QListView* AvailableListBox() const { return m_availableBox; }
    QListWidget* CurrentListBox() const { return m_currentBox; }
    QTextEdit* Details() const { return m_details; }
    QMenu* PopupMenu() const { return m_popup; }
    QWidget* PopupComponent() const { return m_popupComponent; }
    // The set-up of the showing is done (the first fill may let events run before).
    bool Ready() const { return m_ready; }

    // The handlers, as the controls call them (and the tests).
    void FormShow();
    void FillAvailableList(bool rebuild);
    void AvailableListBoxClick();
    void CurrentListBoxClick();
    void AvailableListBoxEnter();
    void CurrentListBoxEnter();
    void AddRemoveBtnClick();
    void OKBtnClick();
    void RefreshBtnClick();
    void ListNameBtnClick();
    void ApplyFilterBtnClick() { FillAvailableList(false); }
    // A drop on the other list box: an add on Current, a remove on Available.
    bool DropFrom(QWidget* source, QWidget* target);
    // The popup's items for the control it opens on (hidden or shown as the rules say).
    void ListEditorPopupMenuPopup(QWidget* component);
    void RunListEditorAction(int action);
    void EditLotNumberPopupMnuClick();
    void WhereUsedPopupMnuClick();
    // Enter (refill) and Shift+Del (forget the history) in a text filter combo.
    void FilterComboKey(QComboBox* combo, int key, Qt::KeyboardModifiers modifiers);
    void UsedInRouteSelected() { m_routeFilterChosen = true; }

    // The dialog's layout for its width and mode.
    void LayoutListEditor();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    QComboBox* AddTextFilter(const char* name, const std::string& label, int historyIndex);
    QCheckBox* AddCheck(const char* name, const char* caption, uint32_t tag);
    void SetAddRemoveButton(bool current);
    void UpdateListSelection(bool current);
    std::vector<int> SelectedRows(bool current) const;
    std::vector<ItemSet*> SelectedItemsOf(QWidget* component);
    ListSelection SelectionOf(QWidget* component) const;
    FilterControls ReadControls() const;
    void RefillCombos(
        const ItemFilter& filter, const FilterControls& controls, const AvailableRows& rows);
    void SetListEditorBusy(bool busy);
    std::string RowText(const ItemSet& item) const;
    void FillCurrentListBox();
    ObjectTreeNode* ListNode() const;
    void ReleaseLists();
    bool Busy() const;

    FilterEditor m_family;
    int m_mode;
    ListEditorHost& m_host;
    ListEditorQuestions m_questions;
    uint32_t m_listType = 0;
    bool m_firstFill = false;
    bool m_routeFilterChosen = false;
    bool m_shown = false;
    bool m_released = false;
    bool m_ready = false;
    std::optional<BusyScope> m_busy;
    RecordList<ItemSet> m_current;
    RecordList<ItemSet>& m_cache;
    std::vector<ObjectTreeNode*> m_routeNodes;
    RouteListsInfo m_info;
    int m_routePathCount = 0;
    int m_pathRouteState = STORE_IND_NONE;
    std::string m_routeFolder; // paths: the route whose paths are shown

    AvailableListModel* m_available = nullptr;
    std::unique_ptr<QtTextPane> m_detailsPane;
    QWidget* m_mainPnl = nullptr;
    QFrame* m_bevel[3] = {};
    QLabel* m_currentLabel = nullptr;
    QLabel* m_currentSelected = nullptr;
    QLabel* m_availableLabel = nullptr;
    QLabel* m_selected = nullptr;
    QLabel* m_detailsLabel = nullptr;
    QListWidget* m_currentBox = nullptr;
    QListView* m_availableBox = nullptr;
    QTextEdit* m_details = nullptr;
    QPushButton* m_addRemove = nullptr;
    int m_addRemoveTag = 0;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_listName = nullptr;
    QPushButton* m_view = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QWidget* m_filterPnl = nullptr;
    QLabel* m_filterIcon = nullptr;
    // Text filters in the order of FilterControls::Texts.
    std::vector<QComboBox*> m_textFilters;
    QComboBox* m_usedInRoute = nullptr;
    std::vector<QCheckBox*> m_checks;
    QCheckBox* m_electric = nullptr;
    QComboBox* m_driveable = nullptr;
    QComboBox* m_storeInd = nullptr;
    QWidget* m_newLotsPnl = nullptr;
    QLabel* m_newItemsLbl = nullptr;
    QLabel* m_newLotsNumberLbl = nullptr;
    QPushButton* m_applyFilter = nullptr;
    QMenu* m_popup = nullptr;
    QWidget* m_popupComponent = nullptr;
    QAction* m_sviewItem = nullptr;
    QAction* m_unstoreItem = nullptr;
    QAction* m_editItem = nullptr;
    QAction* m_conBuilderItem = nullptr;
    QAction* m_lotItem = nullptr;
    QAction* m_copyItem = nullptr;
    QAction* m_saveItem = nullptr;
    QAction* m_printItem = nullptr;
    QAction* m_findItem = nullptr;
    QAction* m_findNextItem = nullptr;
    QAction* m_whereUsedItem = nullptr;
};

// Creates, shows modally and frees the editor of the family; the modal result (QDialog::Accepted
// for OK).
int ShowListEditor(FilterEditor family, int mode, ListEditorHost& host,
    const ListEditorQuestions& questions, QWidget* owner);

// The editor's size from the main window's: its width when wider than the design 792, its height
// less 23 when higher than 600; never narrower than 965 above 96 pixels per inch.
QSize ListEditorSize(QSize mainWindow, int dotsPerInch);

} // namespace quenby
