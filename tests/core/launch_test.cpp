/*
 * Checks how Launcher starts programs and waits for them, using real shell scripts as the programs
 * and fakes for the desktop, the host window and the watcher. The fakes record the calls they get
 * and hand back what a test has put in their fields. The fixture swaps the sleep for a hook that
 * returns at once, so a test steers a wait from inside it, by adding a window or by creating the
 * file "stop" that ends the script. Afterwards the tests compare the outcome with the message
 * boxes, the setting "Waiting Semaphore", the busy flag and the host's events. The later tests
 * call the window searches directly on a fixed list of windows.
 */
#include "core/launch.h"

#include "core/messages.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/registry_store.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sys/stat.h>

namespace quenby {
namespace {

    using testing::EnvironmentTest;

    // A desktop held in memory. The lookups go through Find, so a handle that is not in the list
    // gives no process, an empty title and no classes instead of an error.
    class FakeDesktop : public DesktopWindows {
    public:
        struct Entry {
            WindowHandle handle;
            std::optional<uint32_t> pid;
            std::string title;
            std::vector<std::string> classes;
        };
        // The hook runs after the count is raised and before the handles are copied, so a window
        // added by the hook is part of the same listing. A hook that adds one on call 3 lets
        // search 3 find it.
        std::vector<WindowHandle> TopLevelWindows() override
        {
            ++listings;
            if (beforeListing)
                beforeListing();
            std::vector<WindowHandle> handles;
            for (const Entry& e : windows)
                handles.push_back(e.handle);
            return handles;
        }
        std::optional<uint32_t> WindowProcessId(WindowHandle window) override
        {
            const Entry* e = Find(window);
            // No value can mean two things here: the handle is unknown, or the entry was made
            // without a process id.
            return e ? e->pid : std::nullopt;
        }
        std::string WindowTitle(WindowHandle window) override
        {
            const Entry* e = Find(window);
            return e ? e->title : std::string();
        }
        std::vector<std::string> WindowClassNames(WindowHandle window) override
        {
            const Entry* e = Find(window);
            return e ? e->classes : std::vector<std::string>();
        }
        void RestoreWindow(WindowHandle window) override { restored.push_back(window); }
        void BringToFront(WindowHandle window) override { raised.push_back(window); }

        // Gives the first entry with the handle. The pointer goes into the vector and is void once
        // a window is added or erased, so callers use it at once and don't keep it.
        const Entry* Find(WindowHandle window) const
        {
            for (const Entry& e : windows)
                if (e.handle == window)
                    return &e;
            return nullptr;
        }

        // The order matters: handles are listed in this order, and tests with several fitting
        // windows expect a certain one of them.
        std::vector<Entry> windows;
        int listings = 0;
        std::function<void()> beforeListing;
        std::vector<WindowHandle> restored;
        std::vector<WindowHandle> raised;
    };

    // Both events go into one list, so a test can check their order as well as their number. An
    // ownWindow of 0 stands for having no window.
    class FakeHost : public LaunchHost {
    public:
        void MinimiseApplication() override { events.push_back("minimise"); }
        void RestoreApplication() override { events.push_back("restore"); }
        WindowHandle ApplicationWindow() override { return ownWindow; }
        std::vector<std::string> events;
        WindowHandle ownWindow = 0;
    };

    class FakeWatcher : public ExploreWatcher {
    public:
        ProcessesInfo ReadMSTSTitleClass() override
        {
            ++identityReads;
            ProcessesInfo info;
            info.Title = title;
            info.Class = windowClass;
            return info;
        }
        int ExploreWaitCallback(int mode) override
        {
            // Recorded before the answer is asked for, so the answer function already sees the
            // current call in modes.size(). A test that answers 1 while the size is below 4
            // therefore gives 1, 1, 1 and then 0.
            modes.push_back(mode);
            // Without an answer function the result is 0, the value the tests use for a watcher
            // that has settled.
            return answer ? answer(mode) : 0;
        }
        std::string title = "Train Simulator";
        std::string windowClass = "TrainSim";
        int identityReads = 0;
        std::vector<int> modes;
        std::function<int(int)> answer;
    };

    constexpr WindowHandle MSTS_WINDOW = 0x4400001;

