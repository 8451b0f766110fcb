// The Easy page on a generated installation with a few routes of the test's own: the lists a
// route choice fills, the picture, and what enables "Explore".

#include "tests/shell/shell_fixture.h"

#include "core/shared_state.h"
#include "easy/explore_saves.h"
#include "shell/main_form_state.h"
#include "shell/shell_state.h"
#include "shell/ui/easy_background.h"
#include "tests/support/model_files.h"
#include "tests/support/msts_world.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>

namespace quenby::testing {
namespace {

    class EasyPageTest : public EnvironmentTest {
    protected:
        static constexpr const char* MSTS = TestEnvironment::Msts;

        void SetUp() override
        {
            if (!GenerateInstallation(env))
                GTEST_SKIP() << "no generator";
            // PLAIN: not electrified, one activity, two player paths from East to West, and its
            // loading screen as an .ace texture; NOPLAYER: no player path at all.
            WriteWagonFile(MSTS, "DEFAULT\\DEFAULT.WAG", "DEFAULT");
            WriteEngineFile(MSTS, "PLAINSET\\PDIESEL.eng");
            WriteConsistFile(MSTS, "PlainFreight", { "PDIESEL PLAINSET" }, {});
            WriteMstsFile(std::string(MSTS) + "\\TRAINS\\TRAINSET\\PLAINSET\\PELEC.eng",
                "SIMISA@@@@@@@@@@JINX0D0t______",
                "Wagon ( PELEC\n\tType ( Engine )\n)\nEngine ( PELEC\n\tType ( Electric "
                ")\n\tCabView ( "
                "e.cvf )\n\tName ( \"PELEC loco\" )\n)\n");
            WriteConsistFile(MSTS, "PlainElectric", { "PELEC PLAINSET" }, {});
            WriteMstsFile(std::string(MSTS) + "\\ROUTES\\PLAIN\\PLAIN.trk",
                "SIMISA@@@@@@@@@@JINX0r1t______",
                "Tr_RouteFile (\n\tRouteID ( PLAIN )\n\tName ( \"Route Plain\" )\n\tDescription ( "
                "\"A plain route\" )\n\tElectrified ( 0 )\n\tLoadingScreen ( load.ace )\n)\n");
            WriteBytes(std::string(MSTS) + "\\ROUTES\\PLAIN\\load.ace",
                AceChannelFile(
                    8, 4, { { 3, 8 }, { 4, 8 }, { 5, 8 } }, { AcePattern(8, 4, 1) }, false));
            WritePathFile(MSTS, "PLAIN", "LoopA");
            WritePathFile(MSTS, "PLAIN", "LoopB");
            WriteServiceFile(MSTS, "PLAIN", "PlainService", "PlainFreight", "LoopA");
            ActivityContents run;
            run.name = "Plain Run";
            run.playerService = "PlainService";
            run.pathId = "LoopA";
            WriteActivityFile(MSTS, "PLAIN", "PlainRun", run);
            // Its loading screen would climb out of its folder into PLAIN's.
            WriteMstsFile(std::string(MSTS) + "\\ROUTES\\NOPLAYER\\NOPLAYER.trk",
                "SIMISA@@@@@@@@@@JINX0r1t______",
                "Tr_RouteFile (\n\tRouteID ( NOPLAYER )\n\tName ( \"Route Without Players\" "
                ")\n\tElectrified ( 0 )\n\tLoadingScreen ( ..\\PLAIN\\load.ace )\n)\n");
            // The flags before the names, as the editor writes them.
            WriteMstsFile(std::string(MSTS) + "\\ROUTES\\NOPLAYER\\PATHS\\Shunt.pat",
                "SIMISA@@@@@@@@@@JINX0P0t______",
                "TrackPath (\n\tTrPathName ( Shunt )\n\tTrPathFlags ( 00000020 )\n\tName ( "
                "\"Shunt\" )\n\tTrPathStart ( East )\n\tTrPathEnd ( West )\n)\n");
            InvalidateListingCache();
            WriteSetting("Last Main Page", "0");
            WriteSetting("Last Easy Page", "0");
        }

