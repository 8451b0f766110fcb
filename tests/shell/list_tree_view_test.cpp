// The tree's lists in the window: a list node opened in the view reads its entries, and a click on
// a list's state image switches it.

#include "tests/shell/shell_fixture.h"

#include "content/list_files.h"
#include "core/ini_file.h"
#include "platform/case_fold.h"
#include "shell/ui/tree_model.h"
#include "tests/support/items.h"
#include "tools/ui/list_editor_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

namespace quenby::testing {
namespace {

    class ListTreeViewTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            if (!GenerateInstallation(env))
                GTEST_SKIP() << "no generator";
            namespace fs = std::filesystem;
            std::vector<std::string> routes, consists;
            for (const auto& entry : fs::directory_iterator(env.HostPath("C:\\MSTS\\ROUTES")))
                routes.push_back(entry.path().filename().string());
            for (const auto& entry :
                fs::directory_iterator(env.HostPath("C:\\MSTS\\TRAINS\\CONSISTS")))
                consists.push_back(entry.path().filename().string());
            ASSERT_FALSE(routes.empty());
            ASSERT_GE(consists.size(), 3u);
            std::sort(routes.begin(), routes.end());
            std::sort(consists.begin(), consists.end());
            route = routes.front();
            const std::string folder = "ROUTES\\" + route;
            for (int list = 0; list < 2; ++list) {
                RecordList<ItemSet> entries;
                for (int i = list; i < list + 2; ++i)
                    entries.push_back(
                        ItemOf(3, PTYPE_EXPLORE_MODE_CONSIST, 1, consists[i], folder, consists[i]));
                ASSERT_TRUE(WriteListFile(ProgramCollection(), folder,
                    list == 0 ? "CONSISTS.QBC" : "CONSISTS1.QBC", entries));
            }
            index = "C:\\STORE\\QBDATA\\" + route + "\\ROUTE.QBC";
            WriteBytes(index,
                "[CONSISTS]\r\nCONSISTS=12,First\r\nCONSISTS1=12,Second\r\n\r\n"
                "[QUENBY_INFORMATION]\r\nVersion=3.0\r\n\r\n");
        }

        TreeNode* Heading(TMainForm& form)
        {
            for (TreeNode* node : form.Tree().Nodes())
                if (node->Data()->PType == (PTYPE_EXPLORE_MODE_CONSIST | PTYPE_HEADING)
                    && CompareNoCase(node->Data()->Folder, "ROUTES\\" + route) == 0)
                    return node;

            return nullptr;
        }

