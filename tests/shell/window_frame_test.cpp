// The main window's frame: its layout, placement, splitter, keys and busy menus, the About item
// and the Easy page's background picture.

#include "tests/shell/jpeg_fixture.h"
#include "tests/shell/shell_fixture.h"

#include "core/status.h"
#include "shell/shell_state.h"
#include "shell/ui/easy_background.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <fstream>

namespace quenby::testing {
namespace {

    class WindowFrameTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            if (!GenerateInstallation(env))
                GTEST_SKIP() << "no generator";
        }
        QAction* Action(TMainForm& form, const char* name)
        {
            return qobject_cast<QAction*>(form.Control(name));
        }
        int TreeWidth(TMainForm& form)
        {
            return qobject_cast<QSplitter*>(form.Control("SplitterPnl"))->sizes().value(0);
        }
        WindowServices services;
    };

    TEST_F(WindowFrameTest, ResetPaneWidthsGivesTheDesignedTreeAndWindow)
    {
        WriteSetting("Last MainForm Tree Width", "400");
        auto form = StartMainForm(services);
        EXPECT_EQ(TreeWidth(*form), 400);
        qobject_cast<QWidget*>(form->Control("MainPageControl"))->setMinimumSize(750, 400);
        form->resize(1000, 720);
        Settle();
        EXPECT_EQ(TreeWidth(*form), 400); // the tree keeps its width, the pane takes the rest
        Action(*form, "ResetPaneWidthMnu")->trigger();
        Settle();
        EXPECT_EQ(form->width(), 760);
        EXPECT_EQ(form->height(), 577);
        EXPECT_EQ(TreeWidth(*form), 267);
        EXPECT_EQ(ReadSetting("Last MainForm Tree Width"), "267");
        EXPECT_EQ(ReadSetting("Last MainForm Width"), "760");
        EXPECT_EQ(ReadSetting("Last MainForm Height"), "577");

        // The page control's own minimum does not hold the window above that size.
        qobject_cast<QWidget*>(form->Control("MainPageControl"))->setMinimumSize(750, 535);
        form->resize(1000, 720);
        Action(*form, "ResetPaneWidthMnu")->trigger();
        Settle();
        EXPECT_EQ(form->width(), 760);
        EXPECT_EQ(form->height(), 577);
        EXPECT_EQ(TreeWidth(*form), 267);
        form->close();
    }

    TEST_F(WindowFrameTest, MissingPositionsCentreTheWindowAndMaximisedKeepsOnlyTheTree)
    {
        WriteSetting("Last MainForm Width", "800");
        WriteSetting("Last MainForm Height", "620");
        {
            auto form = StartMainForm(services);
            const QRect screen = form->screen()->availableGeometry();
            EXPECT_EQ(form->pos().x(), (screen.width() - 800) / 2);
            form->close();
        }
        WriteSetting("Last MainForm Maximized", "true");
        WriteSetting("Last MainForm Tree Width", "300");
        WriteSetting("Last MainForm Width", "640");
        auto form = StartMainForm(services);
        EXPECT_TRUE(form->isMaximized());
        EXPECT_NE(form->width(), 640);
        EXPECT_EQ(TreeWidth(*form), 300);
        form->close();
    }

    TEST_F(WindowFrameTest, MenusDoNotOpenWhileBusy)
    {
        auto form = StartMainForm(services);
        auto* tools = qobject_cast<QMenu*>(form->Control("ToolsMnu"));
        auto* file = qobject_cast<QMenu*>(form->Control("File1"));
        {
            BusyScope busy;
            EXPECT_FALSE(form->menuBar()->isEnabled());
            for (QMenu* menu : { tools, file }) {
                menu->popup(form->mapToGlobal(QPoint(10, 10)));
                Settle(50);
                EXPECT_FALSE(menu->isVisible()) << menu->objectName().toStdString();
            }
        }
        EXPECT_TRUE(form->menuBar()->isEnabled());
        // Save and Save As, which keys reach with the menus shut, look for themselves.
        int asked = 0;
        services.services.links.ChooseScenarioFile
            = [&asked](const std::string&, const std::string&) {
                  ++asked;
                  return std::string();
              };
        {
            BusyScope busy;
            Action(*form, "Save1")->trigger();
            Action(*form, "SaveAs1")->trigger();
        }
        EXPECT_EQ(asked, 0);
        Action(*form, "SaveAs1")->trigger();
        EXPECT_EQ(asked, 1);
        tools->popup(form->mapToGlobal(QPoint(10, 10)));
        Settle(50);
        EXPECT_TRUE(tools->isVisible());
        tools->close();
        form->close();
    }

    TEST_F(WindowFrameTest, KeysAreSeenBeforeTheControlAndIgnoredWhileBusy)
    {
        auto form = StartMainForm(services);
        auto* pane = form->Information();
        pane->setFocus();
        QApplication::setActiveWindow(form.get());
        Settle(20);
        auto* bar = form->statusBar();
        ASSERT_NE(bar, nullptr);
        const std::string before = form->Host().StatusBar()->PanelText(1);
        {
            BusyScope busy;
            QTest::keyClick(pane, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
            EXPECT_EQ(form->Host().StatusBar()->PanelText(1), before);
        }
        QTest::keyClick(pane, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(form->Host().StatusBar()->PanelText(1).rfind("Dynamic Memory Usage", 0), 0u);
        form->close();
    }

    TEST_F(WindowFrameTest, TheBackgroundPictureDecidesTheEasyLayout)
    {
        const auto folder = env.Root() / "c" / "PROG";
        std::filesystem::create_directories(folder);
        auto form = StartMainForm(services);
        form->SetProgramFolder("C:\\PROG");
        auto* page = qobject_cast<QTabWidget*>(form->Control("MainPageControl"));
        page->setCurrentIndex(0);
        form->resize(1000, 700);
        Settle();
        auto* routes = qobject_cast<QWidget*>(form->Control("RoutesPnl"));
        auto* tabs = qobject_cast<QWidget*>(form->Control("ActivityExplorePageCntrl"));
        form->ShowEasyBackground();
        Settle();
        EXPECT_EQ(form->EasyBackground()->Tag(), 0);
        EXPECT_FALSE(form->EasyBackground()->isVisible());
        const int plainRoutes = routes->width();

        std::ofstream(folder / "BACKGRND.JPG", std::ios::binary) << JpegOf(40, 30, 0, 0, 255);
        form->ShowEasyBackground();
        Settle();
        EXPECT_EQ(form->EasyBackground()->Tag(), 1);
        EXPECT_TRUE(form->EasyBackground()->isVisible());
        const int w = form->EasyBackground()->width();
        EXPECT_EQ(routes->width(), w * 36 / 100);
        EXPECT_EQ(tabs->width(), static_cast<int>(w * 0.44));
        EXPECT_LT(routes->width(), plainRoutes);

        ShellProgram().EasyBackgroundSuppressed = true;
        form->ShowEasyBackground();
        Settle();
        EXPECT_EQ(form->EasyBackground()->Tag(), 1);
        EXPECT_FALSE(form->EasyBackground()->isVisible());
        EXPECT_EQ(routes->width(), plainRoutes);
        form->close();
    }

} // namespace
} // namespace quenby::testing
