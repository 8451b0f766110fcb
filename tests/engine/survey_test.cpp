// The survey's collectors, checks and closure, the error list and the moves of the wanted state,
// over a small collection written for each case.

#include "content/consist_reader.h"
#include "core/data_files.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/text.h"
#include "engine/move_items.h"
#include "engine/store_checks.h"
#include "engine/survey.h"
#include "engine/survey_collectors.h"
#include "engine/where_used_search.h"
#include "platform/file_system.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/marking_shell.h"
#include "tests/support/msts_world.h"
#include "tools/where_used.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quenby::testing {
namespace {

    using ::testing::Contains;
    using ::testing::ElementsAre;
    using ::testing::HasSubstr;
    using ::testing::IsEmpty;
    using ::testing::Not;

    // Checks how marks on a tree of content become lists of wanted files, and how the moves then
    // carry those files between the MSTS folder and the store. The fixture writes a small
    // collection to both roots' real folders before each test; a test adds its own files, drops
    // the cached listings or reloads the tree, marks nodes, and then calls a single collector, the
    // whole survey, the moves alone or a complete run. Results are read back from the wanted
    // lists, the information pane, the recorded message boxes and the files on disk. BusyMode,
    // MoveErrors, the settings and the listing cache belong to the program and not to a test
    // object, so their state has to be set up before the call that depends on it.
    const std::string MSTS = TestEnvironment::Msts;
    const std::string STORE = TestEnvironment::Store;
    // Relative to either root, so the same prefix serves for the MSTS folder, for the store and
    // for the ids in the wanted lists, which carry no root.
    const std::string R = "Routes\\USA1";

    // Gives a collector the item it would otherwise get from a tree node, so no tree has to be
    // loaded. Nothing checks that the file exists, which lets the tests pass "NONE.act" to see how
    // a missing activity is answered.
    ItemSet ActivityItem(const std::string& file)
    {
        ItemSet item;
        item.PType = PTYPE_ACTIVITY;
        item.StoreInd = STORE_IND_IN_USE;
        item.Folder = R + "\\ACTIVITIES";
        item.FileName = file;
        return item;
    }

