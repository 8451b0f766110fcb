// The interface tests run without a display: Qt's offscreen platform, chosen before the
// application object exists, unless the run names another. Each test has a shell state of its own
// and starts in the folder the run started in: a launch changes into a test's MSTS folder, which is
// gone once that test ends.

#include "shell/shell_state.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

class FreshShellState : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_state = std::make_unique<quenby::ShellState>();
        m_installed = std::make_unique<quenby::ScopedShellState>(*m_state);
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        m_installed.reset();
        m_state.reset();
        std::error_code ignored;
        std::filesystem::current_path(m_startFolder, ignored);
    }

    std::filesystem::path m_startFolder = std::filesystem::current_path();

    std::unique_ptr<quenby::ShellState> m_state;
    std::unique_ptr<quenby::ScopedShellState> m_installed;
};

} // namespace

int main(int argc, char** argv)
{
    // A run under a virtual X server names its platform (the viewer's windows need OpenGL).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshShellState);
    return RUN_ALL_TESTS();
}
