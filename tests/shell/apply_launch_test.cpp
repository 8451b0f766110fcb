#include "shell/apply_launch.h"

#include "content/content_state.h"
#include "core/launch.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/user_interface.h"
#include "engine/move_engine.h"
#include "engine/shell_services.h"
#include "engine/where_used_search.h"
#include "platform/file_system.h"
#include "shell/program_services.h"
#include "shell/scenario_query.h"
#include "shell/shell_state.h"
#include "tests/shell/fake_form.h"
#include "tests/support/items.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

namespace quenby::testing {
namespace {

    // The engine's view of the window, over a tree of the test's own.
    class TreeShell : public QuietShell {
    public:
        explicit TreeShell(ClassicTree& tree)
            : m_tree(tree)
        {
        }
        ObjectTree* QuenbyObjects() override { return &m_tree; }

    private:
        ClassicTree& m_tree;
    };

    // The Easy page's part of a session, recorded.
    class RecordingExplore : public ExploreServices {
    public:
        int ExploreWaitCallback(int) override { return 0; }
        void FinishExploreActivity() override { }
        void DeleteExploreTempFiles(const std::string& routeFolder, StringList* names) override
        {
            deleted.push_back(routeFolder);
            EXPECT_EQ(names, nullptr);
        }
        bool GenerateExploreActivity() override
        {
            ++generations;
            return generated;
        }
        void ReloadSavedExplores() override { ++reloads; }
        std::vector<std::string> deleted;
        bool generated = true;
        int generations = 0;
        int reloads = 0;
    };

    class NoWhereUsed : public WhereUsedSearch {
    public:
        void ReportWhereUsed(TextPane*, const StringList&, int) override { }
        void FindPathAndServiceUsers(uint32_t, const StringList&, StringList*, StringList&) override
        {
        }
    };

    class CancelledQuestion : public DuplicateFileQuestion {
    public:
        DuplicateChoice Ask(const DuplicateFile&) override { return DuplicateChoice::Cancel; }
    };

    class ApplyLaunchTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            WriteMstsFileFolders();
            RecordList<ItemSet> items;
            items.push_back(ItemOf(0, 0x12, -1, "Routes", "Routes"));
            items.push_back(
                ItemOf(1, PTYPE_ROUTE, routeState, "Alpha", "Routes\\ALPHA", "alpha.trk"));
            items.push_back(ItemOf(2, 0x14, -1, "Activities", "Routes\\ALPHA\\ACTIVITIES"));
            items.push_back(ItemOf(
                3, PTYPE_ACTIVITY, activityState, "Run", "Routes\\ALPHA\\ACTIVITIES", "a.act"));
            tree.FillFromItemList(items);
            services.engine = { &shell, &explore, &whereUsed, &question };
            FillWindowlessHooks(services);
            services.links.LaunchProgram = [this](const std::string& path, const std::string&,
                                               const std::string&, bool noWait, int mode, bool) {
                launches.push_back(path);
                lastNoWait = noWait;
                lastMode = mode;
                return launchResult;
            };
        }
        void WriteMstsFileFolders()
        {
            // The fixed objects the pre-checks need.
            CreateFolders(std::string(TestEnvironment::Msts) + "\\TRAINS\\TRAINSET\\DEFAULT");
            WriteFileAtomic(
                std::string(TestEnvironment::Msts) + "\\TRAINS\\TRAINSET\\DEFAULT\\DEFAULT.WAG",
                "x");
        }
        std::vector<std::string> Texts() const { return env.messages.Texts(); }

