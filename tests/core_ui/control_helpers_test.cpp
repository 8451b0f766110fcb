#include "core/ui/control_helpers.h"
#include "core/ui/folder_picker.h"
#include "core/ui/main_window_host.h"

#include "core/program_identity.h"
#include "core/shared_state.h"
#include "platform/file_system.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace quenby {
namespace {

    class DerivedEdit : public QTextEdit { };

    TEST(ControlTests, LookAtTheExactClass)
    {
        QTextEdit rich;
        QListWidget list;
        QTreeWidget tree;
        QTreeView view;
        QComboBox combo;
        QLineEdit edit;
        DerivedEdit derived;
        struct Case {
            QWidget* control;
            bool font, print, search, copy;
        } cases[] = {
            { &rich, true, true, true, true },
            { &list, true, false, false, true },
            { &tree, true, false, true, true },
            { &view, false, false, true, false },
            { &combo, false, false, false, true },
            { &edit, false, false, false, false },
            { &derived, false, false, false, false },
            { nullptr, false, false, false, false },
        };
        for (const Case& c : cases) {
            EXPECT_EQ(IsFontChoiceControl(c.control), c.font);
            EXPECT_EQ(IsPrintableControl(c.control), c.print);
            EXPECT_EQ(IsSearchableControl(c.control), c.search);
            EXPECT_EQ(IsCopyableControl(c.control), c.copy);
        }
    }

    TEST(ControlText, TreeIsWrittenDepthFirstWithTabsAndLeftCollapsed)
    {
        QTreeWidget tree;
        auto* route = new QTreeWidgetItem(&tree, QStringList { "Route" });
        auto* first = new QTreeWidgetItem(route, QStringList { "Act 1" });
        new QTreeWidgetItem(route, QStringList { "Act 2" });
        auto* other = new QTreeWidgetItem(&tree, QStringList { "Other" });
        new QTreeWidgetItem(other, QStringList { "Hidden" });
        tree.setCurrentItem(first);

        EXPECT_EQ(GetControlText(&tree), "Route\r\n\tAct 1\r\n\tAct 2\r\nOther\r\n\tHidden\r\n");
        EXPECT_EQ(tree.currentItem(), first);
        EXPECT_TRUE(route->isExpanded()); // the path to the selection
        EXPECT_FALSE(other->isExpanded());
    }

    TEST(ControlText, ListsAndCombosGiveEveryItemAndOthersNothing)
    {
        QListWidget list;
        list.addItems({ "a", "b" });
        QComboBox combo;
        combo.addItems({ "x" });
        QPushButton button("no text");
        EXPECT_EQ(GetControlText(&list), "a\r\nb\r\n");
        EXPECT_EQ(GetControlText(&combo), "x\r\n");
        EXPECT_EQ(GetControlText(&button), "");

        QApplication::clipboard()->setText("kept");
        CopyControlText(&button);
        EXPECT_EQ(QApplication::clipboard()->text(), "kept");
        CopyControlText(&list);
        EXPECT_EQ(QApplication::clipboard()->text(), "a\r\nb\r\n");
    }

    TEST(ControlText, RichEditWithoutSelectionCopiesAllAndKeepsTheCaret)
    {
        QTextEdit edit;
        edit.setPlainText("first line\nsecond");
        QTextCursor caret = edit.textCursor();
        caret.setPosition(3);
        edit.setTextCursor(caret);
        CopyControlText(&edit);
        EXPECT_EQ(QApplication::clipboard()->text(), "first line\nsecond");
        EXPECT_EQ(edit.textCursor().position(), 3);
        EXPECT_FALSE(edit.textCursor().hasSelection());
    }

    TEST(ListSelection, RightClickKeepsASelectionItHitsAndOtherwiseSelectsOnlyTheRow)
    {
        QListWidget list;
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        list.addItems({ "0", "1", "2", "3", "4" });
        for (int i : { 0, 1, 2 })
            list.item(i)->setSelected(true);

        SelectSingleListItem(1, &list); // already selected: nothing changes
        EXPECT_EQ(list.selectedItems().size(), 3);
        SelectSingleListItem(-1, &list);
        EXPECT_EQ(list.selectedItems().size(), 3);
        SelectSingleListItem(4, &list);
        ASSERT_EQ(list.selectedItems().size(), 1);
        EXPECT_EQ(list.selectedItems().front()->text(), "4");
    }

    TEST(ListRows, InUseErrorAndSelectedRowsAreDrawnByTheirIndicator)
    {
        HighlightFont red { QFont("Sans", 20), QColor(Qt::red) };
        red.font.setItalic(true);

        QStyleOptionViewItem option;
        option.font = QFont("Sans", 9);
        option.rect = QRect(0, 0, 120, 20);
        const QPalette& palette = option.palette;

        ListRowLook plain = ListRowLookFor(option, 2, &red);
        EXPECT_EQ(plain.background, palette.color(QPalette::Base));
        EXPECT_FALSE(plain.font.italic());
        EXPECT_FALSE(plain.font.strikeOut());

        ListRowLook inUse = ListRowLookFor(option, 1, &red);
        EXPECT_TRUE(inUse.font.italic());
        EXPECT_EQ(inUse.font.pointSizeF(), 9); // the list's size, not the saved one
        EXPECT_EQ(inUse.text, QColor(Qt::red));

        ListRowLook inError = ListRowLookFor(option, 2 + 4, &red);
        EXPECT_TRUE(inError.font.strikeOut());
        EXPECT_FALSE(inError.font.italic());

        option.state |= QStyle::State_Selected;
        ListRowLook selected = ListRowLookFor(option, 1 + 4, &red);
        EXPECT_EQ(selected.background, QColor(Qt::red));
        EXPECT_EQ(selected.text, QColor(Qt::cyan));
        EXPECT_TRUE(selected.font.strikeOut());

        QImage image(120, 20, QImage::Format_RGB32);
        QPainter painter(&image);
        DrawListItem(&painter, option, "wagon", 1, &red);
        painter.end();
        EXPECT_EQ(QColor(image.pixel(119, 19)), QColor(Qt::red));

        // A highlight font in the window-text colour takes the system highlight colours.
        HighlightFont plainColour { QFont("Sans", 9), palette.color(QPalette::Text) };
        ListRowLook system = ListRowLookFor(option, 1, &plainColour);
        EXPECT_EQ(system.background, palette.color(QPalette::Highlight));
        EXPECT_EQ(system.text, palette.color(QPalette::HighlightedText));
    }