        int RouteRow(const std::string& text) const
        {
            const auto& rows = form->Easy().Routes().Texts;
            const auto at = std::find(rows.begin(), rows.end(), text);
            return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
        }
        // As the user's click: the list's own signal runs the handler.
        void ChooseRoute(const std::string& text)
        {
            const int row = RouteRow(text);
            ASSERT_GE(row, 0) << text;
            qobject_cast<QListWidget*>(form->Control("RoutesLstbx"))->setCurrentRow(row);
            Settle(20);
        }
        void ShowTab(int tab)
        {
            qobject_cast<QTabWidget*>(form->Control("ActivityExplorePageCntrl"))
                ->setCurrentIndex(tab);
            Settle(20);
        }

        WindowServices services;
        std::unique_ptr<TMainForm> form;
    };

    TEST_F(EasyPageTest, ARouteChoiceFillsBothTabsAndShowsItsPicture)
    {
        form = StartMainForm(services);
        ASSERT_EQ(form->PageIndex("MainPageControl"), MAIN_PAGE_EASY);
        // Every route of the tree is listed.
        int routes = 0;
        for (const TreeNode* node : form->Tree().Nodes())
            routes += (node->Data()->PType & PTYPE_ROUTE) && !(node->Data()->PType & PTYPE_HEADING);
        EXPECT_EQ(form->Easy().Routes().Count(), routes);
        EXPECT_GE(RouteRow("Route Plain"), 0);
        EXPECT_GE(RouteRow("Route Without Players"), 0);

        ChooseRoute("Route Plain");
        EXPECT_EQ(form->Easy().Activities().Texts, std::vector<std::string> { "Plain Run" });
        EXPECT_EQ(form->Caption("LocomotiveUsedTxt"), "PDIESEL loco");
        EXPECT_EQ(form->Caption("ConsistUsedTxt"), "PlainFreight consist");
        EXPECT_EQ(form->Caption("PathFromLbl"), "East");
        EXPECT_EQ(form->Caption("PathToLbl"), "West");
        EXPECT_TRUE(form->IsEnabled("RunActivityBtn"));
        // The loading screen is behind the page.
        EXPECT_TRUE(form->Easy().RoutePictureShown());
        EXPECT_EQ(form->EasyBackground()->Picture().size(), QSize(8, 4));

        ShowTab(1);
        // The electric locomotive is not offered on a route without electrification.
        const auto& locomotives = form->Easy().Locomotives();
        EXPECT_NE(
            std::find(locomotives.begin(), locomotives.end(), "PDIESEL loco"), locomotives.end());
        EXPECT_EQ(
            std::find(locomotives.begin(), locomotives.end(), "PELEC loco"), locomotives.end());
        // Two paths with the same start and end give two rows.
        EXPECT_EQ(form->Easy().StartPoints(), std::vector<std::string> { "East" });
        EXPECT_EQ(form->Easy().Destinations().Texts, (std::vector<std::string> { "West", "West" }));
        EXPECT_EQ(
            form->Easy().ActivityChoices().Texts, (std::vector<std::string> { " ", "Plain Run" }));

        ChooseRoute("Route Without Players");
        EXPECT_TRUE(form->Easy().StartPoints().empty());
        EXPECT_TRUE(form->Easy().Destinations().Texts.empty());
        EXPECT_FALSE(form->IsEnabled("ExploreBtn"));
        // A route without a picture of its own gives the standard background back; a name that
        // leaves the route's folder is never read.
        EXPECT_FALSE(form->Easy().RoutePictureShown());
        form->close();
    }

