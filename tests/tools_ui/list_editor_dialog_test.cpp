// The list editors offscreen, on small collections in the simulator's own form, with scripted
// answers: opening, filtering, the error highlighting, adding and removing, the OK, the immediate
// unstore and the lot-number dialog.

#include "tools/ui/list_editor_dialog.h"

#include "content/content_scope.h"
#include "content/item_lists.h"
#include "content/list_files.h"
#include "content/object_tree.h"
#include "content/tree_items.h"
#include "core/ini_file.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/ui/control_helpers.h"
#include "core/ui/image_lists.h"
#include "engine/move_engine.h"
#include "engine/where_used_search.h"
#include "platform/file_system.h"
#include "tests/support/items.h"
#include "tests/support/missing_entries.h"
#include "tests/support/msts_files.h"
#include "tests/support/msts_world.h"
#include "tests/support/test_env.h"
#include "tools/ui/list_editor_questions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace quenby::testing {
namespace {

    const std::string MSTS = TestEnvironment::Msts;
    const std::string STORE = TestEnvironment::Store;
    const std::string ERRORS = "C:\\STORE\\QBDATA\\ERRORS.QBC";

    class NoDuplicates : public DuplicateFileQuestion {
    public:
        DuplicateChoice Ask(const DuplicateFile&) override { return DuplicateChoice::Cancel; }
    };

    // The main window as the editor sees it: a tree of the two folders, and records of what the
    // editor asked of it.
    class FakeHost : public ListEditorHost {
    public:
        ObjectTreeNode* SelectedNode() override { return selected; }
        void SelectNode(ObjectTreeNode* node) override { selected = node; }
        std::vector<ObjectTreeNode*> RouteNodes() override
        {
            std::vector<ObjectTreeNode*> routes;
            for (ObjectTreeNode* node : NodesInDisplayOrder(tree))
                if (node->Data()->PType == PTYPE_ROUTE)
                    routes.push_back(node);
            return routes;
        }
        ListEditOutcome ApplyListEdit(const RecordList<ItemSet>& current, uint32_t listKind,
            RouteListsInfo& info, int mode) override
        {
            ++applied;
            ObjectTreeNode* node = selected;
            if (node && !(node->Data()->PType & PTYPE_HEADING))
                node = node->Parent();
            return quenby::ApplyListEdit(
                ProgramCollection(), current, node, listKind, info, mode, *Program().MessageBox);
        }
        QWidget* Window() override { return nullptr; }
        bool MaintenanceTabShown() override { return maintenance; }
        bool ViewerAvailable(bool) override { return false; }
        void ShowItemInViewer(const ItemSet& item) override { viewed.push_back(item.FileName); }
        void StartConBuilder() override { ++conBuilders; }
        void LaunchEditor(const ProgramLaunch& launch) override { launched.push_back(launch); }
        TextPane* InformationPane() override { return nullptr; }
        WhereUsedSearch* WhereUsed() override { return nullptr; }
        DuplicateFileQuestion& DuplicateQuestion() override { return duplicates; }
        void ShowInformationLater(const ItemSet& item, TextPane*) override
        {
            pending = item.FileName;
        }
        void ForgetPendingInformation() override { pending.clear(); }
        std::string MenuCaption(const std::string& name) override { return name; }
        std::string MenuHint(const std::string&) override { return {}; }
        void FindInControl(QWidget*, bool) override { }
        bool CanFindNext(QWidget*) override { return false; }
        void SaveControlText(QWidget*) override { }
        void PrintControlText(QWidget*) override { }

        ItemTree tree;
        ObjectTreeNode* selected = nullptr;
        bool maintenance = false;
        int applied = 0;
        int conBuilders = 0;
        std::vector<ProgramLaunch> launched;
        std::vector<std::string> viewed;
        std::string pending;
        NoDuplicates duplicates;
    };

    class ScriptedName : public ListNameQuestion {
    public:
        std::optional<std::string> Ask(
            const std::string& caption, const std::string&, const std::string&) override
        {
            captions.push_back(caption);
            return answer;
        }
        std::optional<std::string> answer;
        std::vector<std::string> captions;
    };

