// The move engine under the file system's fault switch: waits for locked files, and copies,
// replacements and installs that fail at each of their steps.

#include "core/messages.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "engine/move_engine.h"
#include "engine/tsection.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "tests/engine/engine_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace quenby::testing {
namespace {

    using ::testing::HasSubstr;
    namespace fs = std::filesystem;

    constexpr int64_t Older = 1'300'000'000;
    constexpr int64_t Newer = 1'400'000'000;

    class MoveFaultTest : public EnvironmentTest {
    protected:
        MoveFaultTest() { Program().MoveErrors = false; }
        ~MoveFaultTest() override
        {
            Faults().Disarm();
            SetFakeSleep({});
        }
        static FaultSwitch& Faults() { return ProgramFileSystem().Faults(); }
        std::string Msts(const std::string& relative) const
        {
            return Program().MstsFolder + "\\" + relative;
        }
        std::string Store(const std::string& relative) const
        {
            return Program().StoreFolder + "\\" + relative;
        }
        // The files of both folders but the data folder, by host path below the drive.
        std::map<std::string, FileState> Trees() const
        {
            std::map<std::string, FileState> files;
            for (const auto& [name, state] : SnapshotTree(env.Root() / "c"))
                if (name.rfind("Temp/", 0) != 0)
                    files[name] = state;
            return files;
        }
        ScriptedDuplicateQuestion question;
        MoveRun run { question };
    };

    TEST_F(MoveFaultTest, ALockedFileIsWaitedForThenTheUserIsAsked)
    {
        PutFile(Store("TRAINS\\CONSISTS\\a.con"), "a", Older);
        CreateFolders(Msts("TRAINS\\CONSISTS"));
        // The file stays locked for the first fifteen tries.
        int waits = 0;
        std::vector<std::string> shown;
        SetFakeSleep([&](int milliseconds) {
            EXPECT_EQ(milliseconds, 1000);
            ++waits;
            if (waits < 15)
                Faults().Arm(FsOp::Rename, 1, EACCES);
        });
        env.messages.answers = { IDYES };
        Faults().Arm(FsOp::Rename, 1, EACCES);

        EXPECT_TRUE(
            RenameWithRetry(Store("TRAINS\\CONSISTS\\a.con"), Msts("TRAINS\\CONSISTS\\a.con")));

        EXPECT_EQ(waits, 15);
        ASSERT_EQ(env.messages.shown.size(), 1u);
        EXPECT_EQ(env.messages.shown[0].text,
            Msg("MOVETHING_ERROR4") + Msg("MOVETHING_ERROR2") + Store("TRAINS\\CONSISTS\\a.con")
                + "'" + Msg("MOVETHING_ERROR3") + Msts("TRAINS\\CONSISTS\\a.con") + "'");
        EXPECT_EQ(env.messages.shown[0].buttons, MessageButtons::YesNo);
        EXPECT_EQ(env.window.statusBar.texts[1],
            "Waiting (5) for file access: " + Msts("TRAINS\\CONSISTS\\a.con"));
        EXPECT_EQ(ReadBytes(Msts("TRAINS\\CONSISTS\\a.con")), "a");
        EXPECT_FALSE(Program().MoveErrors);
    }

    TEST_F(MoveFaultTest, NoToTheWaitAndOtherRenameFailuresAreErrors)
    {
        PutFile(Store("TRAINS\\CONSISTS\\a.con"), "a", Older);
        CreateFolders(Msts("TRAINS\\CONSISTS"));
        int waits = 0;
        SetFakeSleep([&](int) {
            ++waits;
            Faults().Arm(FsOp::Rename, 1, EBUSY);
        });
        Faults().Arm(FsOp::Rename, 1, EBUSY);
        EXPECT_FALSE(
            MoveThing(run, Store("TRAINS\\CONSISTS\\a.con"), Msts("TRAINS\\CONSISTS\\a.con"), 1));
        EXPECT_EQ(waits, 10); // then the question, answered No
        EXPECT_TRUE(Program().MoveErrors);
        EXPECT_EQ(env.messages.shown.size(), 1u);
        EXPECT_EQ(ReadBytes(Store("TRAINS\\CONSISTS\\a.con")), "a");

        SetFakeSleep([](int) { ADD_FAILURE() << "no wait for this error"; });
        for (const int error : { EXDEV, EIO, ENOSPC }) {
            SCOPED_TRACE(error);
            env.window.informationPane.Clear();
            Faults().Arm(FsOp::Rename, 1, error);
            EXPECT_FALSE(MoveThing(
                run, Store("TRAINS\\CONSISTS\\a.con"), Msts("TRAINS\\CONSISTS\\a.con"), 1));
            EXPECT_THAT(env.window.informationPane.Text(),
                HasSubstr("Unable to rename file : [" + std::to_string(error) + "]"));
            EXPECT_EQ(ReadBytes(Store("TRAINS\\CONSISTS\\a.con")), "a");
        }
    }

