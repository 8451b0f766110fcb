// Find and Find Next in the object tree and in a rich text pane, with the "Find Text" dialog and
// its history.

#include "shell/tree_find.h"

#include "core/settings.h"
#include "shell/classic_tree.h"
#include "shell/shell_state.h"
#include "shell/ui/find_in_window.h"
#include "tests/support/items.h"
#include "tests/support/test_env.h"
#include "tools/ui/find_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTextEdit>
#include <QTreeView>

#include <gtest/gtest.h>

namespace quenby::testing {
namespace {

    class TreeFindTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            env.state.ProductNameText = "Quenby";
            RecordList<ItemSet> items;
            items.push_back(ItemOf(0, 0x12, -1, "Routes", "Routes"));
            items.push_back(ItemOf(1, PTYPE_ROUTE, 2, "First", "Routes\\A", "a.trk"));
            items.push_back(ItemOf(2, 0x14, -1, "Activities", "Routes\\A\\ACTIVITIES"));
            items.push_back(ItemOf(3, PTYPE_ACTIVITY, 2, "abc x abc y abc", "Routes\\A", "x.act"));
            items.push_back(ItemOf(1, PTYPE_ROUTE, 2, "Second ABC", "Routes\\B", "b.trk"));
            tree.FillFromItemList(items);
            tree.Select(tree.Root(0));
        }

        // The dialog's OK for a text, as the user gives it.
        void Search(const std::string& text, bool caseSensitive)
        {
            TSearchParamsBoxDlg dialog(ShellProgram().SearchState, &view, nullptr);
            dialog.FormShow();
            if (dialog.CaseSensitiveCbx()->isChecked() != caseSensitive)
                dialog.CaseSensitiveCbx()->click();
            dialog.SearchTextCmbx()->setEditText(QString::fromStdString(text));
            dialog.OKButtonClick();
            ASSERT_EQ(dialog.result(), QDialog::Accepted);
        }

        std::string Find()
        {
            FindTextInControl(&view, FindTarget { &tree, &view });
            return tree.Selected() ? tree.Selected()->Text() : std::string();
        }

        ClassicTree tree;
        QTreeView view;
    };

    TEST_F(TreeFindTest, ACaptionHoldingTheTextThreeTimesIsFoundThreeTimes)
    {
        Search("ABC", false);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Find(), "abc x abc y abc") << i;
            EXPECT_TRUE(CanFindNext(ShellProgram().SearchState, &view));
        }
        EXPECT_EQ(Find(), "Second ABC");
        EXPECT_TRUE(env.messages.shown.empty());
        // The found node is shown: its parents are open, the rest of the tree closed.
        EXPECT_TRUE(tree.Root(0)->Expanded());
        EXPECT_FALSE(tree.Root(0)->ChildNode(0)->Expanded());

        // Case-sensitive, "abc" is not in "ABC": nothing, and the user is told so.
        tree.Select(tree.Root(0));
        Search("ABC", true);
        EXPECT_EQ(ReadSetting("Search Case Sensitive"), "true");
        EXPECT_EQ(Find(), "Second ABC");
        Search("abc", true);
        tree.Select(tree.Root(0)->ChildNode(1));
        EXPECT_EQ(Find(), "Second ABC");
        ASSERT_EQ(env.messages.shown.size(), 1u);
        EXPECT_EQ(env.messages.shown[0].text, "The search string 'abc' was not found");
        EXPECT_FALSE(CanFindNext(ShellProgram().SearchState, &view));
    }

    TEST_F(TreeFindTest, TheHistoryKeepsTheFifteenNewestAndAnEmptyTextKeepsTheDialog)
    {
        for (int i = 1; i <= 16; ++i)
            Search("text " + std::to_string(i), false);
        TSearchParamsBoxDlg dialog(ShellProgram().SearchState, &view, nullptr);
        dialog.FormShow();
        ASSERT_EQ(dialog.SearchTextCmbx()->count(), 15);
        EXPECT_EQ(dialog.SearchTextCmbx()->itemText(0), "text 16");
        EXPECT_EQ(dialog.SearchTextCmbx()->itemText(14), "text 2");
        dialog.show();
        dialog.SearchTextCmbx()->setEditText({});
        dialog.OKButtonClick();
        EXPECT_TRUE(dialog.isVisible());
    }

    TEST_F(TreeFindTest, APaneIsSearchedFromItsSelection)
    {
        QTextEdit pane;
        pane.setPlainText("abc then more abc");
        Search("abc", false);
        FindTextInControl(&pane, {});
        EXPECT_EQ(ShellProgram().SearchState.SearchResult, 0) << "a match at the start counts";
        EXPECT_EQ(pane.textCursor().selectedText(), "abc");
        FindTextInControl(&pane, {});
        EXPECT_EQ(ShellProgram().SearchState.SearchResult, 14);
        EXPECT_TRUE(env.messages.shown.empty());
        FindTextInControl(&pane, {});
        EXPECT_EQ(ShellProgram().SearchState.SearchResult, -1);
        EXPECT_EQ(env.messages.shown.size(), 1u);
    }

} // namespace
} // namespace quenby::testing
