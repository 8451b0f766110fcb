#include "tests/shell/shell_fixture.h"

#include "content/activity_reader.h"
#include "core/data_files.h"
#include "core/shared_state.h"
#include "core/text.h"
#include "platform/clock.h"
#include "shell/main_form_state.h"
#include "shell/shell_state.h"
#include "shell/ui/tree_model.h"
#include "tests/support/german_locale.h"
#include "tests/support/items.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QSignalSpy>
#include <QTreeView>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace quenby::testing {
namespace {

    class MainWindowTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            if (!GenerateInstallation(env))
                GTEST_SKIP() << "no generator";
        }
        WindowServices services;
    };

    TEST_F(MainWindowTest, Picture)
    {
        const char* picture = std::getenv("QUENBY_PICTURE");
        if (!picture)
            GTEST_SKIP() << "QUENBY_PICTURE names no file";
        auto form = StartMainForm(services);
        ASSERT_FALSE(form->Tree().Empty());
        form->ObjectView()->setFocus();
        TreeNode* activity = nullptr;
        for (TreeNode* node : form->Tree().Nodes())
            if ((node->Data()->PType & PTYPE_ACTIVITY) && !(node->Data()->PType & PTYPE_HEADING)) {
                activity = node;
                break;
            }
        ASSERT_NE(activity, nullptr);
        form->Tree().Select(activity);
        Settle(200);
        ASSERT_TRUE(form->grab().save(QString::fromLocal8Bit(picture)));

        // Beside it the Easy page with the route of that activity chosen: <name>-easy.png.
        const TreeSelectionInfo remembered { activity->ParentNode()->ParentNode()->Data()->Folder,
            PTYPE_ROUTE, activity->ParentNode()->ParentNode()->Data()->FileName };
        ShellProgram().LastTreeSelection = remembered;
        form->SetPageIndex("MainPageControl", MAIN_PAGE_EASY);
        Settle(200);
        ASSERT_GE(form->RowIndex("RoutesLstbx"), 0);
        EXPECT_GT(form->Easy().Activities().Count(), 0);
        QString easy = QString::fromLocal8Bit(picture);
        easy.insert(easy.lastIndexOf(QLatin1Char('.')), QStringLiteral("-easy"));
        ASSERT_TRUE(form->grab().save(easy));
    }

} // namespace
} // namespace quenby::testing

namespace quenby::testing {
namespace {

    std::vector<std::string> RouteTexts(const ClassicTree& tree)
    {
        std::vector<std::string> texts;
        TreeNode* routes = tree.Root(1);
        for (int i = 0; i < routes->ChildCount(); ++i)
            texts.push_back(routes->ChildNode(i)->Text());
        return texts;
    }

    TEST_F(MainWindowTest, StartsOnBothFoldersAndRemembersTheSelection)
    {
        // One route lies in the storage folder.
        const std::string storeRoutes = env.HostPath(TestEnvironment::Store) + "/ROUTES";
        std::filesystem::create_directories(storeRoutes);
        std::filesystem::rename(env.HostPath("C:\\MSTS\\ROUTES\\USA2"), storeRoutes + "/USA2");
        InvalidateListingCache();

        auto form = StartMainForm(services);
        ClassicTree& tree = form->Tree();
        ASSERT_EQ(tree.TopLevelCount(), 2);
        EXPECT_EQ(tree.Root(0)->Text(), "Global Settings");
        EXPECT_EQ(tree.Root(1)->Text(), "Routes");
        const auto routes = RouteTexts(tree);
        ASSERT_EQ(routes.size(), 6u);
        EXPECT_TRUE(std::is_sorted(routes.begin(), routes.end(),
            [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; }));
        int inUse = 0, inStore = 0;
        TreeNode* stored = nullptr;
        for (int i = 0; i < tree.Root(1)->ChildCount(); ++i) {
            TreeNode* route = tree.Root(1)->ChildNode(i);
            if (route->StateIndex() == STORE_IND_IN_USE)
                ++inUse;
            if (route->StateIndex() == STORE_IND_IN_STORE) {
                ++inStore;
                stored = route;
            }
            ASSERT_GT(route->ChildCount(), 0);
            EXPECT_EQ(route->ChildNode(0)->Text(), "Activities");
        }
        EXPECT_EQ(inUse, 5);
        ASSERT_EQ(inStore, 1);
        EXPECT_EQ(stored->Data()->Folder, "Routes\\USA2");
        EXPECT_EQ(stored->ChildNode(0)->ChildNode(0)->StateIndex(), STORE_IND_IN_STORE);
        EXPECT_TRUE(Program().TreeSynchronised);
        EXPECT_NE(form->WindowCaption().find("[Synchronised]"), std::string::npos);
        EXPECT_TRUE(form->IsEnabled("GoBtn"));

        // The stored route is selected when the window closes; the next start finds it again.
        form->ObjectView()->setFocus();
        tree.Select(stored);
        Settle();
        EXPECT_TRUE(form->close());
        EXPECT_EQ(ReadSetting("Last Node Folder"), "Routes\\USA2");
        EXPECT_EQ(ReadSetting("Last Main Page"), "1");
        EXPECT_FALSE(ReadSetting("Last Close").empty());
        form.reset();

        form = StartMainForm(services);
        ASSERT_NE(form->Tree().Selected(), nullptr);
        EXPECT_EQ(form->Tree().Selected()->Data()->Folder, "Routes\\USA2");
        form->close();
    }

