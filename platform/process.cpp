/*
 * Starts programs for shell-style open requests, waits for them with a time limit, and converts
 * between command lines and argument lists. ShellOpen turns a request into a host program and its
 * arguments, spawns it, and puts the pid and, where it can be had, a pidfd into the returned
 * handle. WaitForProcessEnd watches that handle and keeps the exit status in it once the child is
 * reaped. A handle closed earlier leaves its pid in a list shared through the program's file
 * system object, which the next ShellOpen goes through. Failures to start come back as shell error
 * numbers.
 */
#include "platform/process.h"

#include "platform/clock.h"
#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quenby {

// Each getter gives a reference to the handle's own member, so the local helpers here can store a
// pid, a descriptor or a status in place.
struct ProcessAccess {
    static int& Pid(ProcessHandle& p) { return p.m_pid; }
    static int& Pidfd(ProcessHandle& p) { return p.m_pidfd; }
    static std::optional<int>& Status(ProcessHandle& p) { return p.m_exitStatus; }
};

namespace {

    // Children whose handle was closed while they ran; reaped once they end, so that programs
    // started without a wait do not stay behind as zombies.
    std::vector<int>& DetachedChildren() { return ProgramFileSystem().System().detachedChildren; }

    void ReapDetachedChildren()
    {
        auto& children = DetachedChildren();
        children.erase(std::remove_if(children.begin(), children.end(),
                           [](pid_t pid) {
                               int status = 0;
                               const pid_t r = ::waitpid(pid, &status, WNOHANG);
                               // Zero means still running, so the pid stays listed. After a reap,
                               // or an error such as ECHILD, it must go: the system may give that
                               // number to another process.
                               return r != 0; // ended, or no longer ours to wait for
                           }),
            children.end());
    }

    // 1 ended, 0 still running, -1 the wait failed.
    int TryReap(ProcessHandle& process, int& errorCode)
    {
        // Never blocks, thanks to WNOHANG; the loop only repeats a call that a signal interrupted.
        for (;;) {
            int status = 0;
            const pid_t r = ::waitpid(ProcessAccess::Pid(process), &status, WNOHANG);
            if (r > 0) {
                // A child can be reaped only once, so the status is kept as waitpid gave it.
                // WaitForProcessEnd and Close both test for it before they would wait on the pid
                // again.
                ProcessAccess::Status(process) = status;
                int& pidfd = ProcessAccess::Pidfd(process);
                if (pidfd >= 0) {
                    ::close(pidfd);
                    pidfd = -1;
                }
                return 1;
            }
            if (r == 0)
                return 0;
            if (errno == EINTR)
                continue;
            errorCode = errno;
            return -1;
        }
    }

    // Gives a descriptor that poll reports as readable when the process ends, or -1 where the
    // headers or the kernel lack the call; waiting then falls back to timed looks. The pid cannot
    // have been reused here, since the child is not reaped yet.
    int OpenPidfd(pid_t pid)
    {
#ifdef SYS_pidfd_open
        const long fd = ::syscall(SYS_pidfd_open, pid, 0);
        return fd >= 0 ? static_cast<int>(fd) : -1;
#else
        return -1;
#endif
    }

    // Independent of the locale: bytes outside A to Z, those of UTF-8 sequences included, pass
    // unchanged.
    char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

    bool SameAscii(const std::string& a, const std::string& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (AsciiLower(a[i]) != AsciiLower(b[i]))
                return false;
        return true;
    }

    bool IsWindowsProgram(const std::string& file)
    {
        // The length test comes first because a shorter name would make size() - 4 wrap around and
        // substr throw.
        return file.size() >= 4 && SameAscii(file.substr(file.size() - 4), ".exe");
    }

