// The main window's text panes: the Edit menu follows the focused control, and Ctrl+C copies what
// Edit, Copy copies.

#include "tests/shell/shell_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTextEdit>

namespace quenby::testing {
namespace {

    class TextPaneWindowTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            if (!GenerateInstallation(env))
                GTEST_SKIP() << "no generator";
        }
        WindowServices services;
    };

    TEST_F(TextPaneWindowTest, CtrlCWithNothingSelectedCopiesWhatEditCopyCopies)
    {
        auto form = StartMainForm(services);
        QTextEdit* pane = form->Information();
        pane->setPlainText(QStringLiteral("first line\nsecond line"));
        pane->setFocus();
        QApplication::setActiveWindow(form.get());
        Settle(20);
        QApplication::clipboard()->clear();
        qobject_cast<QAction*>(form->Control("CopyMnu"))->trigger();
        const QString byMenu = QApplication::clipboard()->text();
        EXPECT_EQ(byMenu, QStringLiteral("first line\nsecond line"));
        QApplication::clipboard()->clear();
        QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), byMenu);
        EXPECT_FALSE(pane->textCursor().hasSelection());
        form->close();
    }

    TEST_F(TextPaneWindowTest, TheEditMenuFollowsTheFocusedControl)
    {
        auto form = StartMainForm(services);
        auto* edit = qobject_cast<QMenu*>(form->Control("EditMnu"));
        const auto enabled = [&](const char* name) { return form->IsEnabled(name); };
        form->Information()->setFocus();
        QApplication::setActiveWindow(form.get());
        Settle(20);
        emit edit->aboutToShow();
        EXPECT_TRUE(enabled("CopyMnu"));
        EXPECT_TRUE(enabled("SaveTxtMnu"));
        // A searchable pane, and no search yet to go on with.
        EXPECT_TRUE(enabled("FindMnu"));
        EXPECT_FALSE(enabled("FindNextMnu"));
        qobject_cast<QWidget*>(form->Control("ExitBtn"))->setFocus();
        Settle(20);
        emit edit->aboutToShow();
        EXPECT_FALSE(enabled("CopyMnu"));
        EXPECT_FALSE(enabled("SaveTxtMnu"));
        EXPECT_FALSE(enabled("FindMnu"));
        form->close();
    }

} // namespace
} // namespace quenby::testing
