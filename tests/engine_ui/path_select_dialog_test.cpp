#include "engine/ui/path_select_dialog.h"

#include "core/program_identity.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "engine/move_engine.h"
#include "platform/file_system.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quenby::testing {
namespace {

    class PathSelectDialogTest : public EnvironmentTest {
    protected:
        void SetUp() override { Program().ProductNameText = "Quenby"; }
        // A move that meets a differing file asks as a box of the recorded messages.
        MessageBoxDuplicateQuestion question { env.messages };
    };

    TEST_F(PathSelectDialogTest, AFirstRunSuggestsQuenbyAtTheRootAndOkCreatesIt)
    {
        Program().StoreFolder.clear();
        TPathSelectDlg dialog(question);
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(dialog.windowTitle(), "Quenby - Storage Path Setup");
        EXPECT_EQ(dialog.SelectedPath->text(), "C:\\Quenby");
        EXPECT_EQ(dialog.ListFolder(), "C:\\");
        EXPECT_TRUE(dialog.SrcLabel->text().startsWith("No folder has been assigned yet"));
        // The buttons stand below the folder list, side by side, inside the dialog, which is as
        // large as its texts, set as it shows, need.
        const QRect list = dialog.DirectoryListBox->geometry();
        for (const QPushButton* button : { dialog.OKBtn, dialog.CancelBtn }) {
            EXPECT_GE(button->geometry().top(), list.bottom());
            EXPECT_TRUE(dialog.rect().contains(button->geometry()));
        }
        EXPECT_LT(dialog.OKBtn->geometry().right(), dialog.CancelBtn->geometry().left());

        // Walking into a folder of the list puts it into the edit.
        const auto found = dialog.DirectoryListBox->findItems("MSTS", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        dialog.DirectoryListBoxChange(found[0]);
        EXPECT_EQ(dialog.SelectedPath->text(), "C:\\MSTS");

        dialog.SelectedPath->setText("C:\\Quenby");
        env.messages.answers = { IDYES };
        dialog.OKBtnClick();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(FolderExists("C:\\Quenby"));
        EXPECT_EQ(ReadRegistryString(SETTINGS_KEY, "Store Path"), "C:\\Quenby");
    }

    TEST_F(PathSelectDialogTest, ARefusedFolderKeepsTheDialogOpenWithTheText)
    {
        WriteRegistryString(SETTINGS_KEY, "Store Path", "C:\\STORE");
        TPathSelectDlg dialog(question);
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(dialog.SelectedPath->text(), "C:\\STORE");
        EXPECT_TRUE(dialog.SrcLabel->text().startsWith("Please choose the new folder"));
        dialog.SelectedPath->setText("C:\\MSTS\\Q");
        dialog.OKBtnClick();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.SelectedPath->text(), "C:\\MSTS\\Q");
        ASSERT_EQ(env.messages.shown.size(), 1u);
        dialog.reject();
    }

} // namespace
} // namespace quenby::testing