    // Follows symbolic links, and takes an execute bit of owner, group or others as enough.
    // Whether this user may run the file shows only at the spawn, as EACCES.
    bool IsExecutableFile(const std::string& hostPath)
    {
        struct stat st { };
        return ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)
            && (st.st_mode & 0111) != 0;
    }

    // A bare name found in PATH; empty when no folder of PATH holds it as an executable file.
    std::string SearchPath(const std::string& name)
    {
        const std::string path = Environment("PATH");
        size_t pos = 0;
        // The bound is inclusive so that an empty last entry counts: for "/bin:" the first round
        // ends at 4, pos becomes 5, equal to the size, and one more round looks in ".". An empty
        // PATH likewise gives one look in ".".
        while (pos <= path.size()) {
            size_t end = path.find(':', pos);
            if (end == std::string::npos)
                end = path.size();
            const std::string folder = end > pos ? path.substr(pos, end - pos) : std::string(".");
            const std::string candidate = folder + "/" + name;
            if (IsExecutableFile(candidate))
                return candidate;
            pos = end + 1;
        }
        return {};
    }

    // The absolute Windows form of a path given to the shell.
    std::string AbsoluteWindowsPath(const std::string& file)
    {
        // With "C:\Games" as the current folder, "D:\a.exe" stays as it is, "\a.exe" takes the
        // first two characters and becomes "C:\a.exe", and "a.exe" becomes "C:\Games\a.exe".
        if (file.size() >= 2 && file[1] == ':')
            return file;
        const std::string current = CurrentFolder();
        if (!file.empty() && file[0] == '\\')
            return current.substr(0, std::min<size_t>(2, current.size())) + file;
        if (current.empty() || current.back() == '\\')
            return current + file;
        return current + "\\" + file;
    }

    // The host path of the program file, or the shell's error number.
    struct Located {
        std::string hostPath;
        int error = 0;
    };
    // Accepts host paths, known by a leading slash, as well as Windows paths. It tells only that
    // something exists there, perhaps a folder; callers check the kind themselves.
    Located LocateFile(const std::string& file)
    {
        if (file.empty())
            return { {}, SE_ERR_FNF };
        if (file[0] == '/') {
            struct stat st { };
            if (::stat(file.c_str(), &st) == 0)
                return { file, 0 };
            return { {}, errno == ENOTDIR ? SE_ERR_PNF : SE_ERR_FNF };
        }
        if (file.rfind("\\\\", 0) == 0) // a network path: no such thing here
            return { {}, SE_ERR_PNF };
        const std::string windowsPath = AbsoluteWindowsPath(file);
        const ResolvedPath resolved = ResolvePath(windowsPath);
        if (resolved.status == ResolveStatus::Ok && resolved.exists)
            return { resolved.native, 0 };
        // A name without a drive is searched for, and what a search misses is a missing file.
        const bool relative = !(file.size() >= 2 && file[1] == ':');
        if (relative)
            return { {}, SE_ERR_FNF };
        // Several entries differing only in case fit the name, so none is picked and the answer is
        // that of a missing file.
        if (resolved.status == ResolveStatus::Ambiguous)
            return { {}, SE_ERR_FNF };
        if (resolved.status != ResolveStatus::Ok)
            return { {}, SE_ERR_PNF };
        // The path resolved but nothing is there, so the parent decides between the two errors:
        // for "C:\a\b.exe" a present "C:\a" means the file is missing, otherwise the path is.
        const size_t slash = windowsPath.find_last_of('\\');
        const std::string folder
            = slash == std::string::npos ? std::string() : windowsPath.substr(0, slash);
        return { {}, FolderExists(folder) ? SE_ERR_FNF : SE_ERR_PNF };
    }

    // Errors without a shell counterpart are kept recoverable by adding the errno value to
    // SE_ERR_OTHER_BASE.
    int ShellErrorOf(int spawnError)
    {
        switch (spawnError) {
        case ENOENT:
            return SE_ERR_FNF;
        case ENOTDIR:
            return SE_ERR_PNF;
        case EACCES:
        case EPERM:
            return SE_ERR_ACCESSDENIED;
        case ENOMEM:
        case EAGAIN:
        case E2BIG:
            return SE_ERR_OOM;
        case ENOEXEC:
        case ELIBBAD:
            return SE_ERR_BADFORMAT;
        case ETXTBSY:
            return SE_ERR_SHARE;
        default:
            return SE_ERR_OTHER_BASE + spawnError;
        }
    }

    ShellOpenResult Refused(int error)
    {
        ShellOpenResult result;
        result.error = error;
        return result;
    }

} // namespace

ProcessHandle::~ProcessHandle() { Close(); }

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : m_pid(other.m_pid)
    , m_pidfd(other.m_pidfd)
    , m_exitStatus(other.m_exitStatus)
{
    // The source must give up pid and descriptor, or its destructor would close the descriptor and
    // list the child as detached while this handle still uses both.
    other.m_pid = -1;
    other.m_pidfd = -1;
    other.m_exitStatus.reset();
}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept
{
    if (this != &other) {
        // The child held so far is let go first; overwriting its pid would leave nobody to reap
        // it.
        Close();
        m_pid = other.m_pid;
        m_pidfd = other.m_pidfd;
        m_exitStatus = other.m_exitStatus;
        other.m_pid = -1;
        other.m_pidfd = -1;
        other.m_exitStatus.reset();
    }
    return *this;
}

