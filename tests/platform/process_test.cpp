/*
 * Tests how a command line is split, how programs are started and waited for, and how environment
 * names and libraries are looked up. The start tests share a fixture that maps drive C to a
 * temporary folder, so C:\Work names a real folder there, and a shell script plays the runner that
 * Windows programs are handed to. A start yields a process handle; the test waits on it first and
 * reads the script's log afterwards. The drive map, fake sleep and current folder belong to the
 * whole process, so the fixture puts them back after each test.
 */
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/process.h"

#include "scoped_env.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quenby {
namespace {

    using test::ScopedEnv;

    struct SplitCase {
        const char* text;
        std::vector<std::string> arguments;
    };

    TEST(SplitCommandLineTest, SplitsAsAWindowsProgramDoes)
    {
        // Backslashes are plain text unless they run up to a quote: a\\b keeps both, c\\" gives
        // one backslash and ends the quoted part, and \" gives a quote character. Inside quotes a
        // doubled quote stands for one, an empty pair still counts as an argument, and an unclosed
        // quote runs to the end of the text.
        const SplitCase cases[] = {
            { "", {} },
            { "   \t ", {} },
            { "-toolset", { "-toolset" } },
            { "shell32.dll,Control_RunDLL desk.cpl,@0,3",
                { "shell32.dll,Control_RunDLL", "desk.cpl,@0,3" } },
            { "\"C:\\My Files\\a.con\"", { "C:\\My Files\\a.con" } },
            { "\"-n -x\" \"C:\\a b\\c.con\"", { "-n -x", "C:\\a b\\c.con" } },
            { "C:\\Program Files\\x.s", { "C:\\Program", "Files\\x.s" } },
            { "a\\\\b \"c\\\\\" d", { "a\\\\b", "c\\", "d" } },
            { "say\\\"hi\\\"", { "say\"hi\"" } },
            { "\"\" x", { "", "x" } },
            { "\"a\"\"b\"", { "a\"b" } },
            { "ab\"c d\"e f", { "abc de", "f" } },
            { "\"open", { "open" } },
        };
        for (const SplitCase& c : cases)
            EXPECT_EQ(SplitCommandLine(c.text), c.arguments) << c.text;
    }

    class ShellOpenTest : public ::testing::Test {
    protected:
        void SetUp() override { SetDriveMap("C=" + m_root.Path()); }
        void TearDown() override
        {
            // A test may return early from a failed ASSERT while its fake sleep still refers to
            // its own local variables, so the fake has to go here as well.
            SetFakeSleep({});
            ::chdir(m_oldHost.c_str());
            ResetDriveMap();
        }

        // An executable script in the temporary folder.
        std::string Script(const std::string& name, const std::string& body)
        {
            // The first line and the mode bits together let the file be started directly, like a
            // real runner.
            m_root.Write(name, "#!/bin/sh\n" + body + "\n");
            ::chmod((m_root / name).c_str(), 0755);
            return m_root / name;
        }

        // Waits in slices of 100 ms, at most 600 of them, so about a minute, and stops at the
        // first answer other than TimedOut. A returned TimedOut means the minute ran out.
        static ProcessWait WaitLong(ProcessHandle& process)
        {
            int error = 0;
            ProcessWait wait = ProcessWait::TimedOut;
            for (int i = 0; i < 600 && wait == ProcessWait::TimedOut; ++i)
                wait = WaitForProcessEnd(process, 100, error);
            return wait;
        }

        test::TempFolder m_root;
        // Taken when the fixture is built, before a test can change the current folder.
        std::string m_oldHost = std::string(::getcwd(nullptr, 0) ?: "/");
    };

    TEST_F(ShellOpenTest, StartsAHostProgramAndSeesItEnd)
    {
        // The arguments must arrive as two, -c and exit 3; split at each space, the shell would
        // not end with 3.
        ShellOpenResult result = ShellOpen({ "/bin/sh", "-c \"exit 3\"", "" });
        ASSERT_TRUE(result.started) << result.error;
        EXPECT_TRUE(result.process.IsOpen());
        EXPECT_EQ(WaitLong(result.process), ProcessWait::Ended);
        ASSERT_TRUE(result.process.ExitStatus());
        EXPECT_EQ(WEXITSTATUS(*result.process.ExitStatus()), 3);
        // A child can be reaped just once, so a second wait has to answer from what the handle
        // already knows.
        int error = 0;
        EXPECT_EQ(WaitForProcessEnd(result.process, 100, error), ProcessWait::Ended);
    }

