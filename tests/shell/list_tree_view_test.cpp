// The tree's lists in the window: a list node opened in the view reads its entries, and a click on
// a list's state image switches it.

#include "tests/shell/shell_fixture.h"

#include "content/list_files.h"
#include "core/ini_file.h"
#include "platform/case_fold.h"
#include "shell/ui/tree_model.h"
#include "tests/support/items.h"

#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <filesystem>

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

} // namespace
} // namespace quenby::testing
