#include "tests/shell/shell_fixture.h"

#include "core/settings.h"
#include "shell/ui/single_instance.h"

#include <QProcess>

#include <fstream>
#include <iterator>

namespace quenby::testing {
namespace {

    // A second start of the real program while this test plays the first instance.
    class SingleInstanceTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(first.Listen());
            first.onRaise = [this] { ++raised; };
        }
        void TearDown() override { first.Close(); }

        int RunSecondStart()
        {
            QProcess second;
            second.setProgram(QStringLiteral(QUENBY_PROGRAM));
            second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            second.start();
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (second.state() != QProcess::NotRunning
                && std::chrono::steady_clock::now() < until) {
                QApplication::processEvents(QEventLoop::AllEvents, 20);
                second.waitForFinished(20);
            }
            Settle(200); // the request may arrive after the second start has gone
            return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
        }

        SingleInstance first;
        int raised = 0;
    };

    TEST_F(SingleInstanceTest, ASecondStartRaisesTheFirstAndEnds)
    {
        WriteSetting("Waiting Semaphore", "0");
        EXPECT_EQ(RunSecondStart(), 0);
        EXPECT_EQ(raised, 1);
        EXPECT_EQ(ReadSetting("Last Close"), "");
        EXPECT_EQ(ReadSetting("Last Main Page"), "");
    }

    TEST_F(SingleInstanceTest, ASecondStartWhileTheFirstWaitsEndsSilently)
    {
        WriteSetting("Waiting Semaphore", "1");
        EXPECT_EQ(RunSecondStart(), 0);
        EXPECT_EQ(raised, 0);
        EXPECT_EQ(ReadSetting("Waiting Semaphore"), "1");
        EXPECT_EQ(ReadSetting("Last Close"), "");
    }

    TEST_F(SingleInstanceTest, OnlyOneOfTwoStartsHasTheSocket)
    {
        SingleInstance second;
        EXPECT_FALSE(second.Listen());
        EXPECT_TRUE(first.IsListening());
        // The first still answers: a later start raises it.
        EXPECT_TRUE(SingleInstance::RaiseOtherInstance());
        Settle(100);
        EXPECT_EQ(raised, 1);
    }

    TEST_F(SingleInstanceTest, AStaleSocketDoesNotStopTheNextStart)
    {
        first.Close();
        SingleInstance next;
        EXPECT_TRUE(next.Listen());
        EXPECT_TRUE(SingleInstance::OtherInstanceRunning());
        next.Close();
        EXPECT_FALSE(SingleInstance::OtherInstanceRunning());
    }

} // namespace
} // namespace quenby::testing

namespace quenby::testing {
namespace {

    TEST_F(SingleInstanceTest, AfterARestartTheNewInstanceGoesOn)
    {
        // "2": the other instance is ending after a restart; this one starts, here up to the
        // message that no MSTS is installed, which the script answers.
        WriteSetting("Waiting Semaphore", "2");
        const std::string script = (env.Root() / "script").string();
        const std::string log = (env.Root() / "script.log").string();
        std::ofstream(script) << "OK\n";
        qputenv("QUENBY_SCRIPT", QByteArray::fromStdString(script));
        qputenv("QUENBY_SCRIPT_LOG", QByteArray::fromStdString(log));
        const int code = RunSecondStart();
        qunsetenv("QUENBY_SCRIPT");
        qunsetenv("QUENBY_SCRIPT_LOG");
        EXPECT_EQ(code, 0);
        EXPECT_EQ(raised, 0);
        std::ifstream in(log);
        const std::string text(
            (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("text: MSTS has not been installed on this system"), std::string::npos)
            << text;
        EXPECT_EQ(ReadSetting("Waiting Semaphore"), "0");
    }

} // namespace
} // namespace quenby::testing
