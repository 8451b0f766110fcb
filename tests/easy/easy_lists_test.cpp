#include "easy/easy_lists.h"

#include "content/item_lists.h"
#include "content/list_files.h"
#include "content/object_tree.h"
#include "core/shared_state.h"
#include "platform/file_system.h"
#include "tests/support/items.h"
#include "tests/support/msts_world.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quenby::testing {
namespace {

    using Texts = std::vector<std::string>;

    std::unique_ptr<ItemSet> Consist(
        const std::string& name, const std::string& file, const std::string& engine, uint32_t bits)
    {
        auto item = ItemOf(3, PTYPE_CONSIST | bits, 1, name, "TRAINS\\CONSISTS", file);
        item->Extra1 = engine;
        return item;
    }

    std::unique_ptr<ItemSet> Path(const std::string& route, const std::string& file,
        const std::string& start, const std::string& end, bool player = true)
    {
        auto item = ItemOf(2, PTYPE_PATH | (player ? PTYPE_DRIVEABLE : 0), 1, file,
            "Routes\\" + route + "\\PATHS", file);
        item->Extra1 = start;
        item->Extra2 = end;
        return item;
    }

    // Two routes ABC and ABCD, each with its activities, in display order.
    class EasyTreeTest : public ::testing::Test {
    protected:
        EasyTreeTest()
        {
            RecordList<ItemSet> items;
            items.push_back(ItemOf(0, 0x12, -1, "Routes", "Routes"));
            items.push_back(ItemOf(1, PTYPE_ROUTE, 1, "Abc Line", "Routes\\ABC", "ABC.trk"));
            items.push_back(ItemOf(2, 0x14, -1, "Activities", "Routes\\ABC\\ACTIVITIES"));
            items.push_back(
                ItemOf(3, PTYPE_ACTIVITY, 1, "Morning", "Routes\\ABC\\ACTIVITIES", "m.act"));
            items.push_back(
                ItemOf(3, PTYPE_ACTIVITY, 2, "Evening", "Routes\\abc\\Activities", "e.act"));
            items.push_back(ItemOf(
                1, PTYPE_ROUTE | PTYPE_ELECTRIFIED, 1, "Abcd Line", "Routes\\ABCD", "ABCD.trk"));
            items.push_back(ItemOf(2, 0x14, -1, "Activities", "Routes\\ABCD\\ACTIVITIES"));
            items.push_back(
                ItemOf(3, PTYPE_ACTIVITY, 1, "Night", "Routes\\ABCD\\ACTIVITIES", "n.act"));
            tree = ItemTree(items);
            nodes = NodesInDisplayOrder(tree);
        }
        ItemTree tree;
        std::vector<ObjectTreeNode*> nodes;
    };

    TEST_F(EasyTreeTest, RoutesActivitiesAndBaseChoicesKeepToTheirRoute)
    {
        const EasyRows routes = ListEasyRoutes(nodes);
        EXPECT_EQ(routes.Texts, (Texts { "Abc Line", "Abcd Line" }));
        EXPECT_EQ(routes.Map, (std::vector<int> { 1, 5 }));
        const EasyRows activities = ListEasyActivities(nodes, *nodes[1]->Data());
        EXPECT_EQ(activities.Texts, (Texts { "Morning", "Evening" }));
        EXPECT_EQ(activities.Map, (std::vector<int> { 3, 4 }));
        // The walk stops at ABCD, whose folder begins with the whole of ABC's name.
        const EasyRows choices = ListExploreActivityChoices(nodes, 1);
        EXPECT_EQ(choices.Texts, (Texts { " ", "Morning", "Evening" }));
        EXPECT_EQ(choices.Map, (std::vector<int> { -1, 3, 4 }));
        EXPECT_EQ(ListExploreActivityChoices(nodes, 5).Texts, (Texts { " ", "Night" }));
        EXPECT_EQ(ListExploreActivityChoices(nodes, -1).Texts, Texts { " " });
        // A tree without routes lists none.
        ItemTree empty;
        EXPECT_EQ(ListEasyRoutes(NodesInDisplayOrder(empty)).Count(), 0);
    }