    class ScriptedLot : public LotNumberQuestion {
    public:
        std::string Ask(const RecordList<ItemSet>&, QWidget*) override { return answer; }
        std::string answer;
    };

    class ListEditorTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            CreateFixedDefsForm();
            env.state.ProductNameText = "Quenby";
            WriteRouteFile(MSTS, "R1", "Route One");
            WriteEngineFile(MSTS, "US\\GP38.eng");
            WriteWagonFile(STORE, "US\\BOX.wag");
            WriteConsistFile(MSTS, "C1", { "GP38 US" }, { "BOX US" });
            WriteConsistFile(MSTS, "C2", {}, { "BOX US" });
            WriteConsistFile(STORE, "C3", { "GP38 US" }, {});
        }

        void BuildTree()
        {
            RecordList<ItemSet> items;
            BuildTreeItems(scope, items, LIST_MODE_BOTH, true, false);
            host.tree = ItemTree(items);
        }

        ObjectTreeNode* Heading(uint32_t kind)
        {
            for (ObjectTreeNode* node : NodesInDisplayOrder(host.tree))
                if (node->Data()->PType == (kind | PTYPE_HEADING)
                    && node->Parent()->Data()->PType == PTYPE_ROUTE)
                    return node;
            return nullptr;
        }

        std::unique_ptr<TEditListsDlg> Open(FilterEditor family, int mode)
        {
            auto dialog = std::make_unique<TEditListsDlg>(family, mode, host, questions, nullptr);
            dialog->FormShow();
            return dialog;
        }

        // The texts of the Available rows.
        static std::vector<std::string> Rows(TEditListsDlg& dialog)
        {
            std::vector<std::string> rows;
            auto& model = dialog.AvailableModel();
            for (int i = 0; i < model.rowCount(); ++i)
                rows.push_back(model.data(model.index(i)).toString().toStdString());
            return rows;
        }

        static void SelectAvailable(TEditListsDlg& dialog, std::initializer_list<int> rows)
        {
            QListView* view = dialog.AvailableListBox();
            view->clearSelection();
            for (int row : rows) {
                view->selectionModel()->setCurrentIndex(
                    dialog.AvailableModel().index(row), QItemSelectionModel::Select);
            }
            dialog.AvailableListBoxClick();
        }

        FakeHost host;
        ScriptedMissing missing;
        ScriptedLot lot;
        ScriptedName name;
        ListEditorQuestions questions { &name, &missing, &lot };
    };

    TEST_F(ListEditorTest, AFirstOpeningFiltersOnErrorsAndWritesNoFilterValue)
    {
        BuildTree();
        host.selected = host.tree.TopLevel(0);
        auto dialog = Open(FilterEditor::Consists, LIST_EDITOR_VIEW_ALL);
        auto* driveable = dialog->findChild<QComboBox*>("DriveableCmbx");
        auto* status = dialog->findChild<QComboBox*>("StoreIndCmbx");
        EXPECT_EQ(driveable->currentIndex(), 2);
        EXPECT_EQ(status->count(), 4);
        EXPECT_EQ(status->currentIndex(), 2) << "In Error/Warning";
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
            EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
        EXPECT_EQ(ReadRegistryString(FilterValuesKey(FilterEditor::Consists), "Include"), "");
        EXPECT_EQ(ReadRegistryString(FilterValuesKey(FilterEditor::Consists), "StoreInd"), "");
        EXPECT_TRUE(Rows(*dialog).empty()) << "nothing is in error";
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Quenby - View All: Consist Details");

        // View All: no Current column and no OK; the closing button reads OK.
        EXPECT_FALSE(dialog->CurrentListBox()->isVisibleTo(dialog.get()));
        EXPECT_FALSE(dialog->findChild<QPushButton*>("OKBtn")->isVisibleTo(dialog.get()));
        EXPECT_FALSE(dialog->findChild<QPushButton*>("AddRemoveBtn")->isVisibleTo(dialog.get()));
        EXPECT_EQ(dialog->findChild<QPushButton*>("CancelBtn")->text(), "OK");
        EXPECT_EQ(dialog->AvailableListBox()->width(), (dialog->width() - 14) / 2 - 16);

        // The empty status item shows all; a ticked type box then keeps only its kind, and the
        // values are written.
        status->setCurrentIndex(3);
        EXPECT_EQ(
            Rows(*dialog), (std::vector<std::string> { "C1 consist", "C2 consist", "C3 consist" }));
        EXPECT_EQ(
            dialog->findChild<QLabel*>("AvailableListLabel")->text(), "Consists Available (3)");
        auto* engine = dialog->findChild<QCheckBox*>("EngineCbx");
        auto* freight = dialog->findChild<QCheckBox*>("FreightCbx");
        ASSERT_NE(freight, nullptr);
        freight->click();
        EXPECT_EQ(Rows(*dialog), (std::vector<std::string> { "C1 consist", "C2 consist" }));
        EXPECT_EQ(dialog->findChild<QLabel*>("AvailableListLabel")->text(),
            "Consists Available (2 out of 3)");
        freight->click();
        engine->click();
        EXPECT_EQ(Rows(*dialog), (std::vector<std::string> { "C3 consist" }));
        EXPECT_EQ(ReadRegistryString(FilterValuesKey(FilterEditor::Consists), "Include"), "128");
        EXPECT_EQ(ReadRegistryString(FilterValuesKey(FilterEditor::Consists), "StoreInd"), "3");

        // A name mask, applied with Enter, goes first in its history.
        engine->click();
        auto* name = dialog->findChild<QComboBox*>("ConsistNameFilterCmbx");
        name->setEditText("*2*");
        dialog->FilterComboKey(name, Qt::Key_Return, {});
        EXPECT_EQ(Rows(*dialog), (std::vector<std::string> { "C2 consist" }));
        EXPECT_EQ(name->currentText(), "*2*");
        EXPECT_EQ(
            ReadRegistryString(SETTINGS_KEY + "\\Filters\\Consists\\ConsistName", "0"), "*2*");
        dialog->FilterComboKey(name, Qt::Key_Delete, Qt::ShiftModifier);
        EXPECT_EQ(Rows(*dialog).size(), 3u);
        EXPECT_EQ(name->currentText(), "");
    }

    TEST_F(ListEditorTest, TheFirstFillAfterASurveyStrikesOutTheConsistsOfStockInError)
    {
        WriteBytes(ERRORS, "US\\BOX.wag\r\n");
        env.state.ErrorsChanged = true;
        BuildTree();
        host.selected = host.tree.TopLevel(0);
        auto dialog = Open(FilterEditor::Consists, LIST_EDITOR_VIEW_ALL);
        const std::string errors = ReadBytes(ERRORS);
        EXPECT_NE(errors.find("C1.con"), std::string::npos) << errors;
        EXPECT_NE(errors.find("C2.con"), std::string::npos) << errors;
        // Only the items in error are shown (the saved default), struck out.
        EXPECT_EQ(Rows(*dialog), (std::vector<std::string> { "C1 consist", "C2 consist" }));
        auto& model = dialog->AvailableModel();
        EXPECT_TRUE(model.data(model.index(0), StoreIndicatorDelegate::StoreIndRole).toInt() & 4);
        EXPECT_EQ(model.data(model.index(0), StoreIndicatorDelegate::StoreIndRole).toInt(), 5);
        dialog->reject();

        WriteSetting("Suppress Error Highlighting", "true");
        env.state.ErrorsChanged = true;
        auto suppressed = Open(FilterEditor::Consists, LIST_EDITOR_VIEW_ALL);
        auto* status = suppressed->findChild<QComboBox*>("StoreIndCmbx");
        EXPECT_EQ(status->count(), 3);
        EXPECT_EQ(status->currentIndex(), 2) << "the empty item: no status filter";
        auto& all = suppressed->AvailableModel();
        ASSERT_EQ(all.rowCount(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(all.data(all.index(i), StoreIndicatorDelegate::StoreIndRole).toInt() & 4);
    }

    TEST_F(ListEditorTest, AnEditedListAddsRemovesAndIsWrittenOnOk)
    {
        RecordList<ItemSet> entries;
        entries.push_back(
            ItemOf(3, PTYPE_MAINTENANCE_CONSIST, 1, "C1 consist", "ROUTES\\R1", "C1.con"));
        entries.push_back(
            ItemOf(3, PTYPE_MAINTENANCE_CONSIST, 1, "Gone", "ROUTES\\R1", "GONE.con"));
        ASSERT_TRUE(WriteListFile(ProgramCollection(), "ROUTES\\R1", "MAINTCON.QBC", entries));
        WriteRegistryString(FilterValuesKey(FilterEditor::Consists), "StoreInd", "3");
        BuildTree();
        ObjectTreeNode* heading = Heading(PTYPE_MAINTENANCE_CONSIST);
        ASSERT_NE(heading, nullptr);
        host.selected = heading->Child(0);
        missing.answers = { MissingEntryAnswer::Yes };
        auto dialog = Open(FilterEditor::Consists, LIST_EDITOR_EDIT);
        ASSERT_EQ(missing.texts.size(), 1u);
        EXPECT_NE(missing.texts[0].find("'Gone'"), std::string::npos);
        EXPECT_EQ(dialog->ListType(), PTYPE_MAINTENANCE_CONSIST);
        ASSERT_EQ(dialog->CurrentList().size(), 1u);
        auto* ok = dialog->findChild<QPushButton*>("OKBtn");
        EXPECT_TRUE(ok->isEnabled()) << "a missing entry was dropped";
        EXPECT_NE(dialog->windowTitle().toStdString().find("Route One"), std::string::npos);
        EXPECT_EQ(dialog->CurrentListBox()->width(), (dialog->width() - 14) / 3 - 16);

        // Add C2 and C3 by the button, then remove C1 by a drop on the Available list.
        SelectAvailable(*dialog, { 1, 2 });
        auto* addRemove = dialog->findChild<QPushButton*>("AddRemoveBtn");
        EXPECT_TRUE(addRemove->isEnabled());
        EXPECT_EQ(addRemove->text(), "Add to List");
        EXPECT_EQ(host.pending, "C3.con");
        dialog->AddRemoveBtnClick();
        ASSERT_EQ(dialog->CurrentList().size(), 3u);
        EXPECT_EQ(dialog->CurrentListBox()->count(), 3);
        EXPECT_EQ(dialog->CurrentList()[2]->PType, PTYPE_MAINTENANCE_CONSIST);
        dialog->CurrentListBox()->item(0)->setSelected(true);
        EXPECT_FALSE(dialog->DropFrom(dialog->CurrentListBox(), dialog->CurrentListBox()));
        EXPECT_TRUE(dialog->DropFrom(dialog->CurrentListBox(), dialog->AvailableListBox()));
        ASSERT_EQ(dialog->CurrentList().size(), 2u);
        EXPECT_EQ(dialog->findChild<QLabel*>("CurrentListLabel")->text(), "Current List (2)");

        dialog->OKBtnClick();
        EXPECT_EQ(host.applied, 1);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        const IniFile file("C:\\STORE\\QBDATA\\R1\\MAINTCON.QBC");
        EXPECT_FALSE(file.SectionExists("C1.con"));
        EXPECT_TRUE(file.SectionExists("C2.con"));
        EXPECT_TRUE(file.SectionExists("C3.con"));
    }

    TEST_F(ListEditorTest, AnExploreListOfARouteWithoutWiresOffersOnlyDriveableConsists)
    {
        WriteRegistryString(FilterValuesKey(FilterEditor::Consists), "StoreInd", "3");
        WriteRegistryString(FilterValuesKey(FilterEditor::Consists), "Include", "8192");
        BuildTree();
        ObjectTreeNode* heading = Heading(PTYPE_EXPLORE_MODE_CONSIST);
        ASSERT_NE(heading, nullptr);
        host.selected = heading;
        auto dialog = Open(FilterEditor::Consists, LIST_EDITOR_NEW);
        EXPECT_NE(dialog->windowTitle().toStdString().find("Original List (Activated)"),
            std::string::npos)
            << dialog->windowTitle().toStdString();
        auto* driveable = dialog->findChild<QComboBox*>("DriveableCmbx");
        auto* electric = dialog->findChild<QCheckBox*>("ElectricCbx");
        EXPECT_EQ(driveable->currentIndex(), 0);
        EXPECT_FALSE(driveable->isEnabled());
        EXPECT_FALSE(electric->isEnabled());
        EXPECT_FALSE(electric->isChecked());
        EXPECT_EQ(Rows(*dialog), (std::vector<std::string> { "C1 consist", "C3 consist" }));
        dialog->ApplyFilterBtnClick();
        EXPECT_EQ(ReadRegistryString(FilterValuesKey(FilterEditor::Consists), "Include"), "8192")
            << "the forced filters leave the user's defaults";
    }

    TEST_F(ListEditorTest, AnImmediateUnstoreMovesTheConsistAndItsStoredStockOnly)
    {
        WriteConsistFile(STORE, "C4", { "GP38 US" }, { "BOX US", "GONE US" });
        WriteRegistryString(SETTINGS_KEY + "\\Editor", "Editor EXE Path", "C:\\EDIT.EXE");
        WriteRegistryString(FilterValuesKey(FilterEditor::Consists), "StoreInd", "3");
        BuildTree();
        host.selected = host.tree.TopLevel(0);
        host.maintenance = true;
        auto dialog = Open(FilterEditor::Consists, LIST_EDITOR_VIEW_ALL);
        const std::vector<std::string> rows = Rows(*dialog);
        const auto at = std::find(rows.begin(), rows.end(), "C4 consist");
        ASSERT_NE(at, rows.end());
        SelectAvailable(*dialog, { static_cast<int>(at - rows.begin()) });

        // The popup offers what the Maintenance tab allows for one selected row.
        dialog->ListEditorPopupMenuPopup(dialog->AvailableListBox());
        const auto shown = [&](const char* name) {
            return dialog->PopupMenu()->findChild<QAction*>(name)->isVisible();
        };
        EXPECT_TRUE(shown("ImmediateUnstorePopupMnu"));
        EXPECT_TRUE(shown("ImmediateEditPopupMnu"));
        EXPECT_TRUE(shown("EditLotNumberPopupMnu"));
        EXPECT_TRUE(shown("WhereUsedPopupMnu"));
        EXPECT_FALSE(shown("LoadInCBPopupMnu"));
        EXPECT_FALSE(shown("FindPopupMnu"));

        env.messages.shown.clear();
        dialog->RunListEditorAction(IMMEDIATE_EDIT);
        EXPECT_TRUE(FileExists(MSTS + "\\TRAINS\\CONSISTS\\C4.con"));
        EXPECT_FALSE(FileExists(STORE + "\\TRAINS\\CONSISTS\\C4.con"));
        EXPECT_TRUE(FileExists(MSTS + "\\TRAINS\\TRAINSET\\US\\BOX.wag"));
        EXPECT_TRUE(FileExists(MSTS + "\\TRAINS\\TRAINSET\\US\\GP38.eng"));
        ASSERT_EQ(env.messages.shown.size(), 1u);
        EXPECT_NE(env.messages.shown[0].text.find("C:\\MSTS\\TRAINS\\TRAINSET\\US\\GONE."),
            std::string::npos)
            << env.messages.shown[0].text;
        EXPECT_TRUE(host.launched.empty()) << "a missing file stops the edit";
    }

    TEST_F(ListEditorTest, LotNumbersAreCheckedAsTheDialogTakesThem)
    {
        env.state.Lots.Next = "12";
        RecordList<ItemSet> source;
        source.push_back(ItemOf(3, PTYPE_CONSIST, 1, "C1 consist", "", "C1.con"));
        source.back()->Extra2 = "9";
        source.push_back(ItemOf(3, PTYPE_CONSIST, 1, "C2 consist", "", "C2.con"));
        source.back()->Extra2 = "10";
        const struct {
            const char* typed;
            bool closes;
            const char* chosen;
        } cases[] = { { "A-17", true, "A-17" }, { "12", true, "12" }, { "13", false, "" },
            { " 7 ", true, " 7 " }, { "7b", false, "" }, { "", true, "" } };
        for (const auto& c : cases) {
            TItemRightClickForm form(nullptr, source);
            EXPECT_EQ(form.LotNumberCmbx()->count(), 2);
            EXPECT_EQ(form.LotNumberCmbx()->itemText(0), "10") << "sorted as text";
            form.show();
            env.messages.shown.clear();
            form.LotNumberCmbx()->setEditText(QString::fromStdString(c.typed));
            form.OKBtnClick();
            EXPECT_EQ(form.isVisible(), !c.closes) << c.typed;
            EXPECT_EQ(form.ChosenLotNumber(), c.chosen) << c.typed;
            EXPECT_EQ(env.messages.shown.size(), c.closes ? 0u : 1u) << c.typed;
        }
    }

    TEST_F(ListEditorTest, AChosenLotNumberGoesToTheCacheOfTheEditorsKind)
    {
        WriteRegistryString(FilterValuesKey(FilterEditor::Stock), "StoreInd", "3");
        BuildTree();
        host.selected = host.tree.TopLevel(0);
        host.maintenance = true;
        auto dialog = Open(FilterEditor::Stock, LIST_EDITOR_VIEW_ALL);
        ASSERT_EQ(Rows(*dialog).size(), 2u);
        SelectAvailable(*dialog, { 0 });
        lot.answer = "A-17";
        dialog->EditLotNumberPopupMnuClick();
        const IniFile stock("C:\\STORE\\QBDATA\\CACHESTK.QBC");
        const IniFile consists("C:\\STORE\\QBDATA\\CACHECON.QBC");
        EXPECT_EQ(stock.ReadString("US\\BOX.wag", "LotNumber", ""), "A-17");
        EXPECT_EQ(consists.ReadString("US\\BOX.wag", "LotNumber", "<none>"), "<none>");
    }

    TEST_F(ListEditorTest, APathEditorShowsAndCountsOnlyItsRoutesPaths)
    {
        WritePathFile(MSTS, "R1", "P1");
        // A path no player may drive: its flags stand before its ends, as the simulator writes
        // them.
        WriteMstsFile(MSTS + "\\ROUTES\\R1\\PATHS\\P2.pat", "SIMISA@@@@@@@@@@JINX0P0t______",
            "Serial ( 1 )\nTrackPath (\n\tTrPathName ( P2 )\n\tName ( \"P2 path\" )\n"
            "\tTrPathFlags ( 00000020 )\n\tTrPathStart ( North )\n\tTrPathEnd ( South )\n)\n");
        WriteRouteFile(MSTS, "R2", "Route Two");
        WritePathFile(MSTS, "R2", "P3");
        WriteRegistryString(FilterValuesKey(FilterEditor::Paths), "StoreInd", "3");
        BuildTree();
        ObjectTreeNode* route = nullptr;
        for (ObjectTreeNode* node : NodesInDisplayOrder(host.tree))
            if (node->Data()->PType == PTYPE_ROUTE && node->Data()->Description == "Route One")
                route = node;
        ASSERT_NE(route, nullptr);
        host.selected = route;
        auto dialog = Open(FilterEditor::Paths, LIST_EDITOR_VIEW_ALL);
        EXPECT_EQ(Rows(*dialog), (std::vector<std::string> { "P1 path", "P2 path" }));
        EXPECT_EQ(dialog->findChild<QLabel*>("AvailableListLabel")->text(), "Paths Available (2)");
        EXPECT_EQ(dialog->windowTitle().toStdString(),
            "Quenby - View All: Path List Details - Route: Route One");
        EXPECT_FALSE(dialog->findChild<QPushButton*>("ViewBtn")->isVisibleTo(dialog.get()));
        auto* from = dialog->findChild<QComboBox*>("PathFromFilterCmbx");
        EXPECT_GE(from->findText("East"), 0) << "the starts of the route's paths";
        // Only player paths: the tick of Driveable.
        dialog->findChild<QComboBox*>("DriveableCmbx")->setCurrentIndex(0);
        EXPECT_EQ(Rows(*dialog), (std::vector<std::string> { "P1 path" }));
        EXPECT_EQ(dialog->findChild<QLabel*>("AvailableListLabel")->text(),
            "Paths Available (1 out of 2)");
    }

    TEST_F(ListEditorTest, ARenameInEditModeEnablesOkAndRenamesTheCaption)
    {
        RecordList<ItemSet> entries;
        entries.push_back(ItemOf(3, PTYPE_MAINTENANCE_CONSIST, 1, "C1", "ROUTES\\R1", "C1.con"));
        ASSERT_TRUE(WriteListFile(ProgramCollection(), "ROUTES\\R1", "MAINTCON.QBC", entries));
        BuildTree();
        host.selected = Heading(PTYPE_MAINTENANCE_CONSIST);
        auto dialog = Open(FilterEditor::Consists, LIST_EDITOR_EDIT);
        auto* ok = dialog->findChild<QPushButton*>("OKBtn");
        EXPECT_FALSE(ok->isEnabled());
        name.answer = "   ";
        dialog->ListNameBtnClick();
        EXPECT_FALSE(ok->isEnabled()) << "a blank name changes nothing";
        name.answer = "Yard";
        dialog->ListNameBtnClick();
        ASSERT_EQ(name.captions.size(), 2u);
        EXPECT_EQ(name.captions[0], "Edit List Name");
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_EQ(dialog->ListInfo().ListName, "Yard");
        EXPECT_TRUE(dialog->ListInfo().NameChanged);
        dialog->OKBtnClick();
        EXPECT_EQ(
            IniFile("C:\\STORE\\QBDATA\\R1\\ROUTE.QBC").ReadString("MAINTCON", "MAINTCON", ""),
            "12,Yard");
    }

    TEST_F(ListEditorTest, TheScriptAnswersTheMissingEntryBoxWithYesOrNo)
    {
        const std::string script = env.HostPath("C:\\script.txt");
        std::ofstream(script) << "Yes\n";
        ASSERT_EQ(::setenv("QUENBY_SCRIPT", script.c_str(), 1), 0);
        QtMissingEntryQuestion question(nullptr);
        env.messages.answers = { IDYES, IDNO };
        EXPECT_EQ(question.Ask("Quenby", "The file for the ..."), MissingEntryAnswer::Yes);
        EXPECT_EQ(question.Ask("Quenby", "The file for the ..."), MissingEntryAnswer::No);
        EXPECT_EQ(question.Ask("Quenby", "The file for the ..."), MissingEntryAnswer::Closed);
        ::unsetenv("QUENBY_SCRIPT");
        ASSERT_EQ(env.messages.shown.size(), 3u);
        EXPECT_EQ(env.messages.shown[0].buttons, MessageButtons::YesNoCancel);
    }

    TEST(ListEditorSizes, TheEditorFollowsTheMainWindow)
    {
        const struct {
            QSize window;
            int dpi;
            QSize editor;
        } cases[] = { { { 1000, 700 }, 96, { 1000, 677 } }, { { 792, 600 }, 96, { 792, 552 } },
            { { 700, 500 }, 96, { 792, 552 } }, { { 800, 600 }, 120, { 965, 552 } },
            { { 1200, 900 }, 120, { 1200, 877 } } };
        for (const auto& c : cases)
            EXPECT_EQ(ListEditorSize(c.window, c.dpi), c.editor)
                << c.window.width() << "x" << c.window.height() << " at " << c.dpi;
    }

    // A picture of an editor, for a look at it: QUENBY_PICTURE names the file.
    TEST_F(ListEditorTest, Picture)
    {
        const char* picture = std::getenv("QUENBY_PICTURE");
        if (!picture)
            GTEST_SKIP() << "QUENBY_PICTURE names no file";
        RecordList<ItemSet> entries;
        entries.push_back(ItemOf(3, PTYPE_MAINTENANCE_CONSIST, 1, "C1", "ROUTES\\R1", "C1.con"));
        ASSERT_TRUE(WriteListFile(ProgramCollection(), "ROUTES\\R1", "MAINTCON.QBC", entries));
        WriteRegistryString(FilterValuesKey(FilterEditor::Consists), "StoreInd", "3");
        BuildTree();
        host.selected = Heading(PTYPE_MAINTENANCE_CONSIST);
        auto dialog = Open(FilterEditor::Consists, LIST_EDITOR_EDIT);
        SelectAvailable(*dialog, { 1 });
        dialog->resize(1000, 600);
        dialog->show();
        QApplication::processEvents();
        ASSERT_TRUE(dialog->grab().save(QString::fromLocal8Bit(picture)));
    }

} // namespace
} // namespace quenby::testing