    TEST_F(MainWindowTest, RowsTheTreeGainsAndLosesReachTheView)
    {
        auto form = StartMainForm(services);
        QTreeView* view = form->ObjectView();
        QAbstractItemModel* model = view->model();
        QAbstractItemModelTester tester(
            model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        ClassicTree& tree = form->Tree();
        TreeNode* heading = tree.Root(0)->ChildNode(0);
        const QModelIndex headingIndex = model->index(0, 0, model->index(0, 0));
        ASSERT_EQ(headingIndex.data().toString().toStdString(), heading->Text());
        const int rowsBefore = model->rowCount(headingIndex);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);

        RecordList<ItemSet> entries;
        entries.push_back(ItemOf(2, PTYPE_EXPLORE_MODE_CONSIST, 2, "First", "", "a.con"));
        entries.push_back(ItemOf(2, PTYPE_EXPLORE_MODE_CONSIST, 2, "Second", "", "b.con"));
        ASSERT_EQ(tree.InsertItems(heading, 0, entries), 2);
        ASSERT_EQ(inserted.count(), 1);
        EXPECT_EQ(inserted[0][0].value<QModelIndex>(), headingIndex);
        EXPECT_EQ(inserted[0][2].toInt(), 1);
        ASSERT_EQ(model->rowCount(headingIndex), rowsBefore + 2);
        EXPECT_EQ(model->index(1, 0, headingIndex).data().toString(), "Second");

        // The current row goes with its rows; the view's new current node is the tree's too.
        form->ObjectView()->setFocus();
        view->setCurrentIndex(model->index(1, 0, headingIndex));
        ASSERT_EQ(tree.Selected()->Text(), "Second");
        ASSERT_TRUE(tree.RemoveNodes(heading, 0, 2));
        ASSERT_EQ(removed.count(), 1);
        EXPECT_EQ(removed[0][0].value<QModelIndex>(), headingIndex);
        EXPECT_EQ(model->rowCount(headingIndex), rowsBefore);
        EXPECT_EQ(
            tree.Selected(), static_cast<ObjectTreeModel*>(model)->NodeOf(view->currentIndex()));
        Settle();
        form->close();
    }

    // Every service and control the start reaches is wired; a name the window does not hold is
    // the program's fault, shown as such rather than passing for a control that does nothing.
    TEST_F(MainWindowTest, TheStartMeetsNoUnwiredServiceAndAnUnknownControlIsAnInternalError)
    {
        auto form = StartMainForm(services);
        for (const std::string& text : env.messages.Texts())
            EXPECT_EQ(text.find("Unexpected result"), std::string::npos) << text;
        env.messages.shown.clear();
        form->SetEnabled("NoSuchBtn", true);
        EXPECT_FALSE(form->IsChecked("NoSuchCbx"));
        const auto texts = env.messages.Texts();
        ASSERT_EQ(texts.size(), 2u);
        const char* names[] = { "NoSuchBtn", "NoSuchCbx" };
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].rfind("Error: Unexpected result at Module: 'MainForm'", 0), 0u);
            EXPECT_EQ(texts[i].substr(texts[i].rfind(" - ") + 3), names[i]);
            EXPECT_EQ(env.messages.shown[i].icon, MessageIcon::Error);
        }
        form->close();
    }

    TEST_F(MainWindowTest, AStartRemovesWhatAKilledSaveLeftInTheDataFolder)
    {
        const std::string data = env.HostPath("C:\\STORE\\QBDATA");
        ASSERT_FALSE(data.empty());
        const std::string leftover = data + "/.CACHESCN.QBC.0123abcd.tmp";
        const std::string other = data + "/.notes.txt.0123abcd.tmp";
        for (const std::string& path : { leftover, other })
            std::ofstream(path, std::ios::binary) << "cut short";
        InvalidateListingCache();
        SetFakeNow(static_cast<int64_t>(std::time(nullptr)) + 3600);
        auto form = StartMainForm(services);
        EXPECT_FALSE(std::filesystem::exists(leftover));
        EXPECT_TRUE(std::filesystem::exists(other));
        form->close();
    }

    TEST_F(MainWindowTest, CloseIsRefusedWhileBusy)
    {
        auto form = StartMainForm(services);
        Program().BusyMode = true;
        EXPECT_FALSE(form->close());
        Program().BusyMode = false;
        EXPECT_EQ(ReadSetting("Last Close"), "");
        EXPECT_TRUE(form->close());
    }

} // namespace
} // namespace quenby::testing