    class LaunchTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            // Records the pause and returns without sleeping, so a wait of many polls takes little
            // real time. The started script still runs in real time, so the number of polls before
            // its end is noticed differs from run to run.
            SetFakeSleep([this](int ms) {
                pauses.push_back(ms);
                if (onPause)
                    onPause();
            });
            // Takes a snapshot while the wait is processing events, because both values are reset
            // by the time LaunchProgram returns. Each run overwrites the one before, so the last
            // one stays.
            env.window.onProcessEvents = [this] {
                semaphoreDuringWait = ReadSetting("Waiting Semaphore");
                busyDuringWait = Program().BusyMode;
            };
        }
        void TearDown() override
        {
            // The hook captures this fixture, so it has to be removed before the fixture is
            // destroyed.
            SetFakeSleep({});
            Touch("stop"); // lets a program left running end
        }

        std::string Host(const std::string& name) const { return (env.Root() / name).string(); }
        // The content doesn't matter, since the scripts and Exists look only at whether the file
        // is there.
        void Touch(const std::string& name) const { std::ofstream(Host(name)) << "x"; }
        bool Exists(const std::string& name) const
        {
            struct stat st { };
            return ::stat(Host(name).c_str(), &st) == 0;
        }
        // A program that runs until the file "stop" appears.
        std::string UntilStopped() const
        {
            // Bounded, so that a test that fails cannot leave it running.
            return "-c \"i=0; while [ ! -e '" + Host("stop")
                + "' ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done\"";
        }
        // Writes a shell script and makes it executable. The stream is a temporary that closes at
        // the end of its statement, so the text is complete before the path is returned and run.
        std::string Script(const std::string& name, const std::string& body) const
        {
            std::ofstream(Host(name)) << "#!/bin/sh\n" << body << "\n";
            ::chmod(Host(name).c_str(), 0755);
            return Host(name);
        }
        // The title is in capitals and the fitting class comes second, in small letters. The
        // window is therefore found only by a search that ignores case and looks at all the class
        // names. The process id is a fixed number, not that of the started script.
        void AddMstsWindow()
        {
            desktop.windows.push_back(
                { MSTS_WINDOW, 777, "TRAIN SIMULATOR", { "train", "trainsim" } });
        }