    TEST(Menus, CopiesHintsAndDisablesDepthFirst)
    {
        QMenu popup;
        QAction skipped("View All");
        skipped.setData(-1);
        EXPECT_EQ(AddMenuItemCopy(&skipped, &popup), nullptr);
        EXPECT_TRUE(popup.actions().isEmpty());

        QAction save("&Save");
        save.setStatusTip("|Save the Current Scenario");
        int clicks = 0;
        QObject::connect(&save, &QAction::triggered, [&] { ++clicks; });
        QAction* copy = AddMenuItemCopy(&save, &popup);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->text(), "&Save");
        EXPECT_EQ(copy->statusTip(), "|Save the Current Scenario");
        copy->trigger();
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(MenuHintToButtonHint(save.statusTip()), "Save the Current Scenario|");

        QMenu top, sub;
        QAction* subItem = top.addMenu(&sub);
        QAction* leaf = sub.addAction("leaf");
        DisableMenuItems(top.menuAction());
        EXPECT_FALSE(subItem->isEnabled());
        EXPECT_FALSE(leaf->isEnabled());
        EXPECT_TRUE(top.menuAction()->isEnabled());
    }

    TEST(Placing, DialogsAreCentredOverTheMainWindow)
    {
        QMainWindow main;
        main.setGeometry(100, 100, 600, 400);
        main.statusBar()->setFixedHeight(20);
        ProgramState state;
        ScopedProgramState installed(state);
        QtMainWindowHost host(&main);
        state.MainWindow = &host;

        QDialog small;
        small.setGeometry(0, 0, 200, 100);
        CenterFormOver(&small, &main);
        const QRect over = main.frameGeometry();
        EXPECT_EQ(small.frameGeometry().left(),
            over.left() + (over.width() - small.frameGeometry().width()) / 2);
        EXPECT_EQ(small.frameGeometry().top(),
            over.top() + (over.height() - small.frameGeometry().height()) / 2);

        // Taller than the main window: centred on the screen vertically, over it horizontally;
        // wider than a window near the left edge: left 0.
        QMainWindow narrow;
        narrow.setGeometry(0, 0, 100, 50);
        QDialog tall;
        tall.setGeometry(0, 0, 300, 300);
        CenterFormOver(&tall, &narrow);
        EXPECT_EQ(tall.frameGeometry().left(), 0);
        const int screenHeight = tall.screen()->geometry().height();
        EXPECT_EQ(tall.frameGeometry().top(), (screenHeight - tall.frameGeometry().height()) / 2);

        QDialog fits;
        fits.setGeometry(0, 0, 200, 100);
        CenterFormOverMainForm(&fits);
        EXPECT_EQ(fits.frameGeometry().topLeft(), small.frameGeometry().topLeft());
    }

    class FolderPicker : public ::testing::Test {
    protected:
        void SetUp() override
        {
            root = std::filesystem::temp_directory_path()
                / ("qb-picker-" + std::to_string(::getpid()));
            std::filesystem::create_directories(root / "Train Simulator" / "ROUTES");
            SetDriveMap("C=" + root.string());
            Program().ProductNameText = "Quenby";
        }
        void TearDown() override
        {
            ResetDriveMap();
            std::filesystem::remove_all(root);
        }
        // Answers the modal picker from inside its event loop.
        void WhenShown(std::function<void(TFolderSelectDlg*)> act)
        {
            QTimer::singleShot(0, [act] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* dlg = qobject_cast<TFolderSelectDlg*>(w); dlg && dlg->isVisible())
                        act(dlg);
            });
        }
        std::filesystem::path root;
    };

    TEST_F(FolderPicker, OkGivesTheShownFolderAndTheCaptionHasNoTrailingBlank)
    {
        std::string caption, shown;
        WhenShown([&](TFolderSelectDlg* dlg) {
            caption = dlg->windowTitle().toStdString();
            shown = dlg->SelectedPath->text().toStdString();
            dlg->findChild<QPushButton*>("OKBtn")->click();
        });
        const std::string chosen = SelectFolder("C:\\train simulator\\routes", "Pick", "");
        EXPECT_EQ(caption, "Quenby - FolderSelect");
        EXPECT_EQ(shown, "C:\\Train Simulator\\ROUTES"); // the on-disk case
        EXPECT_EQ(chosen, "C:\\Train Simulator\\ROUTES");
    }

    TEST_F(FolderPicker, CancelGivesNothingEvenWithAStartFolder)
    {
        std::string caption;
        WhenShown([&](TFolderSelectDlg* dlg) {
            caption = dlg->windowTitle().toStdString();
            dlg->findChild<QPushButton*>("CancelBtn")->click();
        });
        EXPECT_EQ(SelectFolder("C:\\Train Simulator", "", "(MSTS)"), "");
        EXPECT_EQ(caption, "Quenby - FolderSelect (MSTS)");
    }

} // namespace
} // namespace quenby
