// The tree's list part: headings filled on first opening, lists switched on and off, and the list
// nodes reshaped by a list editor's OK, against real list files and ROUTE.QBC.

#include "shell/list_nodes.h"

#include "content/list_files.h"
#include "content/tree_items.h"
#include "core/ini_file.h"
#include "platform/file_system.h"
#include "shell/classic_tree.h"
#include "tests/support/items.h"
#include "tests/support/msts_files.h"
#include "tests/support/msts_world.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenby::testing {
namespace {

    const std::string INDEX = "C:\\STORE\\QBDATA\\R1\\ROUTE.QBC";

    std::string IndexValue(const std::string& section, const std::string& key)
    {
        return IniFile(INDEX).ReadString(section, key, "<none>");
    }

    bool DataFileExists(const std::string& name)
    {
        return FileExists("C:\\STORE\\QBDATA\\R1\\" + name);
    }

    class ListNodesTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            WriteRouteFile(TestEnvironment::Msts, "R1", "Route One");
            WriteEngineFile(TestEnvironment::Msts, "US\\GP38.eng");
            for (const char* name : { "C1", "C2", "C3" })
                WriteConsistFile(TestEnvironment::Msts, name, { "GP38 US" }, {});
        }

        void BuildTree(int listMode = LIST_MODE_BOTH)
        {
            RecordList<ItemSet> items;
            BuildTreeItems(scope, items, listMode, true, false);
            tree.FillFromItemList(items);
        }

        TreeNode* Heading(uint32_t kind)
        {
            for (TreeNode* node : tree.Nodes())
                if (node->Data()->PType == (kind | PTYPE_HEADING)
                    && node->ParentNode()->Data()->PType == PTYPE_ROUTE)
                    return node;
            return nullptr;
        }

        // An entry of the explore consist list as the editor's Current list holds it.
        static RecordList<ItemSet> Current(std::initializer_list<const char*> files)
        {
            RecordList<ItemSet> list;
            for (const char* file : files)
                list.push_back(ItemOf(3, PTYPE_EXPLORE_MODE_CONSIST, 1, file, "ROUTES\\R1", file));
            return list;
        }

        RouteListsInfo InfoOf(TreeNode* node, uint32_t kind, int mode)
        {
            RouteListsInfo info;
            FillRouteListsInfo(*node->Data(), info, kind);
            AccessRouteList(ProgramCollection(), info, ROUTE_LIST_OPEN | ROUTE_LIST_READ);
            if (mode == LIST_EDITOR_NEW)
                NameNewList(ProgramCollection(), info, env.messages);
            return info;
        }

        ClassicTree tree;
    };

    TEST_F(ListNodesTest, AnUnregisteredListIsTakenInAndFilledOnFirstOpening)
    {
        RecordList<ItemSet> entries = Current({ "C1.con", "C2.con" });
        ASSERT_TRUE(WriteListFile(ProgramCollection(), "ROUTES\\R1", "CONSISTS.QBC", entries));
        BuildTree();
        EXPECT_EQ(IndexValue("CONSISTS", "CONSISTS"), "12,Original List");

        TreeNode* heading = Heading(PTYPE_EXPLORE_MODE_CONSIST);
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(heading->Data()->FileName, "CONSISTS.QBC");
        ASSERT_EQ(heading->ChildCount(), 1);
        EXPECT_TRUE(heading->ChildNode(0)->Data()->PType & PTYPE_FIRST_ENTRY_ONLY);

        ASSERT_TRUE(FillListNodeOnExpand(tree, heading, scope));
        ASSERT_EQ(heading->ChildCount(), 2);
        for (int i = 0; i < 2; ++i) {
            const TreeNode* entry = heading->ChildNode(i);
            EXPECT_EQ(entry->Data()->PType & PTYPE_FIRST_ENTRY_ONLY, 0u);
            EXPECT_EQ(entry->Data()->StoreInd, 1);
            EXPECT_EQ(entry->StateIndex(), 5) << "entries show their list kind";
        }
        // A second opening reads nothing again.
        EXPECT_FALSE(FillListNodeOnExpand(tree, heading, scope));
        EXPECT_EQ(heading->ChildCount(), 2);
    }

    TEST_F(ListNodesTest, ANewListBesideTheOriginalAndItsRemoval)
    {
        RecordList<ItemSet> entries = Current({ "C1.con", "C2.con" });
        ASSERT_TRUE(WriteListFile(ProgramCollection(), "ROUTES\\R1", "CONSISTS.QBC", entries));
        BuildTree();
        TreeNode* heading = Heading(PTYPE_EXPLORE_MODE_CONSIST);
        ASSERT_NE(heading, nullptr);

        // A new list with one consist: two list nodes, the old list first.
        RouteListsInfo info = InfoOf(heading, PTYPE_EXPLORE_MODE_CONSIST, LIST_EDITOR_NEW);
        EXPECT_EQ(info.NewListFile, "CONSISTS1.QBC");
        RecordList<ItemSet> added = Current({ "C3.con" });
        const ListEditOutcome made = ApplyListEditToTree(tree, heading, ProgramCollection(), added,
            PTYPE_EXPLORE_MODE_CONSIST, info, LIST_EDITOR_NEW, env.messages);
        ASSERT_TRUE(made.Done);
        EXPECT_EQ(IndexValue("CONSISTS", "CONSISTS1"), "12,New List (1)");
        EXPECT_TRUE(DataFileExists("CONSISTS1.QBC"));
        EXPECT_EQ(heading->Data()->FileName, "");
        EXPECT_EQ(heading->StateIndex(), -1);
        ASSERT_EQ(heading->ChildCount(), 2);
        TreeNode* original = heading->ChildNode(0);
        TreeNode* fresh = heading->ChildNode(1);
        EXPECT_EQ(original->Text(), "Original List");
        EXPECT_EQ(original->Data()->FileName, "CONSISTS.QBC");
        EXPECT_EQ(original->StateIndex(), 12);
        EXPECT_EQ(original->ChildCount(), 1) << "the old entries moved under their list node";
        EXPECT_EQ(fresh->Text(), "New List (1)");
        EXPECT_EQ(fresh->Data()->FileName, "CONSISTS1.QBC");
        EXPECT_EQ(fresh->StateIndex(), 12);
        ASSERT_EQ(fresh->ChildCount(), 1);
        EXPECT_EQ(fresh->ChildNode(0)->Text(), "C3.con");
        EXPECT_TRUE(fresh->ChildNode(0)->Data()->PType & PTYPE_FIRST_ENTRY_ONLY);
        EXPECT_EQ(fresh->ChildNode(0)->StateIndex(), 5);

        // The first list switched off, then the new one saved empty: the first is active again
        // and the heading holds it.
        ASSERT_TRUE(
            ActivateListNodes(tree, original, STORE_IND_LIST_OFF, false, ProgramCollection()));
        EXPECT_EQ(IndexValue("CONSISTS", "CONSISTS"), "11,Original List");
        RouteListsInfo edit = InfoOf(fresh, PTYPE_EXPLORE_MODE_CONSIST, LIST_EDITOR_EDIT);
        RecordList<ItemSet> none;
        const ListEditOutcome gone
            = ApplyListEditToTree(tree, fresh->ChildNode(0), ProgramCollection(), none,
                PTYPE_EXPLORE_MODE_CONSIST, edit, LIST_EDITOR_EDIT, env.messages);
        ASSERT_TRUE(gone.Done);
        EXPECT_EQ(IndexValue("CONSISTS", "CONSISTS1"), "<none>");
        EXPECT_EQ(IndexValue("CONSISTS", "CONSISTS"), "12,Original List");
        EXPECT_FALSE(DataFileExists("CONSISTS1.QBC"));
        EXPECT_TRUE(DataFileExists("CONSISTS.QBC"));
        EXPECT_EQ(heading->Data()->FileName, "CONSISTS.QBC");
        EXPECT_EQ(heading->Data()->StoreInd, 12);
        ASSERT_EQ(heading->ChildCount(), 1);
        EXPECT_FALSE(heading->ChildNode(0)->Data()->PType & PTYPE_HEADING);
        EXPECT_EQ(heading->ChildNode(0)->StateIndex(), 5);
        EXPECT_EQ(tree.Selected(), heading);
    }

    TEST_F(ListNodesTest, ANewListSavedEmptyLeavesTheOriginalActive)
    {
        RecordList<ItemSet> entries = Current({ "C1.con" });
        ASSERT_TRUE(WriteListFile(ProgramCollection(), "ROUTES\\R1", "CONSISTS.QBC", entries));
        BuildTree();
        TreeNode* heading = Heading(PTYPE_EXPLORE_MODE_CONSIST);
        ASSERT_NE(heading, nullptr);
        RouteListsInfo info = InfoOf(heading, PTYPE_EXPLORE_MODE_CONSIST, LIST_EDITOR_NEW);
        RecordList<ItemSet> none;
        ASSERT_TRUE(ApplyListEditToTree(tree, heading, ProgramCollection(), none,
            PTYPE_EXPLORE_MODE_CONSIST, info, LIST_EDITOR_NEW, env.messages)
                        .Done);
        EXPECT_EQ(IndexValue("CONSISTS", "CONSISTS1"), "<none>");
        EXPECT_EQ(IndexValue("CONSISTS", "CONSISTS"), "12,Original List");
        EXPECT_FALSE(DataFileExists("CONSISTS1.QBC"));
        EXPECT_EQ(heading->Data()->FileName, "CONSISTS.QBC");
        ASSERT_EQ(heading->ChildCount(), 1);
        EXPECT_EQ(heading->ChildNode(0)->Data()->FileName, "C1.con");
    }

    TEST_F(ListNodesTest, TheOnlyListEditedEmptyLeavesAnEmptyHeading)
    {
        RecordList<ItemSet> entries = Current({ "C1.con" });
        ASSERT_TRUE(WriteListFile(ProgramCollection(), "ROUTES\\R1", "CONSISTS.QBC", entries));
        BuildTree();
        TreeNode* heading = Heading(PTYPE_EXPLORE_MODE_CONSIST);
        ASSERT_NE(heading, nullptr);
        RouteListsInfo info = InfoOf(heading, PTYPE_EXPLORE_MODE_CONSIST, LIST_EDITOR_EDIT);
        RecordList<ItemSet> none;
        ASSERT_TRUE(ApplyListEditToTree(tree, heading, ProgramCollection(), none,
            PTYPE_EXPLORE_MODE_CONSIST, info, LIST_EDITOR_EDIT, env.messages)
                        .Done);
        EXPECT_FALSE(IniFile(INDEX).SectionExists("CONSISTS"));
        EXPECT_FALSE(DataFileExists("CONSISTS.QBC"));
        EXPECT_EQ(heading->Data()->FileName, "");
        EXPECT_EQ(heading->Data()->StoreInd, -1);
        EXPECT_EQ(heading->ChildCount(), 0);
    }

    TEST_F(ListNodesTest, ActivateOnlyAndTheStateIconClick)
    {
        WriteBytes(INDEX,
            "[PATHS]\r\nPATHS=12,Alpha\r\nPATHS1=12,Beta\r\nPATHS2=11,Gamma\r\n\r\n"
            "[QUENBY_INFORMATION]\r\nVersion=3.0\r\n\r\n");
        BuildTree();
        TreeNode* heading = Heading(PTYPE_EXPLORE_MODE_PATH);
        ASSERT_NE(heading, nullptr);
        ASSERT_EQ(heading->ChildCount(), 3);
        TreeNode* beta = heading->ChildNode(1);
        ASSERT_EQ(beta->Text(), "Beta");

        ASSERT_TRUE(ActivateListNodes(tree, beta, STORE_IND_LIST_ON, true, ProgramCollection()));
        const std::vector<std::string> expected { "11,Alpha", "12,Beta", "11,Gamma" };
        const std::vector<std::string> keys { "PATHS", "PATHS1", "PATHS2" };
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(IndexValue("PATHS", keys[i]), expected[i]);
            const int state = i == 1 ? 12 : 11;
            EXPECT_EQ(heading->ChildNode(i)->Data()->StoreInd, state);
            EXPECT_EQ(heading->ChildNode(i)->StateIndex(), state);
        }

        // A click on an image toggles only that list; on the heading of several lists, which has
        // no image, nothing; an entry changes nothing either.
        EXPECT_EQ(ClickStateIcon(tree, heading->ChildNode(2), ProgramCollection(), false),
            StateIconClick::ListToggled);
        EXPECT_EQ(IndexValue("PATHS", "PATHS2"), "12,Gamma");
        EXPECT_EQ(IndexValue("PATHS", "PATHS1"), "12,Beta");
        EXPECT_EQ(heading->ChildNode(2)->StateIndex(), 12);
        EXPECT_EQ(ClickStateIcon(tree, heading->ChildNode(1), ProgramCollection(), false),
            StateIconClick::ListToggled);
        EXPECT_EQ(IndexValue("PATHS", "PATHS1"), "11,Beta");
        EXPECT_EQ(
            ClickStateIcon(tree, heading, ProgramCollection(), true), StateIconClick::Nothing);
        EXPECT_FALSE(
            ActivateListNodes(tree, tree.Root(0), STORE_IND_LIST_ON, true, ProgramCollection()));
    }

    TEST(ListKindImages, EachKindHasItsImage)
    {
        EXPECT_EQ(ListKindStateImage(PTYPE_EXPLORE_MODE_CONSIST), 5);
        EXPECT_EQ(ListKindStateImage(PTYPE_MAINTENANCE_CONSIST), 6);
        EXPECT_EQ(ListKindStateImage(PTYPE_MAINTENANCE_STOCK), 8);
        EXPECT_EQ(ListKindStateImage(PTYPE_EXPLORE_MODE_PATH), 9);
        EXPECT_EQ(ListKindStateImage(PTYPE_MAINTENANCE_PATH), 10);
        EXPECT_EQ(ListKindStateImage(PTYPE_CONSIST), -1);
    }

} // namespace
} // namespace quenby::testing
