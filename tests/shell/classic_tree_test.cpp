#include "shell/classic_tree.h"

#include "core/settings.h"
#include "core/shared_state.h"
#include "shell/main_form_state.h"
#include "shell/shell_state.h"
#include "tests/support/items.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <map>

namespace quenby::testing {
namespace {

    // Global heading with one list heading, Routes with two routes; the first has two activities.
    void FillSample(ClassicTree& tree)
    {
        RecordList<ItemSet> items;
        items.push_back(ItemOf(0, 0x11, -1, "Global Settings", "TRAINS\\CONSISTS"));
        items.push_back(ItemOf(1, PTYPE_EXPLORE_MODE_CONSIST | PTYPE_HEADING, 12,
            "Explore Mode Consists", "TRAINS\\CONSISTS", "CONSISTS.QBC"));
        items.push_back(ItemOf(0, 0x12, -1, "Routes", "Routes"));
        items.push_back(ItemOf(1, PTYPE_ROUTE, 2, "Alpha", "Routes\\ALPHA", "alpha.trk"));
        items.push_back(ItemOf(2, 0x14, -1, "Activities", "Routes\\ALPHA\\ACTIVITIES"));
        items.push_back(
            ItemOf(3, PTYPE_ACTIVITY, 2, "Run A", "Routes\\ALPHA\\ACTIVITIES", "a.act"));
        items.push_back(
            ItemOf(3, PTYPE_ACTIVITY, 2, "Run B", "Routes\\ALPHA\\ACTIVITIES", "b.act"));
        items.push_back(ItemOf(2, PTYPE_MAINTENANCE_CONSIST | PTYPE_HEADING, 11,
            "Maintenance Mode Consists", "Routes\\ALPHA", ""));
        items.push_back(ItemOf(3, PTYPE_MAINTENANCE_CONSIST | PTYPE_HEADING, 11, "List one",
            "Routes\\ALPHA", "MAINTCON1.QBC"));
        items.push_back(ItemOf(1, PTYPE_ROUTE, 1, "Beta", "Routes\\BETA", "beta.trk"));
        tree.FillFromItemList(items);
    }

    TreeNode* Find(const ClassicTree& tree, const std::string& text)
    {
        for (TreeNode* node : tree.Nodes())
            if (node->Data()->Description == text)
                return node;
        return nullptr;
    }

    class ClassicTreeTest : public EnvironmentTest {
    protected:
        void SetUp() override { FillSample(tree); }
        ClassicTree tree;
    };

    TEST_F(ClassicTreeTest, FillChoosesParentsByLevelAndStateImagesByKind)
    {
        ASSERT_EQ(tree.TopLevelCount(), 2);
        EXPECT_EQ(tree.Count(), 10);
        // A route after an activity at level 3 is a sibling of the last route.
        EXPECT_EQ(Find(tree, "Beta")->ParentNode(), tree.Root(1));
        EXPECT_EQ(Find(tree, "Run B")->ParentNode(), Find(tree, "Activities"));
        // A list heading straight under its owner shows no image; a list node under it does.
        EXPECT_EQ(Find(tree, "Explore Mode Consists")->StateIndex(), -1);
        EXPECT_EQ(Find(tree, "Maintenance Mode Consists")->StateIndex(), -1);
        EXPECT_EQ(Find(tree, "List one")->StateIndex(), 11);
        EXPECT_EQ(Find(tree, "Alpha")->StateIndex(), 2);
        EXPECT_TRUE(tree.Root(0)->Expanded());
        EXPECT_FALSE(Find(tree, "Alpha")->Expanded());
    }

    TEST_F(ClassicTreeTest, NodeTextFollowsViewByFileName)
    {
        Program().ViewByFileName = true;
        ItemSet stock;
        stock.PType = PTYPE_MAINTENANCE_STOCK;
        stock.Description = "Box car";
        stock.FileName = "US\\boxcar.wag";
        EXPECT_EQ(ClassicTree::NodeText(stock), "boxcar.wag");
        EXPECT_EQ(ClassicTree::NodeText(*Find(tree, "Alpha")->Data()), "ALPHA");
        EXPECT_EQ(ClassicTree::NodeText(*Find(tree, "Run A")->Data()), "a.act");
        EXPECT_EQ(ClassicTree::NodeText(*Find(tree, "Activities")->Data()), "Activities");
        Program().ViewByFileName = false;
        EXPECT_EQ(ClassicTree::NodeText(stock), "Box car");
    }