void ProcessHandle::Close()
{
    // Closing does not stop the program. One already ended is reaped here, one still running goes
    // to the detached list, and one with a stored status is not waited for again, as its pid may
    // belong to another process by now.
    if (m_pid > 0 && !m_exitStatus) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == 0)
            DetachedChildren().push_back(m_pid);
    }
    if (m_pidfd >= 0)
        ::close(m_pidfd);
    m_pid = -1;
    m_pidfd = -1;
}

// Zero or negative milliseconds do not wait. errorCode is set only with Failed, and is 0
// otherwise; a handle that already has a status answers Ended at once.
ProcessWait WaitForProcessEnd(ProcessHandle& process, int milliseconds, int& errorCode)
{
    errorCode = 0;
    if (!process.IsOpen()) {
        errorCode = EBADF;
        return ProcessWait::Failed;
    }
    if (process.ExitStatus())
        return ProcessWait::Ended;
    const auto outcome = [](int reaped) {
        return reaped > 0 ? ProcessWait::Ended
                          : (reaped == 0 ? ProcessWait::TimedOut : ProcessWait::Failed);
    };
    int reaped = TryReap(process, errorCode);
    if (reaped != 0)
        return outcome(reaped);
    const int pidfd = ProcessAccess::Pidfd(process);
    if (SleepIsFake() || pidfd < 0) {
        // Without a descriptor to wait on, the clock paces the looks.
        int left = std::max(0, milliseconds);
        do {
            // Under the fake clock the whole time is slept in one step. Under the real one, 25 ms
            // without a descriptor become steps of 10, 10 and 5, with a look after each, so an end
            // is noticed within about 10 ms.
            const int step = SleepIsFake() ? left : std::min(left, 10);
            SleepMilliseconds(step);
            left -= step;
            reaped = TryReap(process, errorCode);
        } while (reaped == 0 && left > 0);
        return outcome(reaped);
    }
    struct pollfd watch {
        pidfd, POLLIN, 0
    };
    // A negative timeout would make poll wait forever, hence the lower bound of 0. An interrupted
    // poll is no failure, and the look below gives the answer.
    if (::poll(&watch, 1, std::max(0, milliseconds)) < 0 && errno != EINTR) {
        errorCode = errno;
        return ProcessWait::Failed;
    }
    // Poll only tells that the child ended; it is this call that reaps it and fills in the status.
    return outcome(TryReap(process, errorCode));
}

