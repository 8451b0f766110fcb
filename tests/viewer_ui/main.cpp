// The viewer's windows draw with OpenGL and so need a display: ctest runs these under a virtual X
// server (QT_QPA_PLATFORM=xcb), where Mesa draws in software.

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