    TEST_F(ShellOpenTest, AWindowsProgramGoesToTheRunnerInTheCurrentFolderWithItsArguments)
    {
        // The first redirection empties the log and the second appends, so the log holds the last
        // run alone: its current folder, then one argument per line.
        const std::string runner = Script("runner.sh",
            "pwd > \"" + (m_root / "log") + "\"; printf '%s\\n' \"$@\" >> \"" + (m_root / "log")
                + "\"");
        m_root.Write("Tools/Prog.EXE", "MZ");
        m_root.MakeFolders("Work");
        ASSERT_TRUE(SetCurrentFolder("C:\\Work"));

        // The semicolon and $HOME must reach the runner as plain text, which shows that no shell
        // reads the arguments. The program's path arrives in its spelling on disk, Tools/Prog.EXE,
        // not as it was asked for.
        ShellOpenResult result
            = ShellOpen({ "c:\\TOOLS\\prog.exe", "\"a b\"  c;rm -rf x $HOME", runner });
        ASSERT_TRUE(result.started) << result.error;
        EXPECT_EQ(WaitLong(result.process), ProcessWait::Ended);
        EXPECT_EQ(m_root.Read("log"),
            m_root / "Work" + "\n" + m_root / "Tools/Prog.EXE" + "\na b\nc;rm\n-rf\nx\n$HOME\n");

        // A bare name is left for the runner to find among the Windows program's own folders;
        // a program given without a drive is taken from the current folder.
        ShellOpenResult bare = ShellOpen({ "RunDll32.exe", "shell32.dll,Control_RunDLL", runner });
        ASSERT_TRUE(bare.started);
        EXPECT_EQ(WaitLong(bare.process), ProcessWait::Ended);
        EXPECT_EQ(
            m_root.Read("log"), m_root / "Work" + "\nRunDll32.exe\nshell32.dll,Control_RunDLL\n");
        m_root.Write("Work/local.exe", "MZ");
        ShellOpenResult relative = ShellOpen({ "local.exe", "", runner });
        ASSERT_TRUE(relative.started);
        EXPECT_EQ(WaitLong(relative.process), ProcessWait::Ended);
        ShellOpenResult dotted = ShellOpen({ ".\\LOCAL.exe", "", runner });
        ASSERT_TRUE(dotted.started) << dotted.error;
        EXPECT_EQ(WaitLong(dotted.process), ProcessWait::Ended);
        EXPECT_EQ(m_root.Read("log"), m_root / "Work" + "\n" + m_root / "Work/local.exe" + "\n");
    }

    TEST_F(ShellOpenTest, ARefusedStartGivesTheShellsErrorNumber)
    {
        m_root.Write("Docs/manual.pdf", "%PDF");
        m_root.MakeFolders("Folder.exe");
        // Executable but in no format the system can run, which sets it apart from the plain
        // document above.
        m_root.Write("Bin/garbage", "not a program at all");
        ::chmod((m_root / "Bin/garbage").c_str(), 0755);
        m_root.Write("Tools/prog.exe", "MZ");
        const std::string runner = Script("runner.sh", "exit 0");
        struct Case {
            ShellOpenRequest request;
            int error;
        };
        // A name not found in an existing folder gives SE_ERR_FNF, while an unknown folder, drive
        // or server gives SE_ERR_PNF. Things that exist but have nothing to start them give
        // SE_ERR_NOASSOC: a document, a folder even when named .exe, or a Windows program whose
        // runner is empty, not found or not executable.
        const Case cases[] = {
            { { "", "", runner }, SE_ERR_FNF },
            { { "C:\\Docs\\missing.exe", "", runner }, SE_ERR_FNF },
            { { "C:\\Nowhere\\missing.exe", "", runner }, SE_ERR_PNF },
            { { "Q:\\prog.exe", "", runner }, SE_ERR_PNF },
            { { "\\\\server\\share\\prog.exe", "", runner }, SE_ERR_PNF },
            { { "no-such-program-anywhere", "", runner }, SE_ERR_FNF },
            { { m_root / "missing", "", runner }, SE_ERR_FNF },
            { { "C:\\Docs\\manual.pdf", "", runner }, SE_ERR_NOASSOC },
            { { "C:\\Docs", "", runner }, SE_ERR_NOASSOC },
            { { "C:\\Folder.exe", "", runner }, SE_ERR_NOASSOC },
            { { "C:\\Tools\\prog.exe", "", "" }, SE_ERR_NOASSOC },
            { { "C:\\Tools\\prog.exe", "", "no-such-runner-anywhere" }, SE_ERR_NOASSOC },
            { { "C:\\Tools\\prog.exe", "", m_root / "Docs/manual.pdf" }, SE_ERR_NOASSOC },
            { { "C:\\Bin\\garbage", "", runner }, SE_ERR_BADFORMAT },
        };
        for (const Case& c : cases) {
            ShellOpenResult result = ShellOpen(c.request);
            EXPECT_FALSE(result.started) << c.request.file;
            EXPECT_FALSE(result.process.IsOpen()) << c.request.file;
            EXPECT_EQ(result.error, c.error) << c.request.file;
        }
    }