ShellOpenResult ShellOpen(const ShellOpenRequest& request)
{
    ReapDetachedChildren();
    const bool windowsProgram = IsWindowsProgram(request.file);
    // A name without slash, backslash or colon. For a host program it is searched for in PATH; a
    // Windows program's bare name goes to the runner as it stands, unchecked.
    const bool bare = request.file.find_first_of("\\/:") == std::string::npos;

    std::vector<std::string> argv;
    std::string windowsProgramFile;
    if (windowsProgram) {
        // The file is looked for first: a missing program is missing whatever would run it.
        std::string program = request.file;
        if (!bare) {
            const Located located = LocateFile(request.file);
            if (located.error)
                return Refused(located.error);
            struct stat st { };
            if (::stat(located.hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                return Refused(SE_ERR_NOASSOC);
            program = located.hostPath;
        }
        const std::string& runner = request.windowsRunner;
        std::string runnerPath;
        // A runner given with a slash is taken as a path and not searched for; one without is
        // looked up in PATH. An empty runner ends in the refusal below.
        if (runner.find('/') != std::string::npos)
            runnerPath = IsExecutableFile(runner) ? runner : std::string();
        else if (!runner.empty())
            runnerPath = SearchPath(runner);
        if (runnerPath.empty()) {
            ShellOpenResult refused = Refused(SE_ERR_NOASSOC);
            refused.missingRunner = runner;
            return refused;
        }
        argv = { runnerPath, program };
        // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so a bare name is
        // kept whole.
        windowsProgramFile = program.substr(program.find_last_of("\\/") + 1);
    } else {
        std::string program;
        if (bare) {
            program = SearchPath(request.file);
            if (program.empty())
                return Refused(SE_ERR_FNF);
        } else {
            const Located located = LocateFile(request.file);
            if (located.error)
                return Refused(located.error);
            if (!IsExecutableFile(located.hostPath))
                return Refused(SE_ERR_NOASSOC); // a document or a folder: nothing opens it
            program = located.hostPath;
        }
        argv = { program };
    }
    for (std::string& argument : SplitCommandLine(request.parameters))
        argv.push_back(std::move(argument));

    // The pointers are taken only once argv is complete: a later push_back could move the strings
    // and leave them dangling. posix_spawn needs the closing null.
    std::vector<char*> args;
    for (std::string& argument : argv)
        args.push_back(argument.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The program gets nothing of ours but the standard streams, and the signals as a freshly
    // started program has them.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // A signal ignored here would stay ignored in the new program, as exec resets only those with
    // handlers; these are set back to their default action.
    for (int sig : { SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2 })
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Without these flags posix_spawn disregards the mask and the default set stored above.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    // The path is already resolved, so the variant that searches PATH is not needed. The error is
    // the return value, not errno.
    const int spawnError
        = ::posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawnError != 0)
        return Refused(ShellErrorOf(spawnError));

    ShellOpenResult result;
    result.started = true;
    result.windowsProgramFile = windowsProgramFile;
    ProcessAccess::Pid(result.process) = pid;
    ProcessAccess::Pidfd(result.process) = OpenPidfd(pid);
    return result;
}

// Quotes arguments so that SplitCommandLine gives the same list back. One that is empty or holds a
// space, tab or quote is put in quotes; others go as they are, backslashes included.
std::string JoinCommandLine(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty())
            line += ' ';
        if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) {
            line += argument;
            continue;
        }
        line += '"';
        size_t slashes = 0;
        for (const char c : argument) {
            if (c == '\\') {
                ++slashes;
                continue;
            }
            // Backslashes before a quote are doubled, and the quote itself escaped.
            line.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
            slashes = 0;
            line += c;
        }
        // Undoubled, a trailing backslash would escape the closing quote: the argument "a b\" is
        // written with two backslashes before it.
        line.append(2 * slashes, '\\'); // before the closing quote
        line += '"';
    }
    return line;
}

std::vector<std::string> SplitCommandLine(const std::string& text)
{
    std::vector<std::string> arguments;
    size_t i = 0;
    const size_t n = text.size();
    for (;;) {
        // Blanks between arguments are skipped here, so a run of them makes no empty argument;
        // only a pair of quotes does.
        while (i < n && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        if (i >= n)
            break;
        std::string argument;
        bool quoted = false;
        while (i < n) {
            const char c = text[i];
            if (!quoted && (c == ' ' || c == '\t'))
                break;
            if (c == '\\') {
                size_t slashes = 0;
                while (i < n && text[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                // Backslashes are special only before a quote. Two of them give one backslash and
                // leave the quote to open or close a section; three give one backslash and a
                // literal quote. Elsewhere, as in C:\dir, each stands for itself.
                if (i < n && text[i] == '"') {
                    argument.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        argument += '"';
                        ++i;
                    }
                } else {
                    argument.append(slashes, '\\');
                }
                continue;
            }
            if (c == '"') {
                // Inside quotes a doubled quote is a literal one and the section stays open. A
                // section never closed runs to the end of the text.
                if (quoted && i + 1 < n && text[i + 1] == '"') {
                    argument += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            argument += c;
            ++i;
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

// An exact match wins; failing that, the first entry equal but for ASCII case is taken, so "Path"
// finds PATH. A variable set to nothing gives an empty string, an unset one nullopt.
std::optional<std::string> FindEnvironment(const std::string& name)
{
    if (name.empty() || name.find('=') != std::string::npos)
        return std::nullopt;
    if (const char* value = std::getenv(name.c_str()))
        return std::string(value);
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (equals && SameAscii(std::string(*entry, static_cast<size_t>(equals - *entry)), name))
            return std::string(equals + 1);
    }
    return std::nullopt;
}

uint32_t CurrentProcessId() { return static_cast<uint32_t>(::getpid()); }

// Tries the load itself, so the library's initialisers run, and a dependency that cannot be loaded
// gives false too. Lazy binding leaves unresolved functions unnoticed.
bool IsLibraryLoadable(const std::string& name)
{
    if (name.empty())
        return false; // an empty name would give the program itself
    void* library = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!library)
        return false;
    ::dlclose(library);
    return true;
}

} // namespace quenby