        WindowServices services;
        std::string route;
        std::string index;
    };

    TEST_F(ListTreeViewTest, OpeningAListReadsItAndItsImageSwitchesIt)
    {
        auto form = StartMainForm(services);
        TreeNode* heading = Heading(*form);
        ASSERT_NE(heading, nullptr);
        ASSERT_EQ(heading->ChildCount(), 2);
        QTreeView* view = form->ObjectView();
        auto* model = static_cast<ObjectTreeModel*>(view->model());
        view->expand(model->IndexOf(heading->ParentNode()));
        view->expand(model->IndexOf(heading));
        Settle();
        EXPECT_EQ(heading->ChildCount(), 2) << "a heading of list nodes reads nothing";

        TreeNode* first = heading->ChildNode(0);
        ASSERT_EQ(first->ChildCount(), 1);
        view->expand(model->IndexOf(first));
        Settle();
        ASSERT_EQ(first->ChildCount(), 2);
        EXPECT_EQ(first->ChildNode(1)->StateIndex(), 5);
        EXPECT_EQ(model->rowCount(model->IndexOf(first)), 2);

        // A click on the text does nothing; one on the image switches only that list.
        const TreeNode* second = heading->ChildNode(1);
        view->scrollTo(model->IndexOf(second));
        const QRect row = view->visualRect(model->IndexOf(second));
        QTest::mouseClick(
            view->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 60, row.center().y()));
        EXPECT_EQ(IniFile(index).ReadString("CONSISTS", "CONSISTS1", ""), "12,Second");
        QTest::mouseClick(
            view->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 8, row.center().y()));
        EXPECT_EQ(IniFile(index).ReadString("CONSISTS", "CONSISTS1", ""), "11,Second");
        EXPECT_EQ(IniFile(index).ReadString("CONSISTS", "CONSISTS", ""), "12,First");
        EXPECT_EQ(second->StateIndex(), 11);
        EXPECT_EQ(model->data(model->IndexOf(second), ObjectTreeModel::StateIndexRole).toInt(), 11);
        QTest::mouseClick(
            view->viewport(), Qt::RightButton, {}, QPoint(row.left() + 8, row.center().y()));
        EXPECT_EQ(second->StateIndex(), 11);
    }

    TEST_F(ListTreeViewTest, AClickOnAnEntrysImageShowsItInTheViewer)
    {
        auto form = StartMainForm(services);
        std::vector<ItemSet> shown;
        services.services.links.ShowItemInViewer
            = [&shown](const ItemSet& item) { shown.push_back(item); };
        TreeNode* heading = Heading(*form);
        ASSERT_NE(heading, nullptr);
        QTreeView* view = form->ObjectView();
        auto* model = static_cast<ObjectTreeModel*>(view->model());
        view->expand(model->IndexOf(heading->ParentNode()));
        view->expand(model->IndexOf(heading));
        TreeNode* first = heading->ChildNode(0);
        view->expand(model->IndexOf(first));
        Settle();
        ASSERT_EQ(first->ChildCount(), 2);
        const TreeNode* entry = first->ChildNode(1);
        const auto clickImage = [&] {
            view->scrollTo(model->IndexOf(entry));
            const QRect row = view->visualRect(model->IndexOf(entry));
            QTest::mouseClick(
                view->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 8, row.center().y()));
        };
        // Without a viewer (no OpenGL, no SVIEW) the image does nothing.
        ShellProgram().ViewerControlRegistered = false;
        ShellProgram().SviewExePath.clear();
        clickImage();
        EXPECT_TRUE(shown.empty());
        ShellProgram().SviewExePath = "C:\\SVIEW\\sview.exe";
        clickImage();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].FileName, entry->Data()->FileName);
        EXPECT_EQ(shown[0].PType, entry->Data()->PType);
        EXPECT_EQ(IniFile(index).ReadString("CONSISTS", "CONSISTS", ""), "12,First");
    }

    // Runs the step on the editor once it is shown modally.
    void WhenEditorShown(const std::function<void(TEditListsDlg&)>& step)
    {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, step] {
            auto* dialog = qobject_cast<TEditListsDlg*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->Ready() || Program().BusyMode)
                return;
            timer->stop();
            timer->deleteLater();
            step(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        timer->start(10);
    }

    TEST_F(ListTreeViewTest, ANewListFromTheWindowJoinsTheHeadingsLists)
    {
        auto form = StartMainForm(services);
        TreeNode* heading = Heading(*form);
        ASSERT_NE(heading, nullptr);
        form->Tree().Select(heading);
        WhenEditorShown([](TEditListsDlg& dialog) {
            EXPECT_EQ(dialog.EditorMode(), LIST_EDITOR_NEW);
            dialog.findChild<QComboBox*>("StoreIndCmbx")->setCurrentIndex(3);
            QListView* view = dialog.AvailableListBox();
            view->selectionModel()->setCurrentIndex(
                dialog.AvailableModel().index(0), QItemSelectionModel::Select);
            dialog.AvailableListBoxClick();
            dialog.AddRemoveBtnClick();
            ASSERT_EQ(dialog.CurrentList().size(), 1u);
            dialog.OKBtnClick();
        });
        EXPECT_EQ(services.services.links.ShowListEditor(0, LIST_EDITOR_NEW), 1);
        EXPECT_EQ(IniFile(index).ReadString("CONSISTS", "CONSISTS2", ""), "12,New List (2)");
        ASSERT_EQ(heading->ChildCount(), 3);
        EXPECT_EQ(heading->ChildNode(2)->Text(), "New List (2)");
        auto* model = static_cast<ObjectTreeModel*>(form->ObjectView()->model());
        EXPECT_EQ(model->rowCount(model->IndexOf(heading)), 3);
    }

    // Every file of both folders, the program's data folder aside, with its size and time.
    std::map<std::string, std::pair<uintmax_t, long long>> UserFiles(const std::string& root)
    {
        namespace fs = std::filesystem;
        std::map<std::string, std::pair<uintmax_t, long long>> files;
        for (auto it = fs::recursive_directory_iterator(root);
             it != fs::recursive_directory_iterator(); ++it) {
            if (it->is_directory() && it->path().filename() == "QBDATA") {
                it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file())
                files[it->path().string()] = { it->file_size(),
                    static_cast<long long>(it->last_write_time().time_since_epoch().count()) };
        }
        return files;
    }

    TEST_F(ListTreeViewTest, EachEditorOpensFiltersAndClosesWithoutTouchingTheUsersFiles)
    {
        // The large collection: its caches are built by the first opening of each editor.
        ASSERT_TRUE(GenerateInstallation(env, "large"));
        auto form = StartMainForm(services);
        const auto msts = UserFiles(env.HostPath(TestEnvironment::Msts));
        const auto store = UserFiles(env.HostPath(TestEnvironment::Store));
        ASSERT_GT(msts.size(), 10000u);
        for (TreeNode* node : form->Tree().Nodes())
            if (node->Data()->PType == PTYPE_ROUTE) {
                form->Tree().Select(node);
                break;
            }
        for (int editor = 0; editor < 3; ++editor) {
            int shown = -1;
            WhenEditorShown([&shown](TEditListsDlg& dialog) {
                dialog.findChild<QComboBox*>("StoreIndCmbx")->setCurrentIndex(3);
                shown = dialog.AvailableModel().rowCount();
                for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
                    box->click();
                    box->click();
                }
                dialog.findChild<QComboBox*>("DriveableCmbx")->setCurrentIndex(0);
            });
            EXPECT_EQ(services.services.links.ShowListEditor(editor, LIST_EDITOR_VIEW_ALL), 2);
            EXPECT_GT(shown, 0) << editor;
        }
        EXPECT_EQ(UserFiles(env.HostPath(TestEnvironment::Msts)), msts);
        EXPECT_EQ(UserFiles(env.HostPath(TestEnvironment::Store)), store);
    }

} // namespace
} // namespace quenby::testing