    // USA1 with a driveable path P1, service S1 running C1 (GP38 and BOX) over it and activity A1
    // driving S1; the default wagon is a fixed object.
    class SurveyTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            // With an interval of 0 no progress step is held back; the test that compares the
            // complete sequence of status bar steps depends on it. The interval outlives the
            // fixture, so TearDown puts 20 back.
            SetProgressRefreshInterval(0);
            WriteWagonFile(MSTS, "DEFAULT\\DEFAULT.WAG", "DEFAULT");
            WriteEngineFile(MSTS, "US\\GP38.eng");
            WriteWagonFile(MSTS, "US\\BOX.wag");
            // An entry is the file's name followed by its folder: "GP38 US" turns up in the wanted
            // stock as US\GP38.ENG.
            WriteConsistFile(MSTS, "C1", { "GP38 US" }, { "BOX US" });
            WriteRouteFile(MSTS, "USA1", "Usa One");
            WritePathFile(MSTS, "USA1", "P1");
            WriteServiceFile(MSTS, "USA1", "S1", "C1", "P1");
            ActivityContents a1;
            a1.playerService = "S1";
            a1.pathId = "P1";
            WriteActivityFile(MSTS, "USA1", "A1", a1);
            // Listings cached before these files were written would not show them. Tests that add
            // files later have to drop the cache again, directly or through LoadTree.
            InvalidateListingCache();
        }
        void TearDown() override { SetProgressRefreshInterval(20); }

        std::vector<std::string> Reports() const { return env.window.informationPane.LineTexts(); }
        std::string Report() const { return env.window.informationPane.Text(); }

        // Drops the listings first, so that the tree is built from the files as they are now. Call
        // it after the last file is written and before any marking or node lookup.
        void LoadTree()
        {
            InvalidateListingCache();
            shell.LoadFromFolders();
        }

        // The services of a run: the tree's shell, the real searches, and a duplicate question
        // that cancels.
        EngineServices Services() { return { &shell, nullptr, &search, &question }; }

        ToolsWhereUsedSearch search;
        MarkingShell shell;
        ScriptedDuplicateQuestion question;
    };

    TEST_F(SurveyTest, AnActivityBringsItsServicesPathConsistAndStock)
    {
        LoadTree();
        shell.MarkAll(STORE_IND_IN_USE);
        WantedLists lists;
        // False means that the survey found nothing to report. The lists fill along the chain of
        // references: A1 names S1 and P1, S1 names C1, and C1 names GP38 and BOX. DEFAULT.WAG is
        // wanted although no consist names it.
        EXPECT_FALSE(SurveyItems(SurveyOptions(), lists, Services()));
        EXPECT_THAT(lists.routes.Items(), ElementsAre("Routes\\USA1\\USA1.trk"));
        // The matchers compare case exactly. The tree's activities are spelled "Activities" here,
        // while ids built from ActivityItem keep "ACTIVITIES", so the expected text differs
        // between tests that want the same file.
        EXPECT_THAT(lists.activities.Items(), ElementsAre(R + "\\Activities\\A1.act"));
        EXPECT_THAT(lists.services.Items(), ElementsAre(R + "\\SERVICES\\S1.srv"));
        EXPECT_THAT(lists.paths.Items(), ElementsAre(R + "\\PATHS\\P1.pat"));
        EXPECT_THAT(lists.consists.Items(), ElementsAre("C1.con"));
        EXPECT_THAT(lists.stockFiles.Items(),
            ElementsAre("DEFAULT\\DEFAULT.WAG", "US\\BOX.WAG", "US\\GP38.ENG"));
        EXPECT_THAT(lists.stockFolders.Items(), ElementsAre("DEFAULT", "US"));
        EXPECT_TRUE(lists.errorItems.Empty());
        EXPECT_FALSE(Program().BusyMode); // given back as the survey found it
    }

    TEST_F(SurveyTest, ActivityNeedsFollowTheFolderRulesAndReportWhatIsMissing)
    {
        // The MSTS folder's copy answers first.
        ActivityContents stored;
        // S9 has no file. Had the store's copy of A1 been read, S1 would not be wanted on its
        // account and S9 would be reported as missing.
        stored.playerService = "S9";
        WriteActivityFile(STORE, "USA1", "A1", stored);
        // A2 names a missing AI service and has no PathID.
        ActivityContents a2;
        a2.playerService = "S1";
        // GONE is named by the activity and by the traffic file, but no .srv file is written for
        // it.
        a2.services = { "GONE" };
        WriteTrafficFile(MSTS, "USA1", "T", { "GONE" });
        WriteActivityFile(MSTS, "USA1", "A2", a2);
        InvalidateListingCache();
        auto cache = OpenCacheFile(ProgramCollection(), "CACHESCN.QBC");
        WantedLists lists;
        // Collects the player services apart from the full service list. S1 is the player service
        // of both A1 and A2 and still appears once, so adding a name again leaves the list as it
        // was.
        StringList players = SortedNameList();
        // The result tells whether the activity itself could be read, not whether its needs were
        // met: A2 lacks a service and a PathID and still gives true and a place in the activity
        // list. NONE.act gives false and is not added.
        EXPECT_TRUE(CollectActivityNeeds(ActivityItem("A1.act"), *cache, lists, &players));
        EXPECT_TRUE(CollectActivityNeeds(ActivityItem("A2.act"), *cache, lists, &players));
        EXPECT_FALSE(CollectActivityNeeds(ActivityItem("NONE.act"), *cache, lists, &players));
        // The cache is handed over by move, so it must not be used after this line.
        CloseCacheFile(std::move(cache));
        EXPECT_THAT(lists.services.Items(), ElementsAre(R + "\\SERVICES\\S1.srv"));
        EXPECT_THAT(players.Items(), ElementsAre(R + "\\SERVICES\\S1.srv"));
        EXPECT_THAT(lists.paths.Items(), ElementsAre(R + "\\PATHS\\P1.pat"));
        EXPECT_THAT(lists.activities.Items(),
            ElementsAre(R + "\\ACTIVITIES\\A1.act", R + "\\ACTIVITIES\\A2.act"));
        const std::string report = Report();
        EXPECT_THAT(report, HasSubstr("File: '" + R + "\\SERVICES\\GONE.srv'"));
        EXPECT_THAT(report, HasSubstr("The specified PathID is invalid"));
        EXPECT_THAT(report, HasSubstr("Activity information in the following file was not found"));
    }

    TEST_F(SurveyTest, EntriesThatLeaveTheirRootAreErrorItemsAndNeverWanted)
    {
        ActivityContents a;
        // Routes\USA1\SERVICES lies three levels below the root, so four steps up leave the root
        // altogether.
        a.playerService = "..\\..\\..\\..\\X";
        a.pathId = "P1";
        // The folder part comes second, so this entry becomes ..\..\..\EVIL.WAG. Stock lies two
        // levels down, in TRAINS\TRAINSET, and three steps up lead out of the root.
        a.looseWagons = { "EVIL ..\\..\\.." };
        WriteActivityFile(MSTS, "USA1", "A3", a);
        // The consist climbs out of the root as well, but the path does not: two steps up from
        // Routes\USA1\PATHS give Routes\P9.pat, which is still below the root. It is refused all
        // the same, because the rule is that an entry stays within its own folder.
        WriteServiceFile(MSTS, "USA1", "S2", "..\\..\\..\\C9", "..\\..\\P9");
        InvalidateListingCache();
        auto cache = OpenCacheFile(ProgramCollection(), "CACHESCN.QBC");
        WantedLists lists;
        // The activity counts as read even though two of its entries are refused. Passing null for
        // the player list means that no separate list of player services is wanted.
        EXPECT_TRUE(CollectActivityNeeds(ActivityItem("A3.act"), *cache, lists, nullptr));
        CloseCacheFile(std::move(cache));
        // A3's own service was refused, so S2 is added by hand to give CollectServiceNeeds a
        // readable service whose consist and path both lead outside.
        lists.services.Add(R + "\\SERVICES\\S2.srv");
        CollectServiceNeeds(lists);
        // Error items keep the ".." steps as written and are not resolved, so the user can find
        // the entry in the file that names it.
        EXPECT_THAT(lists.errorItems.Items(),
            ElementsAre("..\\..\\..\\C9.con", "..\\..\\..\\EVIL.WAG", R + "\\PATHS\\..\\..\\P9.pat",
                R + "\\SERVICES\\..\\..\\..\\..\\X.srv"));
        EXPECT_THAT(lists.services.Items(), ElementsAre(R + "\\SERVICES\\S2.srv"));
        EXPECT_THAT(lists.consists.Items(), IsEmpty());
        EXPECT_THAT(lists.stockFiles.Items(), IsEmpty());
        // P1 comes from A3's PathID: one refused entry does not cost the activity its valid ones.
        EXPECT_THAT(lists.paths.Items(), ElementsAre(R + "\\PATHS\\P1.pat"));
        EXPECT_THAT(Report(), HasSubstr("names a file outside its folder"));
    }

    // The explore set-up names its consist and player path with forward slashes, as a hand-edited
    // file may: they are the files the folders list with backslashes, wanted as such, and the
    // moves leave them where they are.
    TEST_F(SurveyTest, AnEntryWrittenWithForwardSlashesIsTheSameFileAsTheListedOne)
    {
        LoadTree();
        shell.MarkAll(STORE_IND_IN_STORE);
        ObjectTreeNode* route = shell.FindNode(PTYPE_ROUTE, R, "USA1.trk");
        ASSERT_TRUE(route);
        // Only the route's own indicator is changed. Its activity stays marked as stored, which is
        // why A1.act is expected in the store at the end.
        route->Data()->StoreInd = STORE_IND_IN_USE;
        shell.mainPage = 0;
        shell.exploreTab = 1;
        Program().ExploreSetup.ConsistFileName = "C1.con";
        Program().ExploreSetup.PlayerPathFileName = "Routes/USA1/PATHS/P1.pat";
        WantedLists lists;
        SurveyItems(SurveyOptions(), lists, Services());
        // The id has to be spelled as the folder listing spells it. If the slashes stayed, the
        // listed P1.pat would match no wanted entry and the moves below would put it in the store.
        EXPECT_THAT(lists.paths.Items(), ElementsAre(R + "\\PATHS\\P1.pat"));
        EXPECT_TRUE(lists.errorItems.Empty()) << Report();

        MoveItems(false, false, false, lists, "", Services());
        EXPECT_FALSE(Program().MoveErrors) << Report();
        EXPECT_TRUE(FileExists(MSTS + "\\" + R + "\\PATHS\\P1.pat"));
        EXPECT_TRUE(FileExists(MSTS + "\\TRAINS\\CONSISTS\\C1.con"));
        EXPECT_TRUE(FileExists(STORE + "\\" + R + "\\ACTIVITIES\\A1.act"));
    }

    TEST_F(SurveyTest, AnUnreadableServiceIsReportedOnceHoweverOftenItReturns)
    {
        // The empty path name makes this service unreadable for the collector, although the file
        // exists.
        WriteServiceFile(MSTS, "USA1", "HALF", "C1", "");
        InvalidateListingCache();
        WantedLists lists;
        // Has to live through all the rounds: it is what remembers that HALF was already reported.
        // A new memo in each round would start without that knowledge.
        SurveyMemo memo;
        for (int round = 0; round < 3; ++round) {
            // Puts the service back in every round, as happens when a closure meets the same
            // activity again. The collector takes it out each time, so HALF never stays among the
            // wanted services.
            lists.services.Add(R + "\\SERVICES\\HALF.srv");
            lists.services.Add(R + "\\SERVICES\\S1.srv");
            EXPECT_FALSE(CollectServiceNeeds(lists, &memo));
            EXPECT_THAT(lists.services.Items(), ElementsAre(R + "\\SERVICES\\S1.srv"));
        }
        EXPECT_THAT(lists.errorItems.Items(), ElementsAre(R + "\\SERVICES\\HALF.srv"));
        // Three rounds leave a single report entry and a single error item.
        EXPECT_EQ(Program().ReportEntryCount, 1);
        EXPECT_THAT(lists.consists.Items(), ElementsAre("C1.con"));
    }

    TEST_F(SurveyTest, TheClosureSaysWhenItStopsWithActivitiesStillNew)
    {
        // A2 uses the wanted path but has no node in the tree, so it stays new in every round.
        ActivityContents a2;
        a2.playerService = "S1";
        a2.pathId = "P1";
        WriteActivityFile(MSTS, "USA1", "A2", a2);
        LoadTree();
        ObjectTreeNode* routes = shell.tree.TopLevel(1);
        ASSERT_TRUE(routes->Data()->PType & PTYPE_ROUTE);
        // The first child of the route node is the heading that holds its activities, with A1 as
        // child 0 and A2 as child 1.
        ObjectTreeNode* heading = routes->Child(0)->Child(0);
        ASSERT_EQ(heading->ChildCount(), 2);
        ItemSet* a2Item = heading->Child(1)->Data();
        // The file on disk is still A2.act. The search for users finds that name, the exact
        // comparison with "a2.act" fails, and so the activity can never be marked and is new again
        // in the next round.
        a2Item->FileName = "a2.act"; // differs in case: no node for the user found
        shell.MarkAll(STORE_IND_IN_STORE);
        shell.Mark(heading->Child(0), STORE_IND_IN_USE);
        // Limits a closure that cannot settle to three rounds.
        WriteSetting("Max Unstore Iterations", "3");

        WantedLists lists;
        SurveyOptions options;
        // Maintenance of a partial route is the combination that makes the survey look for other
        // activities using the wanted items.
        options.maintenance = true;
        options.partialRoute = true;
        // True here because giving up is reported as a problem. The report names the activity left
        // over, and the wanted list does not take it in.
        EXPECT_TRUE(SurveyItems(options, lists, Services()));
        EXPECT_THAT(Report(), HasSubstr("stopped after the number of rounds set by 'Max Unstore"));
        EXPECT_THAT(Report(), HasSubstr(R + "\\Activities\\A2.act"));
        EXPECT_THAT(lists.activities.Items(), ElementsAre(R + "\\Activities\\A1.act"));
    }

    TEST_F(SurveyTest, TheClosureMarksTheActivitiesThatUseTheWantedItems)
    {
        ActivityContents a2;
        a2.playerService = "S1";
        a2.pathId = "P1";
        // A2 lies in the store and shares S1 and P1 with A1. Marking A1 makes the service and path
        // wanted, and the search by use then leads to A2.
        WriteActivityFile(STORE, "USA1", "A2", a2);
        LoadTree();
        shell.MarkAll(STORE_IND_IN_STORE);
        ObjectTreeNode* a1 = shell.FindNode(PTYPE_ACTIVITY, R + "\\ACTIVITIES", "A1.act");
        ObjectTreeNode* a2Node = shell.FindNode(PTYPE_ACTIVITY, R + "\\ACTIVITIES", "A2.act");
        ASSERT_TRUE(a1 && a2Node);
        shell.Mark(a1, STORE_IND_IN_USE);
        WantedLists lists;
        SurveyOptions options;
        options.maintenance = true;
        options.partialRoute = true;
        // False shows that the closure came to rest by itself, with no new activity left before
        // the limit on rounds was reached.
        EXPECT_FALSE(SurveyItems(options, lists, Services())) << Report();
        // The closure writes its finding back to the tree, so the node that the test marked as
        // stored is now in use.
        EXPECT_EQ(a2Node->Data()->StoreInd, STORE_IND_IN_USE);
        EXPECT_THAT(lists.activities.Items(),
            ElementsAre(R + "\\Activities\\A1.act", R + "\\Activities\\A2.act"));
        EXPECT_THAT(Report(), Not(HasSubstr("Max Unstore")));
    }

    TEST_F(SurveyTest, ARouteWithoutADriveablePathAndAMissingPathAreReported)
    {
        // P1 stays on disk but is no longer driveable. The files below replace A1 and S1, so that
        // nothing names P1 any more: the activity asks for NOPE and the service for GONE, and
        // neither exists. That leaves the wanted paths empty.
        WritePathFile(MSTS, "USA1", "P1", false);
        ActivityContents a2;
        a2.playerService = "S1";
        a2.pathId = "NOPE";
        WriteActivityFile(MSTS, "USA1", "A1", a2);
        WriteServiceFile(MSTS, "USA1", "S1", "C1", "GONE");
        LoadTree();
        shell.MarkAll(STORE_IND_IN_USE);
        WantedLists lists;
        EXPECT_TRUE(SurveyItems(SurveyOptions(), lists, Services()));
        EXPECT_THAT(lists.paths.Items(), IsEmpty());
        EXPECT_THAT(lists.errorItems.Items(), Contains(R + "\\PATHS\\GONE.pat"));
        EXPECT_THAT(
            Report(), HasSubstr("There is NO driveable Path left 'In Use' for this Route."));
        EXPECT_THAT(Report(), HasSubstr("There are NO Paths left 'In Use'."));
        EXPECT_THAT(Report(), HasSubstr("Invalid Player Path"));
    }

    TEST_F(SurveyTest, StockChecksFollowTheKindAndTheWarningSetting)
    {
        // The name inside the file, "Other", does not match the file name. The engine and the
        // wagon get the same mismatch, so that the loop can show how differently the two are
        // treated.
        WriteEngineFile(MSTS, "US\\ODD.eng", true, "Other");
        WriteWagonFile(MSTS, "US\\ODDW.wag", "Other");
        for (const bool suppress : { false, true }) {
            SCOPED_TRACE(suppress);
            WantedLists lists;
            for (const char* id : { "US\\ODD.eng", "US\\ODDW.wag", "US\\GONE.wag", "US\\BOX.wag" })
                lists.stockFiles.Add(id);
            // Opened and closed once per pass, so the second pass can also meet entries that the
            // first one stored.
            auto cache = OpenCacheFile(ProgramCollection(), "CACHESTK.QBC");
            EXPECT_FALSE(CheckStockItems(lists, *cache, suppress));
            CloseCacheFile(std::move(cache));
            // A mismatched name is an error but the file stays wanted; only the missing GONE.wag
            // is dropped from the list.
            EXPECT_THAT(lists.stockFiles.Items(),
                ElementsAre("US\\BOX.wag", "US\\ODD.eng", "US\\ODDW.wag"));
            // The setting silences the mismatch for wagons alone. With it the errors are GONE.wag
            // and ODD.eng; without it ODDW.wag joins them.
            if (suppress)
                EXPECT_THAT(lists.errorItems.Items(), ElementsAre("US\\GONE.wag", "US\\ODD.eng"));
            else
                EXPECT_THAT(lists.errorItems.Items(),
                    ElementsAre("US\\GONE.wag", "US\\ODD.eng", "US\\ODDW.wag"));
        }
    }

    TEST_F(SurveyTest, ADriveableConsistWithoutCabViewGetsOnlyThatWarning)
    {
        ItemSet item;
        item.PType = PTYPE_CONSIST;
        item.FileName = "C7.con";
        // Filled in by hand, so no consist or engine file is read and the flags alone decide the
        // outcome.
        ConsistInfo consist;
        // The name mismatch is set on purpose. Without a cab view the report must give only that
        // warning and leave out the one about the engine's parameter, although this flag would
        // call for it.
        consist.PType
            = static_cast<int32_t>(PTYPE_DRIVEABLE | PTYPE_AI_LOCO | PTYPE_ENGINE_NAME_DIFFERS);
        consist.FirstEngine = "US\\NOCAB.eng";
        consist.EngineName = "No cab";
        WantedLists lists;
        ReportConsistProblems(item, consist, lists, false);
        // Both the consist and its first engine are listed, since the cause lies in the engine
        // file.
        EXPECT_THAT(lists.errorItems.Items(), ElementsAre("C7.con", "US\\NOCAB.eng"));
        EXPECT_THAT(Report(), HasSubstr("Locomotive Name: No cab (** No CabView **)"));
        EXPECT_THAT(Report(), Not(HasSubstr("Engine parameter")));
    }

    TEST_F(SurveyTest, MaintenanceWantsEveryFileOfARouteInUseAndWhatIsTicked)
    {
        // No activity uses LONE, and nothing names P2. They are wanted only because maintenance
        // takes all the services and paths of a route in use, from the store as well as from the
        // MSTS folder.
        WriteServiceFile(STORE, "USA1", "LONE", "C2", "P1");
        WritePathFile(STORE, "USA1", "P2");
        WriteConsistFile(STORE, "C2", { "GP38 US" }, {});
        ActivityContents a2;
        a2.playerService = "S1";
        a2.pathId = "P1";
        WriteActivityFile(MSTS, "USA1", "A2", a2);
        LoadTree();
        shell.MarkAll(STORE_IND_IN_STORE);
        ObjectTreeNode* route = shell.FindNode(PTYPE_ROUTE, R, "USA1.trk");
        ASSERT_NE(route, nullptr);
        // The activities below the route keep their stored mark and are expected in the list even
        // so: in maintenance the route's mark is enough.
        route->Data()->StoreInd = STORE_IND_IN_USE;
        // Makes the shell answer that the default routes were not all found, which the survey
        // passes on as its true result.
        shell.defaultRoutesFound = false;
        WantedLists lists;
        SurveyOptions options;
        options.maintenance = true;
        options.defaultRoutes = true;
        options.allConsists = true;
        EXPECT_TRUE(SurveyItems(options, lists, Services())); // a default route is missing
        EXPECT_THAT(lists.activities.Items(),
            ElementsAre(R + "\\Activities\\A1.act", R + "\\Activities\\A2.act"));
        EXPECT_THAT(lists.services.Items(),
            ElementsAre(R + "\\SERVICES\\LONE.srv", R + "\\SERVICES\\S1.srv"));
        EXPECT_THAT(lists.paths.Items(), ElementsAre(R + "\\PATHS\\P1.pat", R + "\\PATHS\\P2.pat"));
        EXPECT_THAT(lists.consists.Items(), ElementsAre("C1.con", "C2.con"));
        // Choosing the default routes changes the marks in the tree, so it has to come before the
        // survey reads them.
        EXPECT_EQ(shell.calls.front(), "SelectDefaultRoutes");
    }

    TEST_F(SurveyTest, OtherConsistsOfACandidateBaseActivityAreCounted)
    {
        WriteConsistFile(MSTS, "C2", { "GP38 US" }, {});
        WriteServiceFile(MSTS, "USA1", "S2", "C2", "P1");
        WriteServiceFile(MSTS, "USA1", "S3", "C2", "P1");
        ActivityContents a2;
        a2.playerService = "S1";
        a2.pathId = "P1";
        a2.services = { "S2", "S3" };
        WriteTrafficFile(MSTS, "USA1", "T", { "S2", "S3" });
        WriteActivityFile(MSTS, "USA1", "A2", a2);
        InvalidateListingCache();
        EXPECT_EQ(CountOtherActivityConsists(ActivityItem("A1.act"), "C1.con"), 0);
        // Consists are counted once each, not once per service: S1 runs C1, while S2 and S3 both
        // run C2, which leaves one other consist.
        EXPECT_EQ(CountOtherActivityConsists(ActivityItem("A2.act"), "C1.con"), 1);
        // The given name is compared with its case. "c1.con" does not match C1.con, so C1 counts
        // as another consist beside C2 and the result is 2.
        EXPECT_EQ(CountOtherActivityConsists(ActivityItem("A2.act"), "c1.con"), 2);
        // An activity that cannot be read gives -1, which keeps it apart from 0, the answer for an
        // activity with no other consist.
        EXPECT_EQ(CountOtherActivityConsists(ActivityItem("NONE.act"), "C1.con"), -1);
    }

    TEST_F(SurveyTest, AnErrorListThatCannotBeWrittenEndsTheRunBeforeAnyMove)
    {
        // No consist uses this wagon, so a run that got as far as the moves would store it and
        // change the snapshot. Without it, an unchanged folder would prove nothing.
        WriteWagonFile(MSTS, "US\\SPARE.wag");
        LoadTree();
        shell.MarkAll(STORE_IND_IN_USE);
        // A folder with the name of the error list blocks the file from being written.
        ASSERT_TRUE(CreateFolders(STORE + "\\QBDATA\\ERRORS.QBC"));
        const auto before = SnapshotTree(env.HostPath(MSTS));
        EXPECT_FALSE(RunStoreUnstore(SurveyOptions(), false, "", Services()));
        // The early exit has to release the busy state too, or the program would stay locked after
        // the message.
        EXPECT_FALSE(Program().BusyMode);
        ASSERT_EQ(env.messages.shown.size(), 1u);
        EXPECT_THAT(env.messages.shown[0].text, HasSubstr("ERRORS.QBC"));
        EXPECT_THAT(env.messages.shown[0].text, HasSubstr("Nothing has been moved."));
        EXPECT_EQ(SnapshotTree(env.HostPath(MSTS)), before);
    }

    TEST_F(SurveyTest, ASilentRunWithErrorsAsksNothingAndMovesNothing)
    {
        // Replaces C1 with one that names a missing wagon, so the survey ends with an error item.
        WriteConsistFile(MSTS, "C1", { "GP38 US" }, { "NOSUCH US" });
        WriteWagonFile(MSTS, "US\\SPARE.wag");
        LoadTree();
        shell.MarkAll(STORE_IND_IN_USE);
        const auto before = SnapshotTree(env.HostPath(MSTS));
        EXPECT_FALSE(RunStoreUnstore(SurveyOptions(), true, "", Services()));
        EXPECT_TRUE(env.messages.shown.empty());
        EXPECT_EQ(SnapshotTree(env.HostPath(MSTS)), before);
        // The list is still written in a silent run, with one id per line and CR LF line ends.
        EXPECT_EQ(ReadBytes(STORE + "\\QBDATA\\ERRORS.QBC"), "US\\NOSUCH.WAG\r\n");
        EXPECT_THAT(Report(), Not(HasSubstr("Analysis of Error Items")));
    }

    // Collections unpacked at different times hold a route's folders in several spellings, in
    // either root. Whatever the spellings, the run gives every needed file back to the MSTS
    // folder; only an activity whose folder the MSTS folder lacks stays stored, unreported.
    struct SpellingCase {
        const char* name;
        // Host paths are used because differing spellings can exist side by side only in the
        // host's own file system; the program's paths treat them as one folder.
        std::vector<std::pair<std::string, std::string>> parked; // MSTS host path -> store's
        std::vector<std::string> mstsFolders; // extra host folders in the MSTS folder
        bool withoutActivitiesFolder = false; // the MSTS folder has none: the activity stays
    };

    class SpellingTest : public SurveyTest, public ::testing::WithParamInterface<SpellingCase> { };

    TEST_P(SpellingTest, AStoredRouteComesBackWholeWhateverTheSpellingsOfItsFolders)
    {
        const SpellingCase c = GetParam();
        const std::string msts = env.HostPath(MSTS);
        const std::string store = env.HostPath(STORE);
        for (const auto& [from, to] : c.parked) {
            // A rename creates no folders, so the target's parents, in the spelling of the case,
            // have to be there first. The emptied source folders stay behind in the MSTS folder.
            std::filesystem::create_directories(
                std::filesystem::path(store + "/" + to).parent_path());
            std::filesystem::rename(msts + "/" + from, store + "/" + to);
        }
        for (const std::string& folder : c.mstsFolders)
            std::filesystem::create_directories(msts + "/" + folder);
        // Removes a folder only when it is empty, so a case that sets this flag must also park
        // A1.act.
        if (c.withoutActivitiesFolder)
            std::filesystem::remove(msts + "/ROUTES/USA1/ACTIVITIES");
        // Taken after the parking, so it counts only the files that never left the MSTS folder.
        const size_t before = FilesBelow(msts).size();
        LoadTree();
        shell.MarkAll(STORE_IND_IN_USE);
        env.messages.answers = { IDYES };
        EXPECT_TRUE(RunStoreUnstore(SurveyOptions(), false, "", Services()));
        EXPECT_FALSE(Program().MoveErrors) << Report();
        EXPECT_TRUE(env.messages.shown.empty());
        for (const char* file : { "USA1.trk", "SERVICES\\S1.srv", "PATHS\\P1.pat" })
            EXPECT_TRUE(FileExists(MSTS + "\\" + R + "\\" + file)) << file;
        const std::string activity = R + "\\ACTIVITIES\\A1.act";
        // Together with the next check this puts the activity in exactly one of the two roots.
        EXPECT_EQ(FileExists(MSTS + "\\" + activity), !c.withoutActivitiesFolder);
        EXPECT_EQ(FileExists(STORE + "\\" + activity), c.withoutActivitiesFolder);
        // Counts what the run left in the store, passing over QBDATA, where the program keeps its
        // own files.
        size_t left = 0;
        for (const std::string& file : FilesBelow(store))
            left += StartsWithText(file, "QBDATA/") ? 0 : 1;
        EXPECT_EQ(left, c.withoutActivitiesFolder ? 1u : 0u);
        // Catches a file that was lost or copied under a second spelling. EverySpellingDiffers
        // parks 4 files and leaves none, so the count rises by 4; NoActivitiesFolderInMsts parks 2
        // and leaves 1, so it rises by 1.
        EXPECT_EQ(FilesBelow(msts).size(), before + c.parked.size() - left);
    }

    // The name of each case becomes part of the test's name, so it must be unique and made of
    // letters and digits only.
    INSTANTIATE_TEST_SUITE_P(Layouts, SpellingTest,
        ::testing::Values(
            SpellingCase { "ActivityUnderRoutes",
                { { "ROUTES/USA1/USA1.trk", "ROUTES/USA1/USA1.trk" },
                    { "ROUTES/USA1/SERVICES/S1.srv", "ROUTES/USA1/SERVICES/S1.srv" },
                    { "ROUTES/USA1/ACTIVITIES/A1.act", "Routes/USA1/ACTIVITIES/A1.act" } },
                {} },
            SpellingCase { "EverySpellingDiffers",
                { { "ROUTES/USA1/USA1.trk", "routes/usa1/USA1.trk" },
                    { "ROUTES/USA1/SERVICES/S1.srv", "ROUTES/Usa1/Services/S1.srv" },
                    { "ROUTES/USA1/PATHS/P1.pat", "Routes/USA1/paths/P1.pat" },
                    { "ROUTES/USA1/ACTIVITIES/A1.act", "Routes/USA1/Activities/A1.act" } },
                {} },
            SpellingCase { "BothRootsInTwoSpellings",
                { { "ROUTES/USA1/USA1.trk", "Routes/USA1/USA1.trk" },
                    { "ROUTES/USA1/ACTIVITIES/A1.act", "ROUTES/USA1/ACTIVITIES/A1.act" } },
                { "Routes/USA1/Activities", "routes/usa1/SERVICES" } },
            SpellingCase { "NoActivitiesFolderInMsts",
                { { "ROUTES/USA1/USA1.trk", "ROUTES/USA1/USA1.trk" },
                    { "ROUTES/USA1/ACTIVITIES/A1.act", "Routes/USA1/ACTIVITIES/A1.act" } },
                {}, true }),
        [](const auto& info) { return std::string(info.param.name); });

    struct AsvCase {
        const char* name;
        int64_t asvOffset; // seconds after the activity; no .ASV when below -100
        // Whether the .ASV follows the activity out of the store. It is not looked at in the case
        // without an .ASV.
        bool moves;
    };

    class AsvRuleTest : public SurveyTest, public ::testing::WithParamInterface<AsvCase> { };

    TEST_P(AsvRuleTest, AnUnstoredActivityTakesItsAsvOnlyWhenItIsNotOlder)
    {
        const AsvCase c = GetParam();
        // A fixed time makes the offsets exact to the second, whatever the clock says.
        const int64_t when = 1600000000;
        const std::string act = R + "\\ACTIVITIES\\A1.act";
        const std::string asv = R + "\\ACTIVITIES\\A1.ASV";
        // The activity has to leave its MSTS folder and reappear in the store with a chosen date.
        // It waits under a temporary name because PutFile writes new content with that date.
        ASSERT_TRUE(
            RenameNoReplace(MSTS + "\\" + act, MSTS + "\\" + R + "\\A1.tmp") == RenameResult::Ok);
        PutFile(STORE + "\\" + act, ReadBytes(MSTS + "\\" + R + "\\A1.tmp"), when);
        DeleteFileAt(MSTS + "\\" + R + "\\A1.tmp");
        if (c.asvOffset > -100)
            PutFile(STORE + "\\" + asv, "saved", when + c.asvOffset);
        InvalidateListingCache();
        WantedLists lists;
        lists.activities.Add(act);
        MoveItems(false, false, false, lists, "", Services());
        EXPECT_TRUE(FileExists(MSTS + "\\" + act));
        // Equal dates still count as not older: offsets 0 and 10 bring the file along, while -1
        // leaves it in the store.
        if (c.asvOffset > -100)
            EXPECT_EQ(FileExists(MSTS + "\\" + asv), c.moves);
        EXPECT_FALSE(Program().MoveErrors);

        // Stored again, the .ASV goes along whatever its date.
        MoveItems(false, false, false, WantedLists(), "", Services());
        EXPECT_TRUE(FileExists(STORE + "\\" + act));
        if (c.asvOffset > -100)
            EXPECT_TRUE(FileExists(STORE + "\\" + asv));
    }

    INSTANTIATE_TEST_SUITE_P(Dates, AsvRuleTest,
        ::testing::Values(AsvCase { "Same", 0, true }, AsvCase { "Newer", 10, true },
            AsvCase { "OlderByOneSecond", -1, false }, AsvCase { "None", -1000, false }),
        [](const auto& info) { return std::string(info.param.name); });

    // The status bar counts the moves against the number the run will make, so the user sees
    // how far it is; the count is gone once the run ends.
    TEST_F(SurveyTest, TheMovesCountThemselvesAgainstTheirTotal)
    {
        WriteWagonFile(STORE, "EU\\STORED.wag");
        InvalidateListingCache();
        WantedLists lists;
        lists.stockFiles.Add("EU\\STORED.wag");
        // Wanted and already in the MSTS folder, so it needs no move and must not add to the
        // total.
        lists.stockFiles.Add("US\\BOX.wag");
        MoveItems(false, false, false, lists, "", Services());
        EXPECT_FALSE(Program().MoveErrors) << Report();
        // Stored: the route, its activity, service, path, consist, the engine and the default
        // wagon; unstored: one wagon.
        const long long total = 8;
        using Step = std::pair<long long, long long>;
        // Ten steps in all: 0 of 8 before the first move, then 1 to 8 of 8, and last the pair of
        // zeros that clears the count.
        std::vector<Step> expected { { 0, total } };
        for (long long done = 1; done <= total; ++done)
            expected.push_back({ done, total });
        expected.push_back({ 0, 0 });
        EXPECT_EQ(env.window.statusBar.progress, expected);
        EXPECT_TRUE(FileExists(MSTS + "\\TRAINS\\TRAINSET\\EU\\STORED.wag"));
        EXPECT_TRUE(FileExists(STORE + "\\TRAINS\\TRAINSET\\US\\GP38.eng"));
    }

    TEST_F(SurveyTest, MovesRecordTheConfigurationAndKeepAllStockInMaintenance)
    {
        WriteWagonFile(MSTS, "US\\SPARE.wag");
        WriteWagonFile(STORE, "EU\\STORED.wag");
        InvalidateListingCache();
        WantedLists lists;
        lists.stockFiles.Add("EU\\STORED.wag");
        // SPARE.wag is in no list and still stays where it is: this run only brings stock in and
        // stores none.
        MoveItems(true, false, true, lists, "", Services());
        EXPECT_TRUE(FileExists(MSTS + "\\TRAINS\\TRAINSET\\US\\SPARE.wag"));
        EXPECT_TRUE(FileExists(MSTS + "\\TRAINS\\TRAINSET\\EU\\STORED.wag"));
        EXPECT_EQ(ReadSetting("Selected Unstored"), "2");
        EXPECT_EQ(ReadSetting("Everything Unstored"), "false");

        // The same lists without the maintenance flags. SPARE.wag now goes to the store, and the
        // recorded selection is emptied.
        MoveItems(false, false, false, lists, "", Services());
        EXPECT_TRUE(FileExists(STORE + "\\TRAINS\\TRAINSET\\US\\SPARE.wag"));
        EXPECT_TRUE(FileExists(MSTS + "\\TRAINS\\TRAINSET\\EU\\STORED.wag"));
        EXPECT_EQ(ReadSetting("Selected Unstored"), "");
        // The route, its activity, service, path and consist were not wanted either.
        EXPECT_TRUE(FileExists(STORE + "\\" + R + "\\USA1.trk"));
        EXPECT_TRUE(FileExists(STORE + "\\TRAINS\\CONSISTS\\C1.con"));
    }

    // Every file of the collection is there: whichever listing, look, open or read fails, the
    // survey never calls one missing, and the run moves nothing unless it says that it failed.
    TEST_F(SurveyTest, AFailedReadIsNeverTakenForAMissingFile)
    {
        const std::string notFound = "not found";
        FaultSwitch& faults = ProgramFileSystem().Faults();
        size_t unread = 0;
        for (const FsOp kind : { FsOp::Any, FsOp::List, FsOp::Stat, FsOp::Open, FsOp::Read }) {
            // Has no upper bound: each pass lets a later operation fail, and the loop ends with
            // the first pass in which the fault never fired, because the run made fewer operations
            // of that kind.
            for (uint64_t nth = kind == FsOp::Any ? 0 : 1;; ++nth) {
                // An earlier pass may have moved files or left messages behind, so the tree and
                // all the recorded state are set up again, before the fault is armed, so that it
                // can strike only the run itself.
                LoadTree();
                shell.MarkAll(STORE_IND_IN_USE);
                env.window.informationPane.Clear();
                env.messages.shown.clear();
                env.messages.answers = { IDYES };
                // Left over from an earlier pass, this flag would switch off the snapshot
                // comparison below.
                Program().MoveErrors = false;
                const auto before = SnapshotTree(env.HostPath(MSTS));
                // EIO is a failure of the device. It says nothing about whether the file exists,
                // so the program may not conclude that it is missing.
                faults.Arm(kind, nth, EIO);
                bool ran = false;
                bool stopped = false;
                // A fault can also end the run by this exception. It is caught here so that the
                // fault is still disarmed and the report still checked.
                try {
                    ran = RunStoreUnstore(SurveyOptions(), false, "", Services());
                } catch (const ProgramStopped&) {
                    stopped = true;
                }
                const bool fired = faults.Fired();
                // Must happen before the next pass loads its tree, which reads through the same
                // file system.
                faults.Disarm();
                SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + " " + std::to_string(nth));
                const std::string report = Report();
                EXPECT_THAT(report, Not(HasSubstr(notFound)));
                for (const RecordedMessage& shown : env.messages.shown)
                    EXPECT_THAT(shown.text, Not(HasSubstr(notFound)));
                if (report.find(Msg("READ_FAILURE_FILE")) != std::string::npos)
                    ++unread;
                // Everything is wanted: a move is a wrong one, and only a run that says so may
                // have made it.
                if (!stopped && !Program().MoveErrors) {
                    EXPECT_EQ(SnapshotTree(env.HostPath(MSTS)), before);
                }
                // Comes after the checks, so the last pass, which runs without any failure, also
                // has to leave the MSTS folder unchanged.
                if (!fired)
                    break;
            }
        }
        // Shows that at least one pass reached the report of an unreadable file; otherwise the
        // checks for "not found" could hold without that report ever being made.
        EXPECT_GT(unread, 0u);
    }

} // namespace
} // namespace quenby::testing