    TEST_F(MoveFaultTest, AReadErrorMakesFilesDiffer)
    {
        PutFile(Store("a"), std::string(50000, 'x'), Older);
        PutFile(Store("b"), std::string(50000, 'x'), Older);
        ASSERT_EQ(FilesDiffer(Store("a"), Store("b")), 0);
        for (uint64_t n = 1; n <= 4; ++n) {
            SCOPED_TRACE(n);
            Faults().Arm(FsOp::Read, n, EIO);
            EXPECT_EQ(FilesDiffer(Store("a"), Store("b")), 1);
        }
    }

    // A copy that fails at any step leaves the source, and the old target, as they were; one
    // that succeeds has the source's bytes and date and the source is gone.
    TEST_F(MoveFaultTest, ACopyFailingAtEachStepLosesNothing)
    {
        for (const bool replacing : { false, true }) {
            SCOPED_TRACE(replacing ? "replacing" : "new");
            const auto setUp = [&] {
                Faults().Disarm();
                fs::remove_all(env.Root() / "c" / "MSTS" / "TRAINS");
                fs::remove_all(env.Root() / "c" / "STORE" / "TRAINS");
                InvalidateListingCache();
                PutFile(Store("TRAINS\\CONSISTS\\a.con"), "the new bytes", Newer);
                // Read-only, so that making it writable is a step of the sweep too.
                fs::permissions(env.Root() / "c" / "STORE" / "TRAINS" / "CONSISTS" / "a.con",
                    fs::perms::owner_read | fs::perms::group_read);
                if (replacing)
                    PutFile(Msts("TRAINS\\CONSISTS\\a.con"), "the old bytes", Older);
                else
                    CreateFolders(Msts("TRAINS\\CONSISTS"));
                run.choice.Choice = MOVE_REPLACE_ALL;
            };
            setUp();
            Faults().Arm(FsOp::Any, 0, 0);
            ASSERT_TRUE(MoveThing(run, Store("TRAINS"), Msts("TRAINS"), MOVE_MODE_COPY));
            const uint64_t total = Faults().Seen(FsOp::Any);
            const auto done = Trees();
            for (uint64_t n = 1; n <= total; ++n) {
                SCOPED_TRACE(n);
                setUp();
                const auto before = Trees();
                Faults().Arm(FsOp::Any, n, n % 2 ? ENOSPC : EIO);
                const bool moved = MoveThing(run, Store("TRAINS"), Msts("TRAINS"), MOVE_MODE_COPY);
                Faults().Disarm();
                InvalidateListingCache();
                const auto after = Trees();
                const bool sourceLeft = FileExists(Store("TRAINS\\CONSISTS\\a.con"));
                if (sourceLeft)
                    EXPECT_EQ(ReadBytes(Store("TRAINS\\CONSISTS\\a.con")), "the new bytes");
                if (FileExists(Msts("TRAINS\\CONSISTS\\a.con"))) {
                    const std::string bytes = ReadBytes(Msts("TRAINS\\CONSISTS\\a.con"));
                    const int64_t date = WriteTimeOf(Msts("TRAINS\\CONSISTS\\a.con"));
                    EXPECT_TRUE((bytes == "the new bytes" && date == Newer)
                        || (replacing && bytes == "the old bytes" && date == Older))
                        << bytes << " " << date;
                    if (!sourceLeft)
                        EXPECT_EQ(bytes, "the new bytes");
                } else {
                    EXPECT_TRUE(sourceLeft) << "the file is gone from both folders";
                }
                // Only the copy's files: nothing half-written left beside them.
                for (const auto& [name, state] : after)
                    EXPECT_TRUE(before.count(name) || done.count(name)) << "stray " << name;
                if (!moved)
                    EXPECT_TRUE(Program().MoveErrors || !env.messages.shown.empty()
                        || env.window.informationPane.LineCount() > 0);
                env.messages.shown.clear();
                env.window.informationPane.Clear();
                Program().MoveErrors = false;
            }
        }
    }

    TEST_F(MoveFaultTest, AFailedInstallLeavesTheSimulatorsFileWhole)
    {
        const std::string installed = Msts("GLOBAL\\TSECTION.DAT");
        PutFile("C:\\Variants\\v.dat", std::string(20000, 'v'), Newer);
        const auto setUp = [&] { PutFile(installed, std::string(30000, 'o'), Older); };
        setUp();
        Faults().Arm(FsOp::Any, 0, 0);
        ASSERT_TRUE(InstallTSectionFile("C:\\Variants\\v.dat"));
        const uint64_t total = Faults().Seen(FsOp::Any);
        for (uint64_t n = 1; n <= total; ++n) {
            SCOPED_TRACE(n);
            setUp();
            Faults().Arm(FsOp::Any, n, EIO);
            const bool ok = InstallTSectionFile("C:\\Variants\\v.dat");
            Faults().Disarm();
            const std::string bytes = ReadBytes(installed);
            if (ok) {
                EXPECT_EQ(bytes, std::string(20000, 'v'));
            } else {
                EXPECT_TRUE(bytes == std::string(30000, 'o') || bytes == std::string(20000, 'v'));
                EXPECT_FALSE(env.messages.shown.empty());
            }
            env.messages.shown.clear();
        }
        EXPECT_EQ(FilesBelow(env.Root() / "c" / "MSTS" / "GLOBAL"),
            std::vector<std::string> { "TSECTION.DAT" });
    }

} // namespace
} // namespace quenby::testing