    TEST_F(EasyPageTest, TheSameRouteTwiceChangesNothingAndABaseActivitySetsTheOptions)
    {
        form = StartMainForm(services);
        ShowTab(1);
        ChooseRoute("Route Plain");
        auto* locomotives = qobject_cast<QListWidget*>(form->Control("LocomotivesLstbx"));
        const int diesel = static_cast<int>(std::find(form->Easy().Locomotives().begin(),
                                                form->Easy().Locomotives().end(), "PDIESEL loco")
            - form->Easy().Locomotives().begin());
        locomotives->setCurrentRow(diesel);
        Settle(20);
        EXPECT_EQ(
            form->Easy().Consists().Texts, std::vector<std::string> { "PlainFreight consist" });
        EXPECT_TRUE(form->IsEnabled("ExploreBtn"));
        // The same route once more rebuilds nothing: the locomotive stays chosen.
        ChooseRoute("Route Plain");
        EXPECT_EQ(locomotives->currentRow(), diesel);

        // The base activity: its start time, season and weather come into the set-up.
        auto* choices = qobject_cast<QComboBox*>(form->Control("ConsistTrafficCmbx"));
        choices->setCurrentIndex(1);
        emit choices->activated(1);
        Settle(20);
        ASSERT_TRUE(Program().ExploreBaseActivity);
        EXPECT_EQ(Program().ExploreBaseActivity->FileName, "PlainRun.act");
        EXPECT_EQ(Program().ExploreSetup.SaveNumber, -1);
        EXPECT_EQ(Program().ExploreSetup.FileName, "PlainRun.act");
        EXPECT_TRUE(form->IsEnabled("StartTimePck"));
        EXPECT_TRUE(form->IsEnabled("SeasonCmbx"));
        EXPECT_FALSE(form->IsEnabled("LooseStockCbx")); // the activity has no loose stock
        // The blank row forgets it and puts 10:00 back.
        choices->setCurrentIndex(0);
        emit choices->activated(0);
        Settle(20);
        EXPECT_FALSE(Program().ExploreBaseActivity);
        EXPECT_FALSE(form->IsEnabled("StartTimePck"));
        EXPECT_EQ(form->RowIndex("SeasonCmbx"), -1);
        // "Edit List" edits a route's or the global settings' list, never all consists. The
        // viewer's button is on where a viewer can show the consist.
        EXPECT_FALSE(form->IsEnabled("AddRemoveConsistBtn"));
        auto* source = qobject_cast<QComboBox*>(form->Control("AllLocomotivesCmbx"));
        for (const int row : { 1, 2 }) {
            source->setCurrentIndex(row);
            emit source->activated(row);
            Settle(20);
            EXPECT_TRUE(form->IsEnabled("AddRemoveConsistBtn")) << row;
            EXPECT_EQ(form->Hint("AddRemoveConsistBtn"),
                std::string("Edit the Explore Mode Consist list for ")
                    + (row == 1 ? "Global Settings" : "this Route") + "|");
        }
        form->RefreshState();
        EXPECT_TRUE(form->IsEnabled("SetTSECTIONMnu"));
        EXPECT_FALSE(form->IsEnabled("ViewAllPathsMnu"));
        EXPECT_EQ(form->IsEnabled("ShowExpConsistBtn"),
            ShellProgram().ViewerControlRegistered || !ShellProgram().SviewExePath.empty());
        form->close();
    }

    TEST_F(EasyPageTest, ASavedExploreIsListedAndReloadedWithItsSetUp)
    {
        // Explore 1 of PLAIN, registered when it was generated, and a game MSTS saved of it.
        ExploreActivitySaveInfo saved;
        saved.SaveNumber = -1;
        saved.Name = "Plain Run";
        saved.Folder = "ROUTES\\PLAIN\\ACTIVITIES";
        saved.FileName = "PlainRun.act";
        saved.ConsistFileName = "PlainFreight.con";
        saved.PlayerPathFileName = "ROUTES\\PLAIN\\PATHS\\LoopB.pat";
        saved.LooseStock = false;
        saved.AITraffic = true;
        saved.StartTime = 46000 + 14.5 / 24;
        saved.Season = 3;
        saved.Weather = 2;
        CreateFolders(std::string(TestEnvironment::Store) + "\\QBDATA");
        ASSERT_TRUE(AllocateExploreSaveNumber(ProgramCollection(), saved));
        ASSERT_EQ(saved.SaveNumber, 1);
        WriteBytes(std::string(MSTS) + "\\SAVES\\PLAIN\\QB_~TEMP1_Plain Run.sav", "save");
        InvalidateListingCache();

        form = StartMainForm(services);
        ShowTab(1);
        ChooseRoute("Route Plain");
        auto* load = qobject_cast<QComboBox*>(form->Control("ExploreLoadCmbx"));
        load->setCurrentIndex(1);
        emit load->activated(1);
        Settle(20);
        ASSERT_EQ(form->Easy().SavedExplores().size(), 1u);
        EXPECT_EQ(form->Easy().SavedExplores()[0].SaveNumber, 1);
        EXPECT_TRUE(form->IsEnabled("ExploreBtn"));
        // The set-up came back, and the controls show it without letting it change.
        const ExploreActivitySaveInfo& setup = Program().ExploreSetup;
        EXPECT_EQ(setup.SaveNumber, 1);
        EXPECT_EQ(setup.PlayerPathFileName, "ROUTES\\PLAIN\\PATHS\\LoopB.pat");
        EXPECT_TRUE(form->IsChecked("AITrafficCbx"));
        EXPECT_EQ(form->RowIndex("SeasonCmbx"), 3);
        EXPECT_EQ(form->RowIndex("WeatherCmbx"), 2);
        for (const char* name : { "LooseStockCbx", "AITrafficCbx", "StartTimePck", "SeasonCmbx",
                 "WeatherCmbx", "LocomotivesLstbx", "FromCmbx" })
            EXPECT_FALSE(form->IsEnabled(name)) << name;
        ASSERT_TRUE(Program().ExploreBaseActivity);
        // Choosing the row shows what it was.
        auto* rows = qobject_cast<QComboBox*>(form->Control("ConsistTrafficCmbx"));
        emit rows->activated(0);
        Settle(20);
        EXPECT_TRUE(form->IsEnabled("ExploreBtn"));
        const std::string details = qobject_cast<QTextEdit*>(form->Control("ExploreDetails"))
                                        ->toPlainText()
                                        .toStdString();
        EXPECT_NE(details.find("Saved QUENBY EXPLORE 1"), std::string::npos) << details;
        EXPECT_NE(details.find("Using: AI Traffic out of Plain Run"), std::string::npos) << details;
        EXPECT_NE(details.find("Starting: 14:30"), std::string::npos) << details;

        // A saved explore whose base activity has gone cannot be explored.
        DeleteFileAt(std::string(MSTS) + "\\ROUTES\\PLAIN\\ACTIVITIES\\PlainRun.act");
        InvalidateListingCache();
        emit rows->activated(0);
        Settle(20);
        EXPECT_FALSE(form->IsEnabled("ExploreBtn"));
        form->close();
    }

