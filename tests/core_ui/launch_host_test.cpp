#include "core/ui/qt_launch_host.h"

#include <QApplication>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace quenby {
namespace {

    TEST(QtLaunchHostTest, MinimisesEveryWindowAndRestoresEachToItsState)
    {
        QMainWindow main;
        QWidget tool;
        main.show();
        tool.showMaximized();
        QWidget hidden;
        QtLaunchHost host(&main);

        host.MinimiseApplication();
        EXPECT_TRUE(main.isMinimized());
        EXPECT_TRUE(tool.isMinimized());
        EXPECT_FALSE(hidden.isVisible());

        host.RestoreApplication();
        EXPECT_FALSE(main.isMinimized());
        EXPECT_FALSE(tool.isMinimized());
        EXPECT_TRUE(tool.isMaximized());
        EXPECT_TRUE(main.isVisible());
        EXPECT_FALSE(hidden.isVisible());
        // The offscreen platform is not X: there is no desktop window to name.
        EXPECT_EQ(host.ApplicationWindow(), 0u);
        EXPECT_EQ(QtLaunchHost(nullptr).ApplicationWindow(), 0u);
    }

} // namespace
} // namespace quenby
