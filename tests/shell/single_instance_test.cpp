#include "tests/shell/shell_fixture.h"

#include "core/settings.h"
#include "shell/ui/single_instance.h"

#include <QProcess>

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