    TEST_F(EasyPageTest, ExploreWithoutABaseActivityKeepsAReadyMadeActivityInUse)
    {
        // The simulator is not started here: the marks are applied and the files moved.
        WriteSetting("Easy Suppress MSTS Launch", "true");
        const auto explore = [this] {
            form = StartMainForm(services);
            ShowTab(1);
            ChooseRoute("Route Plain");
            ASSERT_TRUE(form->IsEnabled("ExploreBtn"));
            ASSERT_EQ(form->RowIndex("ConsistTrafficCmbx"), 0); // no base activity
            qobject_cast<QPushButton*>(form->Control("ExploreBtn"))->click();
            Settle(20);
        };
        const auto inMsts = [](const std::string& relative) {
            return FileExists(std::string(MSTS) + "\\" + relative);
        };
        // The route's own activity: it needs no consist besides the chosen one, so each activity
        // is tried in turn, and the first goes.
        explore();
        EXPECT_EQ(env.messages.Texts(), std::vector<std::string> {});
        EXPECT_TRUE(inMsts("ROUTES\\PLAIN\\PLAIN.trk"));
        EXPECT_TRUE(inMsts("ROUTES\\PLAIN\\ACTIVITIES\\PlainRun.act"));
        EXPECT_FALSE(inMsts("ROUTES\\NOPLAYER\\NOPLAYER.trk")); // every other route is stored
        form->close();
        form.reset();

        // With the tutorial route present, its first lesson is kept beside the route instead.
        Program().ConsistCacheList.clear();
        const std::string tutorial = MSTS;
        WriteMstsFile(tutorial + "\\ROUTES\\TUTORIAL ROUTE\\TUTORIAL ROUTE.trk",
            "SIMISA@@@@@@@@@@JINX0r1t______",
            "Tr_RouteFile (\n\tRouteID ( TUT )\n\tName ( \"Tutorial Route\" )\n)\n");
        WritePathFile(tutorial, "TUTORIAL ROUTE", "Lesson");
        WriteServiceFile(tutorial, "TUTORIAL ROUTE", "LessonService", "PlainFreight", "Lesson");
        ActivityContents lesson;
        lesson.name = "Lesson 1";
        lesson.playerService = "LessonService";
        lesson.pathId = "Lesson";
        WriteActivityFile(tutorial, "TUTORIAL ROUTE", "elesson1", lesson);
        InvalidateListingCache();
        explore();
        EXPECT_EQ(env.messages.Texts(), std::vector<std::string> {});
        EXPECT_TRUE(inMsts("ROUTES\\TUTORIAL ROUTE\\ACTIVITIES\\elesson1.act"));
        EXPECT_TRUE(inMsts("ROUTES\\PLAIN\\PLAIN.trk"));
        EXPECT_FALSE(inMsts("ROUTES\\PLAIN\\ACTIVITIES\\PlainRun.act"));
        form->close();
    }

} // namespace
} // namespace quenby::testing