        int routeState = STORE_IND_IN_USE;
        int activityState = STORE_IND_IN_STORE;
        ClassicTree tree;
        TreeShell shell { tree };
        RecordingExplore explore;
        NoWhereUsed whereUsed;
        CancelledQuestion question;
        ProgramServices services;
        FakeForm form;
        std::vector<std::string> launches;
        bool lastNoWait = false;
        int lastMode = -1;
        int launchResult = 0;
    };

    bool Contains(const std::vector<std::string>& texts, const std::string& part)
    {
        for (const std::string& text : texts)
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }

    TEST_F(ApplyLaunchTest, RoutesWithoutActivitiesAskFirstAndTheLaterChecksStillSpeak)
    {
        Program().StoreFolder = "E:\\STORE";
        env.messages.answers.push_back(IDNO);
        ApplyFlags flags;
        EXPECT_FALSE(ApplyConfiguration(form, tree, flags, services));
        const auto texts = Texts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0],
            "There are Routes in 'In Use', but there are no Activities 'In Use'\rMSTS will not run "
            "with "
            "this configuration.\nAre you sure you want to continue?");
        EXPECT_EQ(env.messages.shown[0].buttons, MessageButtons::YesNoDefaultNo);
        EXPECT_TRUE(Contains(texts, "The Drive specified for the Quenby Storage Folder"));
    }

    TEST_F(ApplyLaunchTest, DrivesCompareWithoutCase)
    {
        EXPECT_EQ(DrivePart("d:\\store"), DrivePart("D:\\MSTS"));
        EXPECT_NE(DrivePart("E:\\store"), DrivePart("D:\\MSTS"));
        EXPECT_EQ(DrivePart("\\\\server\\share\\x"), "\\\\SERVER\\SHARE");
    }

    TEST_F(ApplyLaunchTest, NothingInUseAsksOnSimulationAndRefusesOnMaintenance)
    {
        SetRouteNodeState(tree, tree.NodeAt(1), STORE_IND_IN_STORE);
        env.messages.answers.push_back(IDNO);
        EXPECT_FALSE(ApplyConfiguration(form, tree, ApplyFlags {}, services));
        EXPECT_TRUE(Contains(Texts(), "There are NO Routes or Activities left 'In Use'."));
        env.messages.shown.clear();
        ApplyFlags maintenance;
        maintenance.maintenance = true;
        EXPECT_FALSE(ApplyConfiguration(form, tree, maintenance, services));
        EXPECT_TRUE(Contains(Texts(), "There are no Routes set to 'In Use"));
        EXPECT_EQ(env.messages.shown[0].icon, MessageIcon::Error);
    }

    TEST_F(ApplyLaunchTest, ARunThatStopsNeverReportsTheMoveErrorsOfAnEarlierOne)
    {
        Program().MoveErrors = true;
        Program().StoreFolder = "E:\\STORE";
        env.messages.answers.push_back(IDYES);
        EXPECT_FALSE(ApplyConfiguration(form, tree, ApplyFlags {}, services));
        EXPECT_FALSE(Contains(Texts(), "At least one error occurred"));
    }

    TEST_F(ApplyLaunchTest, AFailedLaunchKeepsTheProgramOpen)
    {
        SetActivityNodeState(tree, tree.NodeAt(3), STORE_IND_IN_USE);
        form["LaunchMSTSCbx"].checked = true;
        WriteSetting("MSTS EXE Path", "C:\\MSTS\\TRAIN.EXE");
        launchResult = -1;
        env.messages.answers = { IDYES, IDYES, IDYES, IDYES };
        bool closed = false;
        bool restored = false;
        LaunchWindow window;
        window.querySaveScenario = [] { return 1; };
        window.closeSilently = [&] { closed = true; };
        window.restore = [&] { restored = true; };
        ShellProgram().CloseSilently = false;
        EXPECT_TRUE(ApplyAndLaunch(form, tree, window, false, -1, services));
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0], "C:\\MSTS\\TRAIN.EXE");
        EXPECT_TRUE(lastNoWait); // "Spawn Wait" is off
        EXPECT_FALSE(closed);
        EXPECT_FALSE(ShellProgram().CloseSilently);
        EXPECT_TRUE(restored);

        // Started: without "Spawn Wait" the program closes without the save question.
        launchResult = 0;
        env.messages.answers = { IDYES, IDYES, IDYES, IDYES };
        EXPECT_TRUE(ApplyAndLaunch(form, tree, window, false, -1, services));
        EXPECT_TRUE(closed);
        EXPECT_TRUE(ShellProgram().CloseSilently);
    }

    TEST_F(ApplyLaunchTest, AWaitedExploreSessionTidiesUpAndStartsAfresh)
    {
        SetActivityNodeState(tree, tree.NodeAt(3), STORE_IND_IN_STORE);
        Program().ExploreBaseActivity = *tree.NodeAt(3)->Data();
        Program().ExploreSetup.SaveNumber = 4;
        form["LaunchMSTSCbx"].checked = true;
        form["ExploreLoadCmbx"].row = 0;
        WriteSetting("Spawn Wait", "true");
        env.messages.answers = { IDYES, IDYES, IDYES, IDYES };
        bool closed = false;
        LaunchWindow window;
        window.querySaveScenario = [] { return 1; };
        window.closeSilently = [&] { closed = true; };
        EXPECT_TRUE(ApplyAndLaunch(form, tree, window, false, -1, services));
        // No question about routes without activities for an explore; the wait was asked for.
        EXPECT_FALSE(Contains(Texts(), "no Activities 'In Use'"));
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_FALSE(lastNoWait);
        EXPECT_FALSE(closed);
        EXPECT_EQ(explore.deleted, std::vector<std::string> { "Routes\\ALPHA" });
        EXPECT_EQ(Program().ExploreSetup.SaveNumber, -1);
        EXPECT_EQ(explore.generations, 1);
        EXPECT_EQ(lastMode, LAUNCH_MODE_EXPLORE);
        EXPECT_EQ(explore.reloads, 0);

        // A reload keeps its number and lists the saved explores again; a generation that failed
        // starts the simulator without the watch.
        Program().ExploreSetup.SaveNumber = 4;
        form["ExploreLoadCmbx"].row = 1;
        explore.generated = false;
        EXPECT_TRUE(ApplyAndLaunch(form, tree, window, false, -1, services));
        EXPECT_EQ(explore.generations, 2);
        EXPECT_EQ(lastMode, LAUNCH_MODE_PLAIN);
        EXPECT_EQ(explore.reloads, 1);
        EXPECT_EQ(Program().ExploreSetup.SaveNumber, 4);
    }

    TEST_F(ApplyLaunchTest, CancelAtTheSaveQuestionLaunchesNothing)
    {
        SetActivityNodeState(tree, tree.NodeAt(3), STORE_IND_IN_USE);
        form["LaunchMSTSCbx"].checked = true;
        form["AllStockCbx"].checked = true;
        LaunchWindow window;
        window.querySaveScenario = [] { return IDCANCEL; };
        env.messages.answers = { IDYES, IDYES, IDYES, IDYES };
        EXPECT_TRUE(ApplyAndLaunch(form, tree, window, false, -1, services));
        EXPECT_TRUE(launches.empty());
        EXPECT_FALSE(form["AllStockCbx"].checked);
        EXPECT_EQ(ReadSetting("All Stock"), "false");
    }

    TEST_F(ApplyLaunchTest, AYesWhoseSaveDidNotHappenCountsAsCancel)
    {
        ShellProgram().ScenarioModified = true;
        Program().CurrentScenarioFile.clear();
        WriteSetting("Show Save Warning", "true");
        env.messages.answers.push_back(IDYES);
        const ChooseScenarioFile cancelled
            = [](const std::string&, const std::string&) { return std::string(); };
        EXPECT_EQ(QuerySaveScenario(tree, cancelled), IDCANCEL);
        EXPECT_EQ(Texts().back(), "Do you want to save the scenario changes you made?");
        // A file inside the MSTS folder is refused, and that too is a Cancel.
        env.messages.answers.push_back(IDYES);
        const ChooseScenarioFile inMsts
            = [](const std::string&, const std::string&) { return std::string("C:\\MSTS\\x.QBS"); };
        EXPECT_EQ(QuerySaveScenario(tree, inMsts), IDCANCEL);
        EXPECT_TRUE(ShellProgram().ScenarioModified);
        // A save that happened gives the Yes.
        env.messages.answers.push_back(IDYES);
        const ChooseScenarioFile good
            = [](const std::string&, const std::string&) { return std::string("D:\\mine.QBS"); };
        EXPECT_EQ(QuerySaveScenario(tree, good), IDYES);
        EXPECT_FALSE(ShellProgram().ScenarioModified);
        EXPECT_EQ(Program().CurrentScenarioFile, "D:\\mine.QBS");
    }

} // namespace
} // namespace quenby::testing
