#pragma once
// Starting other programs through one launcher, waiting for them while the interface stays alive,
// the watch on an explore session, and the search for other programs' windows.

#include "platform/desktop_windows.h"
#include "platform/process.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quenby {

enum LAUNCH_MODE : int {
    LAUNCH_MODE_PLAIN = 0, // shown normally
    LAUNCH_MODE_EXPLORE = 1, // the simulator in an explore session: the wait runs the explore watch
};

// The state of one window search.
struct ProcessesInfo {
    std::string Title;
    std::string Class;
    // All bits set: every process's windows are candidates; otherwise this program's own id, whose
    // windows are passed over.
    uint32_t ProcessId = 0xFFFFFFFFu;
    bool FirstCall = true;
    WindowHandle Found = 0;
    // The title and class were named by the user (QB_TEMP_PARAM.DAT): only they identify the
    // window. Otherwise a program started through the runner is also known by its process and by
    // a class that names its file, as Wine names its windows' classes.
    bool Named = false;
};

// How a launch ended, so that a caller can tell a program that ended from one that is still
// running.
enum class LaunchOutcome {
    NotStarted, // refused; the error was shown and Quenby was not minimised
    Started, // running; not waited for
    Ended, // the program ended during the wait
    Settled, // the explore watch settled and the program goes on running (no wait was asked for)
    GaveUp, // the simulator's window never appeared: the watch was given up, the program runs on
    WaitFailed, // the program could not be watched; the error was shown, it may still run
};

// What the launcher needs of the shell's main window.
class LaunchHost {
public:
    virtual ~LaunchHost() = default;
    // All of Quenby's windows.
    virtual void MinimiseApplication() = 0;
    virtual void RestoreApplication() = 0;
    // Quenby's own top-level window on the desktop; 0 while there is none.
    virtual WindowHandle ApplicationWindow() = 0;
};

// What the wait of an explore session needs of the Easy page.
class ExploreWatcher {
public:
    virtual ~ExploreWatcher() = default;
    // Title and class of the simulator's window.
    virtual ProcessesInfo ReadMSTSTitleClass() = 0;
    // Called on every poll once the simulator's window is known; the mode to go on with (0: the
    // explore activity is settled).
    virtual int ExploreWaitCallback(int mode) = 0;
};

// The setting that names what starts a Windows program, and its value when unset.
inline const std::string WINDOWS_RUNNER_SETTING = "Windows Program Runner";
inline const std::string DEFAULT_WINDOWS_RUNNER = "wine";

class Launcher {
public:
    Launcher(DesktopWindows& desktop, LaunchHost& host, ExploreWatcher& explore)
        : m_desktop(desktop)
        , m_host(host)
        , m_explore(explore)
    {
    }

    // Starts the program (a Windows path with environment names between "%" signs, expanded),
    // with its parameters as one command-line text, in the current folder. A refused start shows
    // its error and gives NotStarted. Waits when noWait is false or the mode is not plain.
    LaunchOutcome LaunchProgram(const std::string& program, const std::string& parameters,
        const std::string& errorLabel, bool noWait, LAUNCH_MODE mode, bool minimiseSelf);
    // The same with an argument vector: each argument reaches the program as one, whatever
    // blanks or quotes it holds.
    LaunchOutcome LaunchProgram(const std::string& program,
        const std::vector<std::string>& arguments, const std::string& errorLabel, bool noWait,
        LAUNCH_MODE mode, bool minimiseSelf);
    // Polls every 100 ms, letting pending events run, with "Waiting Semaphore" at "1" and the
    // busy state set; both are reset and the handle is closed on every way out. The label, when
    // not empty, replaces the standard text of a failed wait.
    LaunchOutcome WaitForProgram(
        ProcessHandle& process, const std::string& errorLabel, bool noWait, LAUNCH_MODE mode);
    // The first top-level window whose title and class equal these, ignoring case. With two empty
    // texts: a window of another process with the title and class of Quenby's own window.
    WindowHandle FindProgramWindow(const std::string& windowClass, const std::string& windowTitle);
    // One step of the search; false ends it.
    bool MatchProgramWindow(WindowHandle window, ProcessesInfo& info);
    // The window of a program this launcher started: the title must match, and then the class,
    // or the window's process (processId, 0 for none), or a class that is the program's file
    // name (empty for none). With identity.Named only the title and class count.
    WindowHandle FindStartedProgramWindow(
        const ProcessesInfo& identity, uint32_t processId, const std::string& programFile);

private:
    // The plain wait for the end of a program whose watch was given up; GaveUp once it ended.
    LaunchOutcome WaitForEnd(ProcessHandle& process);
    // The file of the Windows program the last start ran through the runner; empty otherwise.
    std::string m_runnerProgramFile;
    DesktopWindows& m_desktop;
    LaunchHost& m_host;
    ExploreWatcher& m_explore;
};

// The message text of a refused start's error number.
std::string GetLaunchErrorText(int number);
// Replaces each environment name between two "%" signs by its value (looked up in capitals,
// ignoring case); a name no variable has stays as written, signs included.
std::string ExpandEnvironmentText(const std::string& text);

} // namespace quenby