    TEST(EasyListsTest, LocomotivesAndConsistsFollowTheRouteAndTheSource)
    {
        RecordList<ItemSet> consists;
        consists.push_back(Consist("Freight", "freight.con", "Dash 9", PTYPE_DRIVEABLE));
        consists.push_back(Consist("Coal", "coal.con", "DASH 9", PTYPE_DRIVEABLE));
        consists.push_back(
            Consist("Commuter", "emu.con", "Class 91", PTYPE_DRIVEABLE | PTYPE_ELECTRIC));
        consists.push_back(Consist("Parked", "parked.con", "Shunter", 0)); // no cab: not driven
        consists.push_back(Consist(
            "Renamed", "renamed.con", "Dash 9", PTYPE_DRIVEABLE | PTYPE_ENGINE_NAME_DIFFERS));
        const ItemSet plain = *ItemOf(1, PTYPE_ROUTE, 1, "Plain", "Routes\\P", "P.trk");
        const ItemSet wired
            = *ItemOf(1, PTYPE_ROUTE | PTYPE_ELECTRIFIED, 1, "Wired", "Routes\\W", "W.trk");
        // One row however many consists a locomotive leads, whatever the case; electric ones only
        // where the route is electrified.
        EXPECT_EQ(
            CollectEasyLocomotiveNames(consists, EasyExcludedBits(plain)), Texts { "Dash 9" });
        EXPECT_EQ(CollectEasyLocomotiveNames(consists, EasyExcludedBits(wired)),
            (Texts { "Class 91", "Dash 9" }));
        // A consist whose engine name differs from its file's is never offered.
        const EasyRows all = ListEasyConsists(consists, "dash 9", nullptr);
        EXPECT_EQ(all.Texts, (Texts { "Freight", "Coal" }));
        EXPECT_EQ(all.Map, (std::vector<int> { 0, 1 }));
        RecordList<ItemSet> listed;
        listed.push_back(Consist("Coal", "COAL.CON", "", 0));
        EXPECT_EQ(ListEasyConsists(consists, "Dash 9", &listed).Texts, Texts { "Coal" });
        EXPECT_TRUE(ConsistCanLeadExplore(*consists[0]));
        EXPECT_FALSE(ConsistCanLeadExplore(*Consist("x", "x.con", "", PTYPE_AI_LOCO)));
        EXPECT_FALSE(ConsistCanLeadExplore(*Consist("x", "x.con", "", PTYPE_NAME_DIFFERS)));
    }

    TEST(EasyListsTest, StartsAreTheRoutesPlayerPathsAndEachPathIsADestination)
    {
        RecordList<ItemSet> paths;
        paths.push_back(Path("P", "a.pat", "East", "West"));
        paths.push_back(Path("P", "b.pat", "EAST", "West"));
        paths.push_back(Path("P", "c.pat", "North", "South", false));
        paths.push_back(Path("P", "d.pat", "", "West"));
        paths.push_back(Path("Q", "e.pat", "Yard", "Dock"));
        const ItemSet route = *ItemOf(1, PTYPE_ROUTE, 1, "P", "Routes\\p", "P.trk");
        EXPECT_EQ(ListEasyStartPoints(paths, route), Texts { "East" });
        const EasyRows to = ListEasyDestinations(paths, "east");
        EXPECT_EQ(to.Texts, (Texts { "West", "West" }));
        EXPECT_EQ(to.Map, (std::vector<int> { 0, 1 }));
        EXPECT_EQ(ListEasyDestinations(paths, "North").Count(), 0);
    }

    class LeadEngineTest : public EnvironmentTest { };