    TEST_F(ShellOpenTest, TheWaitTimesOutWhileTheProgramRunsAndFailsOnAClosedHandle)
    {
        // The program loops until this file appears, so the test decides when it ends.
        const std::string stop = m_root / "stop";
        ShellOpenResult result = ShellOpen(
            { "/bin/sh", "-c \"while [ ! -e '" + stop + "' ]; do sleep 0.02; done\"", "" });
        ASSERT_TRUE(result.started);
        int error = 0;
        EXPECT_EQ(WaitForProcessEnd(result.process, 30, error), ProcessWait::TimedOut);

        // With a fake clock nothing sleeps: the program is looked at around the clock's pause.
        std::vector<int> pauses;
        SetFakeSleep([&](int ms) { pauses.push_back(ms); });
        EXPECT_EQ(WaitForProcessEnd(result.process, 100, error), ProcessWait::TimedOut);
        EXPECT_EQ(pauses, std::vector<int> { 100 });
        // The program ends during the pause, so Ended can be reported only if the wait looks once
        // more after pausing.
        SetFakeSleep([&](int) {
            m_root.Write("stop");
            ::usleep(300000); // the program needs a moment of real time to see the file
        });
        EXPECT_EQ(WaitForProcessEnd(result.process, 100, error), ProcessWait::Ended);
        SetFakeSleep({});

        result.process.Close();
        EXPECT_FALSE(result.process.IsOpen());
        EXPECT_EQ(WaitForProcessEnd(result.process, 10, error), ProcessWait::Failed);
        EXPECT_EQ(error, EBADF);
    }

    TEST_F(ShellOpenTest, AProgramLeftRunningIsReapedOnceItEnds)
    {
        const std::string stop = m_root / "stop";
        ShellOpenResult result = ShellOpen(
            { "/bin/sh", "-c \"while [ ! -e '" + stop + "' ]; do sleep 0.01; done\"", "" });
        ASSERT_TRUE(result.started);
        const pid_t pid = static_cast<pid_t>(result.process.Id());
        result.process.Close();
        m_root.Write("stop");
        // Wait for it to end without reaping it, then let a later start reap it.
        siginfo_t info {};
        // WNOWAIT waits for the end but leaves the child unreaped, so the next start is sure to
        // find it finished.
        ASSERT_EQ(::waitid(P_PID, pid, &info, WEXITED | WNOWAIT), 0);
        ShellOpenResult next = ShellOpen({ "/bin/true", "", "" });
        ASSERT_TRUE(next.started);
        // ECHILD means the child is no longer there to collect, so the second start must have
        // reaped it.
        EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
    }

    TEST(EnvironmentTest, NamesAreFoundWithoutRegardToCase)
    {
        ScopedEnv mixed("QuenbyMixedName", "mixed");
        ScopedEnv empty("QUENBY_EMPTY_VALUE", "");
        EXPECT_EQ(FindEnvironment("QuenbyMixedName"), "mixed");
        EXPECT_EQ(FindEnvironment("QUENBYMIXEDNAME"), "mixed");
        // A variable set to nothing is found with an empty text, unlike an unknown name, which
        // gives no value.
        EXPECT_EQ(FindEnvironment("QUENBY_EMPTY_VALUE"), "");
        EXPECT_FALSE(FindEnvironment("QUENBY_NO_SUCH_NAME"));
        EXPECT_FALSE(FindEnvironment(""));
        EXPECT_FALSE(FindEnvironment("A=B"));
    }

    TEST(LibraryTest, OnlyALibraryThatLoadsCounts)
    {
        EXPECT_TRUE(IsLibraryLoadable("libc.so.6"));
        EXPECT_FALSE(IsLibraryLoadable("mwgfx"));
        EXPECT_FALSE(IsLibraryLoadable(""));
    }

} // namespace
} // namespace quenby