    TEST_F(ClassicTreeTest, RouteAndActivitiesMoveTogether)
    {
        Program().TreeSynchronised = true;
        ShellProgram().ScenarioModified = false;
        // An activity put In Use takes its stored route with it.
        SetActivityNodeState(tree, Find(tree, "Run A"), STORE_IND_IN_USE);
        EXPECT_EQ(Find(tree, "Alpha")->Data()->StoreInd, STORE_IND_IN_USE);
        EXPECT_EQ(Find(tree, "Alpha")->StateIndex(), STORE_IND_IN_USE);
        EXPECT_EQ(Find(tree, "Run B")->Data()->StoreInd, STORE_IND_IN_STORE);
        EXPECT_FALSE(Program().TreeSynchronised);
        EXPECT_TRUE(ShellProgram().ScenarioModified);
        // Storing an activity leaves its route alone.
        SetActivityNodeState(tree, Find(tree, "Run A"), STORE_IND_IN_STORE);
        EXPECT_EQ(Find(tree, "Alpha")->Data()->StoreInd, STORE_IND_IN_USE);
        // A route takes all its activities; list headings keep their state.
        SetRouteNodeState(tree, Find(tree, "Alpha"), STORE_IND_IN_USE);
        EXPECT_EQ(Find(tree, "Run A")->Data()->StoreInd, STORE_IND_IN_USE);
        EXPECT_EQ(Find(tree, "Run B")->Data()->StoreInd, STORE_IND_IN_USE);
        EXPECT_EQ(Find(tree, "List one")->Data()->StoreInd, 11);
        // "Only": everything stored first, then the selection In Use.
        tree.Select(Find(tree, "Beta"));
        SetSelectedNodeState(tree, STORE_IND_IN_USE, true, false, nullptr);
        EXPECT_EQ(Find(tree, "Alpha")->Data()->StoreInd, STORE_IND_IN_STORE);
        EXPECT_EQ(Find(tree, "Run A")->Data()->StoreInd, STORE_IND_IN_STORE);
        EXPECT_EQ(Find(tree, "Beta")->Data()->StoreInd, STORE_IND_IN_USE);
    }

    TEST_F(ClassicTreeTest, MarkingAnActivityOnTheMaintenanceTabTicksPartialRouteOnce)
    {
        bool partial = false;
        tree.Select(Find(tree, "Alpha"));
        SetSelectedNodeState(tree, STORE_IND_IN_USE, false, true, &partial);
        EXPECT_FALSE(partial);
        EXPECT_EQ(ReadSetting("Partial Route"), "");
        tree.Select(Find(tree, "Run B"));
        SetSelectedNodeState(tree, STORE_IND_IN_USE, false, true, &partial);
        EXPECT_TRUE(partial);
        EXPECT_EQ(ReadSetting("Partial Route"), "true");
    }

    TEST_F(ClassicTreeTest, SelectionIsRememberedAndRestored)
    {
        TreeSelectionInfo info;
        tree.Select(Find(tree, "Beta"));
        SaveTreeSelection(tree, info, true);
        EXPECT_EQ(ReadSetting("Last Node Folder"), "Routes\\BETA");
        EXPECT_EQ(ReadSetting("Last Node FileName"), "beta.trk");
        EXPECT_EQ(ReadSetting("Last Node PType"), "2");
        tree.Select(nullptr);
        EXPECT_EQ(RestoreTreeSelection(false, tree, ReadTreeSelectionSettings()), 9);
        EXPECT_EQ(tree.Selected(), Find(tree, "Beta"));

        // An activity comes back as its route's Activities heading.
        tree.Select(Find(tree, "Run B"));
        SaveTreeSelection(tree, info, false);
        EXPECT_EQ(info.FileName, "");
        RestoreTreeSelection(false, tree, info);
        EXPECT_EQ(tree.Selected(), Find(tree, "Activities"));

        // On the Easy page a remembered route gives its node's index.
        tree.Select(Find(tree, "Alpha"));
        SaveTreeSelection(tree, info, false);
        EXPECT_EQ(RestoreTreeSelection(true, tree, info), 3);

        // Nothing selected at close: nothing is restored next time.
        tree.Select(nullptr);
        SaveTreeSelection(tree, info, true);
        EXPECT_EQ(ReadSetting("Last Node Folder"), "");
        EXPECT_EQ(RestoreTreeSelection(false, tree, ReadTreeSelectionSettings()), 0);
        EXPECT_EQ(tree.Selected(), nullptr);
    }

    TEST_F(ClassicTreeTest, DefaultRoutesAreFoundByExactFolder)
    {
        EXPECT_FALSE(CheckDefaultRoutesPresent(tree));
        EXPECT_EQ(env.messages.shown.size(), 6u);
        EXPECT_EQ(env.messages.shown[0].text,
            "The following Default Route Folder was not found in this installation\rFolder: "
            "'EUROPE1'");
    }

    TEST(FormatNameWithFileTest, Cases)
    {
        struct Case {
            const char* name;
            const char* file;
            const char* expected;
        };
        const Case cases[] = {
            { "Fast freight", "freight.con", "Fast freight     (freight.con)" },
            { "FREIGHT", "freight.con", "FREIGHT" },
            { "freight.con", "freight.con", "freight.con" },
            { "0", "freight.con", "freight.con" },
            { "Name", "0", "" },
            { "", "lost.pat", "     (lost.pat)" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(FormatNameWithFile(c.name, c.file), c.expected) << c.name << " / " << c.file;
    }

    TEST_F(ClassicTreeTest, ListEditRights)
    {
        EXPECT_EQ(GetListEditRights(Find(tree, "Alpha")), 0);
        EXPECT_EQ(GetListEditRights(Find(tree, "Explore Mode Consists")), 3);
        EXPECT_EQ(GetListEditRights(Find(tree, "Maintenance Mode Consists")), 2);
        EXPECT_EQ(GetListEditRights(Find(tree, "List one")), 1);
    }

    TEST_F(ClassicTreeTest, CountChildStatesByStoreIndicator)
    {
        ChildStateCounts counts;
        counts.InUse = 9;
        CountChildStates(tree.Root(1), counts, true);
        EXPECT_EQ(counts.InStore, 1);
        EXPECT_EQ(counts.InUse, 1);
        CountChildStates(Find(tree, "Maintenance Mode Consists"), counts, true);
        EXPECT_EQ(counts.ListsOff, 1);
        EXPECT_EQ(counts.InUse, 0);
    }

} // namespace
} // namespace quenby::testing
