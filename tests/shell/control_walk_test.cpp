// Every menu item, button and key of the main window on a generated installation, with every box
// answered by its safe way out: none may be enabled and do nothing.
#include "tests/shell/shell_fixture.h"

#include "core/shared_state.h"
#include "core/status.h"
#include "shell/shell_state.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <set>

namespace quenby::testing {
namespace {

    // Whether anything listens to a signal of the object. Qt keeps this to the object itself, so
    // the test asks as if it were one of its own.
    struct SignalPeek : QObject {
        static bool Connected(QObject* object, const char* signal)
        {
            return static_cast<SignalPeek*>(object)->receivers(signal) > 0;
        }
    };

    class ControlWalkTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            if (!GenerateInstallation(env))
                GTEST_SKIP() << "no generator";
        }

        // The enabled commands that nothing listens to, by name.
        std::set<std::string> InertCommands(TMainForm& form)
        {
            std::set<std::string> inert;
            std::vector<QMenu*> menus;
            for (QAction* top : form.menuBar()->actions()) {
                if (top->menu())
                    menus.push_back(top->menu());
                else if (top->isVisible() && top->isEnabled()
                    && !SignalPeek::Connected(top, SIGNAL(triggered(bool))))
                    inert.insert(top->objectName().toStdString());
            }
            while (!menus.empty()) {
                QMenu* menu = menus.back();
                menus.pop_back();
                for (QAction* item : menu->actions()) {
                    if (item->isSeparator() || !item->isVisible() || !item->isEnabled())
                        continue;
                    if (item->menu()) {
                        menus.push_back(item->menu());
                        continue;
                    }
                    if (!SignalPeek::Connected(item, SIGNAL(triggered(bool))))
                        inert.insert(item->objectName().toStdString());
                }
            }
            for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
                if (button->objectName().isEmpty() || button->objectName().startsWith("qt_")
                    || button->isCheckable() || !button->isVisibleTo(&form) || !button->isEnabled())
                    continue;
                if (!SignalPeek::Connected(button, SIGNAL(clicked(bool)))
                    && !SignalPeek::Connected(button, SIGNAL(clicked())))
                    inert.insert(button->objectName().toStdString());
            }
            return inert;
        }

        // Selects each node in turn, on both tabs of the Classic page and on the Easy page, and
        // gathers what is inert in any of those states.
        std::set<std::string> InertAnywhere(TMainForm& form)
        {
            std::set<std::string> inert;
            const auto add = [&] {
                for (const std::string& name : InertCommands(form))
                    inert.insert(name);
            };
            for (int tab : { 0, 1 }) {
                form.SetPageIndex("MainPageControl", 1);
                form.SetPageIndex("SimulationMaintPageControl", tab);
                Settle(20);
                form.ObjectView()->setFocus();
                std::set<uint32_t> kinds;
                for (TreeNode* node : form.Tree().Nodes()) {
                    if (!kinds.insert(node->Data()->PType).second)
                        continue;
                    form.Tree().Select(node);
                    Settle(70);
                    form.EditMnuClick();
                    add();
                }
                form.Information()->setFocus();
                form.EditMnuClick();
                add();
            }
            form.SetPageIndex("MainPageControl", 0);
            Settle(20);
            add();
            return inert;
        }

        WindowServices services;
    };

    TEST_F(ControlWalkTest, NoEnabledMenuItemOrButtonIsInert)
    {
        auto form = StartMainForm(services);
        ASSERT_FALSE(form->Tree().Empty());
        const std::set<std::string> unexpected = InertAnywhere(*form);
        EXPECT_TRUE(unexpected.empty()) << [&] {
            std::string names;
            for (const std::string& name : unexpected)
                names += name + " ";
            return names;
        }();
        form->close();
    }

    TEST_F(ControlWalkTest, EveryKeyOfTheWindowDoesItsCommand)
    {
        auto form = StartMainForm(services);
        QApplication::setActiveWindow(form.get());
        QTextEdit* pane = form->Information();
        pane->setPlainText(QStringLiteral("pane text"));
        pane->setFocus();
        Settle(20);

        // A dialog that opens is closed again, and counted.
        int dialogs = 0;
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&dialogs] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++dialogs;
                modal->close();
            }
        });
        closer.start();

        // Ctrl+C copies the pane, Ctrl+S asks for a file, Ctrl+P asks about printing.
        QApplication::clipboard()->clear();
        QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "pane text");
        QTest::keyClick(pane, Qt::Key_S, Qt::ControlModifier);
        Settle(50);
        EXPECT_EQ(dialogs, 1);
        // The closed dialog gives the focus back to the pane.
        QApplication::setActiveWindow(form.get());
        pane->setFocus();
        Settle(20);
        QTest::keyClick(pane, Qt::Key_P, Qt::ControlModifier);
        Settle(50);
        EXPECT_EQ(dialogs, 2);
        QApplication::setActiveWindow(form.get());
        pane->setFocus();
        Settle(20);

        // The three of the developer: memory in the status bar, the trace log on and off.
        QTest::keyClick(pane, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(form->Host().StatusBar()->PanelText(1).rfind("Dynamic Memory Usage", 0), 0u);
        QTest::keyClick(pane, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_TRUE(TraceLogIsActive());
        QTest::keyClick(pane, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_FALSE(TraceLogIsActive());

        // Ctrl+Alt+O opens the fixed objects; F5 loads the tree again.
        const int before = dialogs;
        QTest::keyClick(pane, Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
        Settle(50);
        EXPECT_GT(dialogs, before);
        Program().CurrentScenarioFile = "C:\\SCENARIO.QBS";
        QTest::keyClick(pane, Qt::Key_F5);
        Settle(50);
        EXPECT_EQ(Program().CurrentScenarioFile, "");
        EXPECT_FALSE(form->Tree().Empty());
        closer.stop();
        form->close();
    }

} // namespace
} // namespace quenby::testing