namespace quenby::testing {
namespace {

    TEST_F(MainWindowTest, TheWindowComesBackAtItsSizeAndRecordsNewOnes)
    {
        WriteSetting("Last MainForm Width", "900");
        WriteSetting("Last MainForm Height", "700");
        WriteSetting("Last MainForm Top", "10");
        WriteSetting("Last MainForm Left", "20");
        auto form = StartMainForm(services);
        EXPECT_EQ(form->width(), 900);
        EXPECT_EQ(form->height(), 700);
        form->resize(820, 640);
        Settle();
        EXPECT_EQ(ReadSetting("Last MainForm Width"), "820");
        EXPECT_EQ(ReadSetting("Last MainForm Height"), "640");
        form->close();
    }

} // namespace
} // namespace quenby::testing

namespace quenby::testing {
namespace {

    TEST_F(MainWindowTest, CloseDropsCacheSectionsOfActivitiesFoundNowhere)
    {
        auto form = StartMainForm(services);
        const std::string gone = "ROUTES\\USA1\\ACTIVITIES\\gone.act";
        std::string kept;
        {
            auto cache = OpenCacheFile(ProgramCollection(), ACTIVITY_CACHE_FILE);
            for (const std::string& section : cache->Ini.SectionNames())
                if (section != VERSION_SECTION && kept.empty())
                    kept = section;
            cache->Ini.WriteString(gone, "Name", "Gone");
            cache->Modified = true;
            ASSERT_TRUE(CloseCacheFile(std::move(cache)));
        }
        ASSERT_FALSE(kept.empty());
        EXPECT_TRUE(form->close());
        auto cache = OpenCacheFile(ProgramCollection(), ACTIVITY_CACHE_FILE);
        EXPECT_FALSE(cache->Ini.SectionExists(gone));
        EXPECT_TRUE(cache->Ini.SectionExists(kept));
    }

    // Read back by a start under any locale: "." as the decimal point, never the user's.
    TEST_F(MainWindowTest, LastCloseIsWrittenWithADecimalPointUnderAGermanLocale)
    {
        ScopedGermanLocale german;
        if (!german.Active())
            GTEST_SKIP() << "the locale " << ScopedGermanLocale::Name
                         << " is not installed; scripts/packages.sh generates it";
        std::tm noon {};
        noon.tm_year = 123;
        noon.tm_mon = 2;
        noon.tm_mday = 15;
        noon.tm_hour = 12;
        noon.tm_isdst = -1;
        auto form = StartMainForm(services);
        SetFakeNow(static_cast<int64_t>(std::mktime(&noon)));
        EXPECT_TRUE(form->close());
        EXPECT_EQ(ReadSetting("Last Close"), "45000.5"); // 15 March 2023, noon
    }

    TEST_F(MainWindowTest, TheSaveQuestionAtCloseDecidesWhetherTheWindowCloses)
    {
        auto form = StartMainForm(services);
        WriteSetting("Show Save Warning", "true");
        Program().CurrentScenarioFile = "D:\\old.QBS";
        ShellProgram().ScenarioModified = true;
        env.messages.answers.push_back(IDCANCEL);
        EXPECT_FALSE(form->close());
        EXPECT_EQ(ReadSetting("Last Close"), "");
        env.messages.answers.push_back(IDNO);
        EXPECT_TRUE(form->close());
        ASSERT_TRUE(RegistryKeyExists(RegistryRoot::LocalMachine, SETTINGS_KEY));
        EXPECT_EQ(ReadSetting("Last Close Scenario"), "");
        EXPECT_FALSE(ReadSetting("Last Close").empty());
    }

} // namespace
} // namespace quenby::testing
