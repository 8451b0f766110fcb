// The watch on a running session and its finish: the Mode line settled in place, the base
// activity back in the MSTS folder, also under failures of every file operation.

#include "easy/explore_activity.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "tests/easy/explore_fixture.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <functional>

namespace quenby::testing {
namespace {

    using ::testing::IsEmpty;

    class ExploreFinishTest : public ExploreTest {
    protected:
        // A generated session, made from a set-up and a base activity that are gone afterwards.
        ExploreSession Generated()
        {
            ExploreSession session;
            {
                ExploreActivitySaveInfo scratch = setup;
                const ActivityInfo base = Base();
                EXPECT_TRUE(
                    GenerateExploreActivity(ProgramCollection(), base, scratch, session, question));
            }
            env.messages.shown.clear();
            return session;
        }
        static std::string Activity() { return MstsActivities() + "\\QB_~TEMP1.act"; }
        // The golden activity with its Mode line settled.
        static std::string Settled()
        {
            std::string bytes = Golden("explore_activity_1.act");
            const std::string mode2 = EncodeUtf16Le("\t\tMode ( 2 )");
            bytes.replace(1946, mode2.size(), EncodeUtf16Le("\t\tMode ( 1 )"));
            return bytes;
        }
    };

    TEST_F(ExploreFinishTest, TheWatchSettlesTheSessionOnceTheMarkerHasGone)
    {
        const ExploreSession session = Generated();

        EXPECT_EQ(ExploreWaitStep(ProgramCollection(), session, 1, question), 1);
        EXPECT_EQ(ReadBytes(Activity()), Golden("explore_activity_1.act"));
        EXPECT_TRUE(FileExists(StoreActivities() + "\\base.act"));

        ASSERT_TRUE(DeleteFileAt(MstsActivities() + "\\EXPLORER.ACT"));
        EXPECT_EQ(ExploreWaitStep(ProgramCollection(), session, 1, question), 0);
        const std::string settled = ReadBytes(Activity());
        EXPECT_EQ(settled.size(), Golden("explore_activity_1.act").size());
        EXPECT_EQ(settled, Settled());
        EXPECT_EQ(ReadBytes(MstsActivities() + "\\base.act"), Golden("base.act"));
        EXPECT_FALSE(FileExists(StoreActivities() + "\\base.act"));
        EXPECT_THAT(env.messages.Texts(), IsEmpty());

        EXPECT_EQ(ExploreWaitStep(ProgramCollection(), session, 0, question), 0);
        EXPECT_EQ(ReadBytes(Activity()), Settled());
    }

    TEST_F(ExploreFinishTest, AnUnknownModeIsAnInternalError)
    {
        const ExploreSession session = Generated();
        EXPECT_EQ(ExploreWaitStep(ProgramCollection(), session, 5, question), 0);
        EXPECT_THAT(env.messages.Texts(),
            ::testing::ElementsAre(
                "Error: Unexpected result at Module: 'QBCommon'  Line No.: 965\n - 5"));
        EXPECT_TRUE(FileExists(StoreActivities() + "\\base.act"));
    }

    TEST_F(ExploreFinishTest, WithoutItsActivityTheBaseActivityStaysStored)
    {
        ExploreSession session = Generated();
        const struct {
            const char* name;
            std::function<void(ExploreSession&)> spoil;
        } cases[] = {
            { "activity gone",
                [](ExploreSession&) { DeleteFileAt(MstsActivities() + "\\QB_~TEMP1.act"); } },
            { "offset past the end", [](ExploreSession& s) { s.ModeLineOffset = 1 << 20; } },
            { "no offset", [](ExploreSession& s) { s.ModeLineOffset = -1; } },
            { "folder leaving its root",
                [](ExploreSession& s) { s.BaseFolder = "ROUTES\\R\\..\\..\\..\\ACTIVITIES"; } },
        };
        for (const auto& c : cases) {
            ExploreSession spoilt = session;
            c.spoil(spoilt);
            const auto spoiltState = Snapshot();
            EXPECT_FALSE(FinishExploreActivity(ProgramCollection(), spoilt, question)) << c.name;
            EXPECT_EQ(Snapshot(), spoiltState) << c.name;
            EXPECT_TRUE(FileExists(StoreActivities() + "\\base.act")) << c.name;
        }
        EXPECT_THAT(env.messages.Texts(), IsEmpty());
    }

    // Each file operation of the finish made to fail in turn: the activity is either as written
    // or settled, with its length, and the base activity is in exactly one folder, whole.
    TEST_F(ExploreFinishTest, AFailureAtAnyStepLosesNothing)
    {
        SetFakeSleep([](int) {});
        ExploreSession session;
        int failedRuns = 0;
        ForEachFailure(
            [&] {
                ResetWorld();
                session = Generated();
                DeleteFileAt(MstsActivities() + "\\EXPLORER.ACT");
            },
            [&] { return FinishExploreActivity(ProgramCollection(), session, question); },
            [&](bool finished, const std::string& at) {
                const std::string activity = ReadBytes(Activity());
                const bool inMsts = FileExists(MstsActivities() + "\\base.act");
                const bool inStore = FileExists(StoreActivities() + "\\base.act");
                EXPECT_NE(inMsts, inStore) << at;
                EXPECT_EQ(ReadBytes((inMsts ? MstsActivities() : StoreActivities()) + "\\base.act"),
                    Golden("base.act"))
                    << at;
                if (finished) {
                    EXPECT_EQ(activity, Settled()) << at;
                    EXPECT_TRUE(inMsts) << at;
                    return;
                }
                ++failedRuns;
                EXPECT_TRUE(activity == Settled() || activity == Golden("explore_activity_1.act"))
                    << at;
                if (activity != Settled())
                    EXPECT_TRUE(inStore) << at;
            });
        SetFakeSleep({});
        EXPECT_GT(failedRuns, 0);
    }

    TEST_F(ExploreFinishTest, TheSimulatorsWindowIsNamedByTheParameterFileOrTheDefaults)
    {
        const struct {
            const char* file; // null: no file
            const char* title;
            const char* windowClass;
            bool named; // only these identify the window
        } cases[] = {
            { nullptr, "Train Simulator", "TrainSim", false },
            { "[MSTS Title Class]\r\nWindowTitle=Train\r\nWindowClass=train.exe\r\n", "Train",
                "train.exe", true },
            { "[MSTS Title Class]\r\nWindowClass=train.exe\r\n", "Train Simulator", "train.exe",
                true },
            { "[Other]\r\nWindowTitle=Train\r\n", "Train Simulator", "TrainSim", false },
        };
        for (const auto& c : cases) {
            DeleteFileAt("C:\\PROGRAM\\QB_TEMP_PARAM.DAT");
            if (c.file)
                WriteBytes("C:\\PROGRAM\\QB_TEMP_PARAM.DAT", c.file);
            InvalidateListingCache();
            const ProcessesInfo info = ReadMSTSTitleClass("C:\\PROGRAM");
            EXPECT_EQ(info.Title, c.title);
            EXPECT_EQ(info.Class, c.windowClass);
            EXPECT_EQ(info.Named, c.named);
        }
    }

} // namespace
} // namespace quenby::testing