    // Route R: activity A drives service S (consist C1); consists C2 and C3 exist too, and the
    // route's explore-mode consist list names C2, the global settings' one C3.
    class ConsistSourceTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            const std::string msts = TestEnvironment::Msts;
            CreateFolders(std::string(TestEnvironment::Store) + "\\QBDATA");
            WriteEngineFile(msts, "US\\GP38.eng");
            for (const char* consist : { "C1", "C2", "C3" })
                WriteConsistFile(msts, consist, { "GP38 US" }, {});
            WriteRouteFile(msts, "R", "Route R");
            WritePathFile(msts, "R", "P");
            WriteServiceFile(msts, "R", "S", "C1", "P");
            ActivityContents a;
            a.playerService = "S";
            a.pathId = "P";
            WriteActivityFile(msts, "R", "A", a);
            InvalidateListingCache();
            RecordList<ItemSet> all;
            BuildAllConsistItems(scope, all, false, nullptr);
            const auto listOf = [](const std::string& file) {
                RecordList<ItemSet> entries;
                entries.push_back(ItemOf(0, PTYPE_EXPLORE_MODE_CONSIST, -1, file, "", file));
                return entries;
            };
            ASSERT_TRUE(
                WriteListFile(ProgramCollection(), "Routes\\R", "CONSISTS.QBC", listOf("C2.con")));
            ASSERT_TRUE(WriteListFile(
                ProgramCollection(), "TRAINS\\CONSISTS", "CONSISTS.QBC", listOf("C3.con")));
            RecordList<ItemSet> items;
            items.push_back(ItemOf(0, 0x12, -1, "Routes", "Routes"));
            items.push_back(ItemOf(1, PTYPE_ROUTE, 1, "Route R", "Routes\\R", "R.trk"));
            items.push_back(ItemOf(2, 0x14, -1, "Activities", "Routes\\R\\ACTIVITIES"));
            items.push_back(ItemOf(3, PTYPE_ACTIVITY, 1, "A", "Routes\\R\\ACTIVITIES", "A.act"));
            tree = ItemTree(items);
        }
        std::vector<std::string> Files(int source)
        {
            RecordList<ItemSet> target;
            CollectEasyConsistSource(scope, target, tree.TopLevel(0)->Child(0), source);
            std::vector<std::string> files;
            for (const auto& item : target) {
                files.push_back(item->FileName);
                // The entries carry the consist's own bits: a locomotive can be found in them.
                EXPECT_TRUE(item->PType & PTYPE_DRIVEABLE) << item->FileName;
            }
            std::sort(files.begin(), files.end());
            return files;
        }
        ItemTree tree;
    };

    TEST_F(ConsistSourceTest, EachSourceOffersItsOwnConsists)
    {
        EXPECT_EQ(Files(EASY_SOURCE_ALL), Texts {});
        EXPECT_EQ(Files(EASY_SOURCE_EXPLORE_LISTS), (Texts { "C2.con", "C3.con" }));
        EXPECT_EQ(Files(EASY_SOURCE_ROUTE_LISTS), Texts { "C2.con" });
        EXPECT_EQ(Files(EASY_SOURCE_USED_IN_ROUTE), Texts { "C1.con" });
    }

    TEST_F(LeadEngineTest, TheFirstEngineComesFromTheConsistsOwnFileStorageFirst)
    {
        WriteConsistFile(TestEnvironment::Msts, "C1", { "GP38 US" }, { "BOX US" });
        WriteConsistFile(TestEnvironment::Store, "C1", { "SD40 US" }, {});
        WriteConsistFile(TestEnvironment::Msts, "Wagons", {}, { "BOX US" });
        InvalidateListingCache();
        const Collection roots = ProgramCollection();
        EXPECT_EQ(ReadLeadEngineId(roots, "C1.con"), "US\\SD40.ENG");
        EXPECT_EQ(ReadLeadEngineId(roots, "Wagons.con"), "");
        EXPECT_EQ(ReadLeadEngineId(roots, "Missing.con"), "");
        EXPECT_EQ(ReadLeadEngineId(roots, "..\\..\\C1.con"), "");
    }

} // namespace
} // namespace quenby::testing