        FakeDesktop desktop;
        FakeHost host;
        FakeWatcher watcher;
        // Declared after the fakes because members are built in the order of their declaration,
        // and the launcher is given all three.
        Launcher launcher { desktop, host, watcher };
        std::vector<int> pauses;
        std::function<void()> onPause;
        std::string semaphoreDuringWait;
        bool busyDuringWait = false;
    };

    // The numbers 0 and 8 share one text; the other numbers in the map have a text of their own
    // key.
    TEST(LaunchErrorTextTest, EachShellNumberHasItsText)
    {
        const std::map<int, std::string> keys = { { 0, "SE_ERR_OOM_LEG" },
            { 2, "ERROR_FILE_NOT_FOUND_LEG" }, { 3, "ERROR_PATH_NOT_FOUND_LEG" },
            { 5, "SE_ERR_ACCESSDENIED_LEG" }, { 8, "SE_ERR_OOM_LEG" },
            { 11, "ERROR_BAD_FORMAT_LEG" }, { 26, "SE_ERR_SHARE_LEG" },
            { 27, "SE_ERR_ASSOCINCOMPLETE_LEG" }, { 28, "SE_ERR_DDETIMEOUT_LEG" },
            { 29, "SE_ERR_DDEFAIL_LEG" }, { 30, "SE_ERR_DDEBUSY_LEG" },
            { 31, "SE_ERR_NOASSOC_LEG" }, { 32, "SE_ERR_DLLNOTFOUND_LEG" } };
        for (const auto& [number, key] : keys) {
            // Checked first, since comparing the texts would prove little if the key had no
            // message at all.
            ASSERT_TRUE(HasMessage(key)) << key;
            EXPECT_EQ(GetLaunchErrorText(number), Msg(key)) << number;
        }
        // Two texts are also compared word for word, as a comparison through the key would not
        // notice a wrong text stored under it.
        EXPECT_EQ(
            GetLaunchErrorText(5), "The operating system denied access to the specified file. ");
        EXPECT_EQ(GetLaunchErrorText(31),
            "There is no application associated with the given file name extension. This error "
            "will also be returned if you attempt to print a file that is not printable.");
        // A number without a text of its own gets the general error with the number added at the
        // end, so 1 ends in " - 1" and 1013 in " - 1013".
        EXPECT_EQ(GetLaunchErrorText(1),
            "Error: Unexpected result at Module: 'Common'  Line No.: 3230\n - 1");
        EXPECT_EQ(GetLaunchErrorText(1013),
            "Error: Unexpected result at Module: 'Common'  Line No.: 3230\n - 1013");
    }

    TEST(ExpandEnvironmentTextTest, NamesBetweenSignsAreReplacedByTheirValues)
    {
        ::setenv("QUENBY_WINDIR", "C:\\WINDOWS", 1);
        ::setenv("QUENBY_EMPTY", "", 1);
        // Names of 260 and 259 characters, one on either side of a length limit. Neither is set,
        // so both have to come back unchanged, signs included.
        const std::string far = "%" + std::string(260, 'x') + "%";
        const std::string near = "%" + std::string(259, 'x') + "%";
        // Names are matched ignoring case, a variable set to nothing vanishes with its signs, and
        // an unset name stays as written. In "50% of %QUENBY_WINDIR%" the first two signs enclose
        // " of ", which is no variable, and the second sign is not used again to open a name, so
        // nothing is replaced. In the last case only 260 of the 300 characters after the name are
        // kept, which makes 270 with the 10 of "C:\WINDOWS".
        const std::pair<std::string, std::string> cases[] = {
            { "", "" },
            { "C:\\MSTS\\train.exe", "C:\\MSTS\\train.exe" },
            { "%QUENBY_WINDIR%\\notepad.exe", "C:\\WINDOWS\\notepad.exe" },
            { "%quenby_windir%\\a;%Quenby_WinDir%", "C:\\WINDOWS\\a;C:\\WINDOWS" },
            { "%QUENBY_EMPTY%x", "x" },
            { "%QUENBY_NOT_SET%\\a.exe", "%QUENBY_NOT_SET%\\a.exe" },
            { "100%% sure", "100%% sure" },
            { "50% of %QUENBY_WINDIR%", "50% of %QUENBY_WINDIR%" },
            { "only % one", "only % one" },
            { far + "tail", far + "tail" },
            { near + "tail", near + "tail" },
            { "%QUENBY_WINDIR%" + std::string(300, 'y'), "C:\\WINDOWS" + std::string(260, 'y') },
        };
        for (const auto& [text, expanded] : cases)
            EXPECT_EQ(ExpandEnvironmentText(text), expanded) << text;
        ::unsetenv("QUENBY_WINDIR");
        ::unsetenv("QUENBY_EMPTY");
    }

    TEST_F(LaunchTest, ARefusedStartShowsItsTextAndNothingElseHappens)
    {
        env.messages.answers.clear();
        // A file that exists but loses its execute permission below, so it counts as a document
        // that no program is associated with, despite its script header.
        const std::string document = Script("manual.pdf", "exit 0");
        ::chmod(document.c_str(), 0644);
        // A missing file and a missing folder have different texts. The unset variable stays in
        // the path as plain text and is reported as a missing file. The last path has 3 + 257 + 4
        // = 264 characters and is refused for its length before anything is said about its being
        // missing.
        const std::pair<std::string, std::string> cases[] = {
            { "C:\\MSTS\\missing.exe", "ERROR_FILE_NOT_FOUND_LEG" },
            { "C:\\NoFolder\\missing.exe", "ERROR_PATH_NOT_FOUND_LEG" },
            { "%QUENBY_NOT_SET%\\notepad.exe", "ERROR_FILE_NOT_FOUND_LEG" },
            { document, "SE_ERR_NOASSOC_LEG" },
            { "C:\\" + std::string(257, 'p') + ".exe", "LAUNCH_TOO_LONG_LEG" },
        };
        for (const auto& [program, key] : cases) {
            env.messages.shown.clear();
            EXPECT_EQ(launcher.LaunchProgram(program, "", "", false, LAUNCH_MODE_PLAIN, true),
                LaunchOutcome::NotStarted)
                << program;
            // An assertion, not an expectation, because the lines below read shown[0] and need the
            // entry to exist.
            ASSERT_EQ(env.messages.shown.size(), 1u) << program;
            // A file that is missing is named.
            const bool missing
                = key == "ERROR_FILE_NOT_FOUND_LEG" || key == "ERROR_PATH_NOT_FOUND_LEG";
            // The path is quoted as the caller gave it, so the case with the unset variable shows
            // the name with its percent signs.
            EXPECT_EQ(env.messages.shown[0].text, Msg(key) + (missing ? "\n'" + program + "'" : ""))
                << program;
            EXPECT_EQ(env.messages.shown[0].caption, Program().ProductNameText);
            EXPECT_EQ(env.messages.shown[0].icon, MessageIcon::Error);
        }
        // Arguments have a length limit as well: 264 characters are refused even though the
        // program itself exists.
        EXPECT_EQ(launcher.LaunchProgram(
                      "/bin/true", std::string(264, 'a'), "", false, LAUNCH_MODE_PLAIN, true),
            LaunchOutcome::NotStarted);
        EXPECT_EQ(env.messages.Texts().back(), Msg("LAUNCH_TOO_LONG_LEG"));
        // The launches asked for minimising, so an empty list shows that a start is refused before
        // the application is minimised.
        EXPECT_TRUE(host.events.empty());
        // A wait that has run leaves "0" here, so this also shows that no wait was begun.
        EXPECT_EQ(ReadSetting("Waiting Semaphore"), "");
        EXPECT_FALSE(Program().BusyMode);
    }

    // The fourth argument asks for no wait and the last one for minimising. The script is still
    // running when the call returns, and ends only when TearDown creates "stop".
    TEST_F(LaunchTest, APlainLaunchWithoutWaitReturnsAtOnceAfterMinimising)
    {
        EXPECT_EQ(
            launcher.LaunchProgram("/bin/sh", UntilStopped(), "", true, LAUNCH_MODE_PLAIN, true),
            LaunchOutcome::Started);
        EXPECT_EQ(host.events, std::vector<std::string> { "minimise" });
        // A wait would pause between its polls, so an empty list proves that there was none.
        EXPECT_TRUE(pauses.empty());
        EXPECT_EQ(ReadSetting("Waiting Semaphore"), "");
        EXPECT_FALSE(Program().BusyMode);

        EXPECT_EQ(
            launcher.LaunchProgram("/bin/sh", UntilStopped(), "", true, LAUNCH_MODE_PLAIN, false),
            LaunchOutcome::Started);
        // Still the one event of the first launch: the second passes false for minimising and adds
        // nothing.
        EXPECT_EQ(host.events.size(), 1u);
        EXPECT_TRUE(env.messages.shown.empty());
    }

    TEST_F(LaunchTest, AWaitRunsUntilTheProgramEndsWithTheInterfaceAlive)
    {
        int polls = 0;
        // Ends the script at the fifth pause, from inside the wait. The call below could not
        // return otherwise until the script's own bound was reached.
        onPause = [&] {
            if (++polls == 5)
                Touch("stop");
        };
        EXPECT_EQ(
            launcher.LaunchProgram("/bin/sh", UntilStopped(), "", false, LAUNCH_MODE_PLAIN, true),
            LaunchOutcome::Ended);
        // At least 5, not exactly 5, since the script needs some real time to notice the file
        // while the polls go on without delay.
        EXPECT_GE(polls, 5);
        for (int ms : pauses)
            EXPECT_EQ(ms, 100);
        // Pending events are processed during the polling, which is what keeps the interface
        // alive.
        EXPECT_GE(env.window.pendingEventRuns, 5);
        EXPECT_EQ(semaphoreDuringWait, "1");
        EXPECT_TRUE(busyDuringWait);
        EXPECT_EQ(ReadSetting("Waiting Semaphore"), "0");
        EXPECT_FALSE(Program().BusyMode);
        EXPECT_EQ(host.events, (std::vector<std::string> { "minimise", "restore" }));
        EXPECT_EQ(desktop.listings, 0); // a plain wait looks for no window
        EXPECT_TRUE(env.messages.shown.empty());
    }

    TEST_F(LaunchTest, AProgramThatEndsAtOnceLeavesNoWaitBehind)
    {
        EXPECT_EQ(launcher.LaunchProgram("/bin/true", "", "", false, LAUNCH_MODE_PLAIN, false),
            LaunchOutcome::Ended);
        EXPECT_EQ(ReadSetting("Waiting Semaphore"), "0");
        EXPECT_FALSE(Program().BusyMode);
        EXPECT_TRUE(env.window.busyControlsEnabled);
        // The end of a wait restores the application even when the launch did not minimise it.
        EXPECT_EQ(host.events, std::vector<std::string> { "restore" });
    }

    TEST_F(LaunchTest, AWindowsProgramIsStartedByTheRunnerTheUserSet)
    {
        // Writes each argument it receives on a line of its own, so the file shows how the
        // argument text was split.
        const std::string runner
            = Script("runner.sh", "printf '%s\\n' \"$@\" > '" + Host("args") + "'");
        WriteSetting(WINDOWS_RUNNER_SETTING, runner);
        CreateFolders("C:\\MSTS");
        // The file is named "Train.exe" but launched as "train.exe". The runner has to receive the
        // real spelling, as host file names can depend on case.
        std::ofstream(env.HostPath("C:\\MSTS") + "/Train.exe") << "MZ";
        ::setenv("QUENBY_MSTS", "C:\\MSTS", 1);
        EXPECT_EQ(launcher.LaunchProgram("%QUENBY_MSTS%\\train.exe", "-toolset \"a b\"", "", false,
                      LAUNCH_MODE_PLAIN, false),
            LaunchOutcome::Ended);
        ::unsetenv("QUENBY_MSTS");
        // Can be read straight away: the outcome Ended means that the runner has finished writing.
        std::ifstream in(Host("args"));
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The program comes first, as a host path with the variable expanded. The quotes keep "a
        // b" together as one argument and are themselves removed.
        EXPECT_EQ(text, env.HostPath("C:\\MSTS\\Train.exe") + "\n-toolset\na b\n");

        // A runner that cannot be found is named, with the setting that names it.
        for (const std::string& missing : { Host("no-such-runner"), std::string("no-such-wine") }) {
            env.messages.shown.clear();
            host.events.clear();
            // Tried once as a full path and once as a bare name; both have to give the same text
            // with the name as it was set.
            WriteSetting(WINDOWS_RUNNER_SETTING, missing);
            EXPECT_EQ(launcher.LaunchProgram(
                          "C:\\MSTS\\train.exe", "", "", true, LAUNCH_MODE_PLAIN, false),
                LaunchOutcome::NotStarted);
            EXPECT_EQ(env.messages.Texts(),
                std::vector<std::string> {
                    "The program cannot be started: the program that runs Windows programs was "
                    "not found: '"
                    + missing
                    + "'\n\nInstall it, or name the program that runs Windows programs in the "
                      "setting \"Windows Program Runner\" (SOFTWARE\\Holvane\\Quenby)." });
            EXPECT_TRUE(host.events.empty());
        }
    }

    TEST_F(LaunchTest, AnExploreWatchWithoutWaitEndsWhenTheWatcherSettles)
    {
        int searches = 0;
        // The window appears on the third search, so the first two find nothing and the watch has
        // to go on.
        desktop.beforeListing = [&] {
            if (++searches == 3)
                AddMstsWindow();
        };
        // The fourth call is the first to return 0, and that settles the watch.
        watcher.answer = [&](int mode) { return watcher.modes.size() < 4 ? 1 : 0; };
        EXPECT_EQ(
            launcher.LaunchProgram("/bin/sh", UntilStopped(), "", true, LAUNCH_MODE_EXPLORE, true),
            LaunchOutcome::Settled);
        EXPECT_EQ(desktop.listings, 3); // no search once the window is known
        // The identity is read again for each search, so the count equals that of the listings.
        EXPECT_EQ(watcher.identityReads, 3);
        EXPECT_EQ(watcher.modes, (std::vector<int> { 1, 1, 1, 1 }));
        EXPECT_EQ(desktop.restored, std::vector<WindowHandle> { MSTS_WINDOW });
        EXPECT_FALSE(Exists("stop")); // the simulator still runs
        // No "restore", because the simulator is still running when a watch without wait settles.
        EXPECT_EQ(host.events, std::vector<std::string> { "minimise" });
        EXPECT_EQ(ReadSetting("Waiting Semaphore"), "0");
        EXPECT_FALSE(Program().BusyMode);
        EXPECT_TRUE(env.messages.shown.empty());
    }

    TEST_F(LaunchTest, AnExploreWatchWithWaitGoesOnUntilTheSimulatorEnds)
    {
        AddMstsWindow();
        watcher.answer = [&](int mode) { return watcher.modes.size() < 2 ? 1 : 0; };
        int pausesAfterSettling = 0;
        onPause = [&] {
            // A restored window is the sign that the watcher has settled. The script is ended
            // three pauses later, to show that the wait goes on after that point.
            if (!desktop.restored.empty() && ++pausesAfterSettling == 3)
                Touch("stop");
        };
        EXPECT_EQ(
            launcher.LaunchProgram("/bin/sh", UntilStopped(), "", false, LAUNCH_MODE_EXPLORE, true),
            LaunchOutcome::Ended);
        // The second call returned 0, and the watcher isn't asked again although the pauses
        // continue.
        EXPECT_EQ(watcher.modes, (std::vector<int> { 1, 1 }));
        EXPECT_EQ(desktop.listings, 1);
        EXPECT_EQ(desktop.restored, std::vector<WindowHandle> { MSTS_WINDOW });
        EXPECT_EQ(host.events, (std::vector<std::string> { "minimise", "restore" }));
        EXPECT_EQ(ReadSetting("Waiting Semaphore"), "0");
    }

    TEST_F(LaunchTest, AnExploreWatchGivesUpWhenTheSimulatorWindowNeverAppears)
    {
        // Two near misses: this one has the right title with a wrong class, the next the right
        // class with a wrong title. Either alone must not be taken for the simulator.
        desktop.windows.push_back({ 5, 777, "Train Simulator", { "Notepad" } });
        desktop.windows.push_back({ 6, 777, "Other", { "TrainSim" } });
        for (const bool noWait : { false, true }) {
            ::unlink(Host("stop").c_str());
            // Both rounds share one fixture, so the counts and lists start afresh for each.
            desktop.listings = watcher.identityReads = 0;
            host.events.clear();
            env.messages.shown.clear();
            // The simulator runs on for a while after the box: the wait lasts until it ends.
            int pausesAfterBox = 0;
            bool busyAfterBox = false;
            onPause = [&] {
                // Counts only the pauses after the box is shown. At the 20th it notes the busy
                // flag and then ends the script, in that order, so the flag is read while the
                // program still runs.
                if (!env.messages.shown.empty() && ++pausesAfterBox == 20) {
                    busyAfterBox = Program().BusyMode;
                    Touch("stop");
                }
            };
            EXPECT_EQ(launcher.LaunchProgram(
                          "/bin/sh", UntilStopped(), "", noWait, LAUNCH_MODE_EXPLORE, true),
                LaunchOutcome::GaveUp);
            // The search stops after 151 tries without a match. The 20 or more pauses after the
            // box add no further listing.
            EXPECT_EQ(desktop.listings, 151);
            EXPECT_EQ(watcher.identityReads, 151);
            EXPECT_TRUE(watcher.modes.empty());
            EXPECT_EQ(env.messages.Texts(),
                std::vector<std::string> { "Error: Unexpected result at Module: 'Common'  Line "
                                           "No.: 3553\n\nQuenby cannot find the MSTS application "
                                           "window." });
            EXPECT_EQ(env.messages.shown[0].icon, MessageIcon::Error);
            EXPECT_GE(pausesAfterBox, 20);
            EXPECT_TRUE(busyAfterBox);
            // Restored in both rounds: even a launch without wait stays until the program ends
            // once the search has given up.
            EXPECT_EQ(host.events, (std::vector<std::string> { "minimise", "restore" }));
            EXPECT_EQ(ReadSetting("Waiting Semaphore"), "0");
            EXPECT_FALSE(Program().BusyMode);
        }
    }

    // An empty class and title ask FindProgramWindow for another instance of this application. An
    // identity that comes back empty must not turn the simulator search into that one.
    TEST_F(LaunchTest, AnEmptySimulatorIdentityNeverTakesAnotherQuenbyForTheSimulator)
    {
        host.ownWindow = 30;
        desktop.windows = { { 30, CurrentProcessId(), "Quenby", { "Quenby" } },
            { 31, CurrentProcessId() + 1, "Quenby", { "Quenby" } } };
        // Shows that the trap is real: with empty texts the search does find window 31, which has
        // our title and class but another process.
        ASSERT_EQ(launcher.FindProgramWindow("", ""), 31u);
        // The direct search above has already listed the windows once, and the check below needs a
        // count of 0.
        desktop.listings = 0;
        watcher.title.clear();
        watcher.windowClass.clear();
        int polls = 0;
        onPause = [&] {
            // More than the 151 tries after which a watch gives up, so the script is still running
            // when that point is reached.
            if (++polls == 160)
                Touch("stop");
        };
        EXPECT_EQ(
            launcher.LaunchProgram("/bin/sh", UntilStopped(), "", true, LAUNCH_MODE_EXPLORE, false),
            LaunchOutcome::GaveUp);
        // An empty identity leads to no search at all, so window 31 cannot be found by mistake.
        EXPECT_EQ(desktop.listings, 0);
        EXPECT_TRUE(watcher.modes.empty());
        EXPECT_TRUE(desktop.restored.empty());
    }

    TEST_F(LaunchTest, AFailedWaitIsReportedAndTellsTheCallerItCouldNotWatch)
    {
        for (const std::string label : { "", "Editor wait" }) {
            env.messages.shown.clear();
            host.events.clear();
            // A default handle that belongs to no started program, which makes the wait itself
            // fail.
            ProcessHandle closed;
            EXPECT_EQ(launcher.WaitForProgram(closed, label, false, LAUNCH_MODE_EXPLORE),
                LaunchOutcome::WaitFailed);
            // A given label replaces the general error text completely; the result numbers are
            // added after either of them. The second round thus expects "Editor wait - -1 [9]".
            const std::string start = label.empty()
                ? "Error: Unexpected result at Module: 'Common'  Line No.: 3532\n"
                : label;
            EXPECT_EQ(env.messages.Texts(), std::vector<std::string> { start + " - -1 [9]" });
            // Even a failed wait cleans up: the application is restored, the semaphore is back at
            // "0" and the busy flag is off.
            EXPECT_EQ(host.events, std::vector<std::string> { "restore" });
            EXPECT_EQ(ReadSetting("Waiting Semaphore"), "0");
            EXPECT_FALSE(Program().BusyMode);
            EXPECT_TRUE(watcher.modes.empty());
        }
    }

    TEST_F(LaunchTest, ASemaphoreThatCannotBeWrittenEndsTheProgram)
    {
        RegistryStore::Instance().SetFailWrites(true);
        // The end of the program arrives here as an exception, so the test can check the exit code
        // and go on running. Reaching ADD_FAILURE means the launch carried on without its
        // semaphore.
        try {
            launcher.LaunchProgram("/bin/true", "", "", false, LAUNCH_MODE_PLAIN, false);
            ADD_FAILURE() << "the program went on";
        } catch (const testing::ProgramStopped& stop) {
            EXPECT_EQ(stop.exitCode, 1);
        }
        // The store is one shared instance, so the failure has to be switched off again or later
        // writes would fail too.
        RegistryStore::Instance().SetFailWrites(false);
        EXPECT_EQ(env.messages.shown.size(), 1u);
    }

    TEST_F(LaunchTest, TheWindowSearchComparesTitleAndClassIgnoringCase)
    {
        // Window 1 fits but has no known process and is passed over. Window 2 has a longer title,
        // and the start of a title is not enough. Windows 3 and 4 both fit, and 3 comes first.
        desktop.windows = {
            { 1, std::nullopt, "Train Simulator", { "TrainSim" } }, // whose process is unknown
            { 2, 10, "Train Simulator 2", { "TrainSim" } },
            { 3, 11, "train simulator", { "x", "TRAINSIM" } },
            { 4, 12, "Train Simulator", { "TrainSim" } },
        };
        // The class is the first argument and the title the second.
        EXPECT_EQ(launcher.FindProgramWindow("TrainSim", "Train Simulator"), 3u);
        // Any one of a window's class names will do, here the first of window 3.
        EXPECT_EQ(launcher.FindProgramWindow("x", "TRAIN SIMULATOR"), 3u);
        EXPECT_EQ(launcher.FindProgramWindow("ThunderRT6Main", "Route_Riter"), 0u);
        const std::string longTitle(300, 't');
        desktop.windows.push_back({ 5, 13, longTitle, { "Long" } });
        // Only the first 259 characters of a window's title are compared. The search text is not
        // shortened, so the same title at its full 300 characters finds nothing.
        EXPECT_EQ(launcher.FindProgramWindow("Long", longTitle.substr(0, 259)), 5u);
        EXPECT_EQ(launcher.FindProgramWindow("Long", longTitle), 0u);
    }

    TEST_F(LaunchTest, AProgramStartedThroughTheRunnerIsKnownByItsTitleAndProcessOrFile)
    {
        // As Wine shows the simulator: the class names the program's file, not "TrainSim".
        desktop.windows = {
            { 1, 40, "Train Simulator", { "notepad.exe", "notepad.exe" } },
            { 2, 41, "Other", { "train.exe", "train.exe" } },
            { 3, 42, "Train Simulator", { "train.exe", "train.exe" } },
            { 4, 43, "TRAIN SIMULATOR", { "explorer.exe" } },
        };
        ProcessesInfo identity;
        identity.Title = "Train Simulator";
        identity.Class = "TrainSim";
        // Window 1 has the title but another file, window 2 the file but another title. Window 3
        // is the first with both.
        EXPECT_EQ(launcher.FindStartedProgramWindow(identity, 0, "TRAIN.EXE"), 3u);
        // Window 4 belongs to process 43 and fits as well, but window 3 fits by its file and
        // stands earlier in the list.
        EXPECT_EQ(launcher.FindStartedProgramWindow(identity, 43, "TRAIN.EXE"), 3u);
        // Without a file name the process decides, together with the title.
        EXPECT_EQ(launcher.FindStartedProgramWindow(identity, 43, ""), 4u);
        EXPECT_EQ(launcher.FindStartedProgramWindow(identity, 41, ""), 0u); // its title differs
        // With neither process nor file, only the class "TrainSim" could confirm the title, and no
        // window has it yet. The window added next does, as its second class and in capitals.
        EXPECT_EQ(launcher.FindStartedProgramWindow(identity, 0, ""), 0u);
        desktop.windows.push_back({ 5, 44, "train simulator", { "x", "TRAINSIM" } });
        EXPECT_EQ(launcher.FindStartedProgramWindow(identity, 0, ""), 5u);
        // Named by the user, only the title and class count.
        identity.Named = true;
        identity.Class = "train.exe";
        // Window 1 would fit by its file and window 4 by its process, but both are ignored and the
        // class "train.exe" picks window 3.
        EXPECT_EQ(launcher.FindStartedProgramWindow(identity, 43, "notepad.exe"), 3u);
        identity.Class = "Nothing";
        // Process 43 and the file "train.exe" would each lead to a window, yet a named class that
        // fits nothing gives no result.
        EXPECT_EQ(launcher.FindStartedProgramWindow(identity, 43, "train.exe"), 0u);
    }

    TEST_F(LaunchTest, TheSearchForAnotherInstancePassesOverOurOwnWindows)
    {
        const uint32_t self = CurrentProcessId();
        // Window 20 is ours, 21 shares the class but has a different title, 22 differs from ours
        // only in the case of its title, and 23 has neither title nor class.
        desktop.windows = {
            { 20, self, "Quenby", { "quenby", "Quenby" } },
            { 21, self + 1, "Quenby - other", { "quenby", "Quenby" } },
            { 22, self + 2, "QUENBY", { "Quenby" } },
            { 23, self + 3, "", {} },
        };
        // Without a window of our own there is nothing to compare with.
        EXPECT_EQ(launcher.FindProgramWindow("", ""), 0u);
        host.ownWindow = 20;
        EXPECT_EQ(launcher.FindProgramWindow("", ""), 22u);
        // Removes window 22, the only match. Neither the longer title of 21 nor the empty one of
        // 23 may take its place.
        desktop.windows.erase(desktop.windows.begin() + 2);
        EXPECT_EQ(launcher.FindProgramWindow("", ""), 0u);
    }

} // namespace
} // namespace quenby
