#pragma once
// Starting other programs and waiting for them: the stand-in for the Windows shell's "open" of a
// program. Programs are started directly, never through a command interpreter, so no character
// of a path or a parameter can change what is run.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quenby {

// A started program. Closing the handle neither ends the program nor waits for it; a program
// still running then is reaped by a later start once it has ended.
class ProcessHandle {
public:
    ProcessHandle() = default;
    ~ProcessHandle();
    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    bool IsOpen() const { return m_pid > 0; }
    uint32_t Id() const { return m_pid > 0 ? static_cast<uint32_t>(m_pid) : 0; }
    // The exit status once the program has ended and been waited for; none before.
    std::optional<int> ExitStatus() const { return m_exitStatus; }
    void Close();

private:
    friend struct ProcessAccess;
    int m_pid = -1;
    int m_pidfd = -1;
    std::optional<int> m_exitStatus;
};

enum class ProcessWait { Ended, TimedOut, Failed };
// Waits at most the given time for the program to end. Failed, with the system's error number in
// errorCode, when the wait itself fails (a closed handle among them). While the clock's sleep is
// fake the program is looked at before and after the clock's pause instead.
ProcessWait WaitForProcessEnd(ProcessHandle& process, int milliseconds, int& errorCode);

// The error numbers of a refused start, as the Windows shell gives them.
inline constexpr int SE_ERR_FNF = 2;
inline constexpr int SE_ERR_PNF = 3;
inline constexpr int SE_ERR_ACCESSDENIED = 5;
inline constexpr int SE_ERR_OOM = 8;
inline constexpr int SE_ERR_BADFORMAT = 11;
inline constexpr int SE_ERR_SHARE = 26;
inline constexpr int SE_ERR_NOASSOC = 31;
// A refusal the shell has no number for: this plus the system's error number.
inline constexpr int SE_ERR_OTHER_BASE = 1000;

struct ShellOpenRequest {
    // Windows form (a path without a drive is taken from the current folder); a host path when
    // it begins with "/"; a bare name is looked for in the system's search order (PATH, or for
    // a Windows program the runner's own).
    std::string file;
    // One command-line text, split into arguments as a Windows program splits its command line.
    std::string parameters;
    // What starts a Windows program (a file ending in ".exe"): a host path, or a bare name looked
    // for in PATH. It is given the program's host path and then the arguments.
    std::string windowsRunner;
};
struct ShellOpenResult {
    bool started = false;
    int error = 0; // the shell's error number when not started
    // A Windows program refused because its runner could not be found: the runner as named.
    std::string missingRunner;
    // A Windows program started through the runner: its file name without the folder.
    std::string windowsProgramFile;
    ProcessHandle process;
};
// Starts the program in the current folder with the program's environment. A file that is
// neither a Windows program nor executable on the host is SE_ERR_NOASSOC, as is a Windows
// program when the runner cannot be found.
ShellOpenResult ShellOpen(const ShellOpenRequest& request);

// The arguments of a command line by the rules of Windows programs: blanks and tabs separate,
// double quotes group (a quoted "" is an empty argument, "" inside quotes one quote character),
// 2n backslashes before a quote give n and the quote groups, 2n+1 give n and a literal quote,
// other backslashes are literal.
std::vector<std::string> SplitCommandLine(const std::string& text);
// The command line that SplitCommandLine gives back as exactly these arguments: each one with a
// blank, a tab or a quote in it, or empty, is quoted, its quotes and the backslashes before them
// escaped.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

// An environment variable looked up without regard to case (an exact match first); none when
// no variable has the name. A variable set to the empty text exists.
std::optional<std::string> FindEnvironment(const std::string& name);

uint32_t CurrentProcessId();

// Whether the library can be loaded now (the system's search order applies to a bare name); it
// is unloaded at once.
bool IsLibraryLoadable(const std::string& name);

} // namespace quenby
