/*
 * Starts an outside program through the shell and, if asked, watches it until it ends or settles.
 * LaunchProgram expands and checks the command, opens it and hands the process to WaitForProgram,
 * which polls it and pumps messages in between. In modes other than the plain one the poll also
 * looks for the program's window, then lets m_explore's callback decide when watching is over.
 * m_runnerProgramFile carries the program file reported by the shell from the start of the process
 * to that window search, so it must be set before the wait begins.
 */
#include "core/launch.h"

#include "core/messages.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/status.h"
#include "core/text.h"
#include "core/user_interface.h"

#include <optional>
#include <string_view>

namespace quenby {

namespace {

    constexpr int POLL_MILLISECONDS = 100;
    constexpr int WINDOW_SEARCH_POLLS = 150; // about 15 seconds
    // The limits count characters, not UTF-8 bytes, and are inclusive: a path of exactly 259
    // characters still starts, one of 260 is refused.
    constexpr size_t PROGRAM_PATH_LIMIT = 259;
    constexpr size_t PARAMETERS_LIMIT = 263;
    constexpr size_t WINDOW_TEXT_LIMIT = 259;
    constexpr size_t EXPANSION_SPAN = 260;
    constexpr const char* WAITING_SEMAPHORE = "Waiting Semaphore";

    // Byte offset of the character count characters after from (UTF-8), clamped to the end.
    size_t AdvanceCharacters(std::string_view text, size_t from, size_t count)
    {
        // Continuation bytes (10xxxxxx) are skipped along with their lead byte, so the offset
        // never falls inside a character. In "aéb" (4 bytes) two characters from 0 lead to offset
        // 3. The final min matters only when from already lies beyond the end.
        size_t i = from;
        while (i < text.size() && count > 0) {
            ++i;
            while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
                ++i;
            --count;
        }
        return std::min(i, text.size());
    }

    size_t CharacterCount(std::string_view text)
    {
        size_t count = 0;
        for (const char c : text)
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
                ++count;
        return count;
    }

    std::string ClipCharacters(std::string_view text, size_t count)
    {
        return std::string(text.substr(0, AdvanceCharacters(text, 0, count)));
    }

    // Callers pass fixed numbers, so the location reported does not move when lines here shift.
    // Both wait loops pass 3532 for a failed wait.
    std::string InternalErrorStart(int line)
    {
        return Msg("UNEXPECTED_LEG") + " " + FormatSourceLocation("Common", line);
    }

    std::string WindowsRunner()
    {
        // A setting of blanks only counts as unset and gives the default runner.
        const std::string runner = Trim(ReadSetting(WINDOWS_RUNNER_SETTING));
        return runner.empty() ? DEFAULT_WINDOWS_RUNNER : runner;
    }

} // namespace

// Started comes back only with noWait in plain mode. Without noWait the call lasts until the
// process ends or the wait fails; with noWait in another mode it may also return once the callback
// reports 0.
LaunchOutcome Launcher::LaunchProgram(const std::string& program, const std::string& parameters,
    const std::string& errorLabel, bool noWait, LAUNCH_MODE mode, bool minimiseSelf)
{
    const std::string expanded = ExpandEnvironmentText(program);
    if (CharacterCount(expanded) > PROGRAM_PATH_LIMIT
        || CharacterCount(parameters) > PARAMETERS_LIMIT) {
        // Cutting either would start something other than what was asked for.
        ShowError(Msg("LAUNCH_TOO_LONG_LEG"));
        return LaunchOutcome::NotStarted;
    }
    ShellOpenRequest request;
    // One pass does not look into the values it inserts. If A holds "%B%", the first pass turns
    // "%A%\x" into "%B%\x" and only this second one resolves B.
    request.file = ExpandEnvironmentText(expanded); // the shell expands names once more
    request.parameters = parameters;
    request.windowsRunner = WindowsRunner();
    ShellOpenResult started = ShellOpen(request);
    if (!started.started) {
        // A missing runner is tested first, because the user then has to correct the setting named
        // in the message, not the program's path.
        if (!started.missingRunner.empty())
            ShowError(Msg("LAUNCH_RUNNER_MISSING_LEG1") + " '" + started.missingRunner + "'\n\n"
                + Msg("LAUNCH_RUNNER_MISSING_LEG2") + " \"" + WINDOWS_RUNNER_SETTING + "\" ("
                + SETTINGS_KEY + ").");
        else if (started.error == SE_ERR_FNF || started.error == SE_ERR_PNF)
            ShowError(GetLaunchErrorText(started.error) + "\n'" + request.file + "'");
        else
            ShowError(GetLaunchErrorText(started.error));
        return LaunchOutcome::NotStarted;
    }
    m_runnerProgramFile = started.windowsProgramFile;
    // Minimised only after a successful start, so a refused launch leaves the application's window
    // as it was.
    if (minimiseSelf)
        m_host.MinimiseApplication();
    if (!noWait || mode != LAUNCH_MODE_PLAIN)
        return WaitForProgram(started.process, errorLabel, noWait, mode);
    return LaunchOutcome::Started;
}

// The parameter limit applies to the joined line, not to the single arguments.
LaunchOutcome Launcher::LaunchProgram(const std::string& program,
    const std::vector<std::string>& arguments, const std::string& errorLabel, bool noWait,
    LAUNCH_MODE mode, bool minimiseSelf)
{
    return LaunchProgram(
        program, JoinCommandLine(arguments), errorLabel, noWait, mode, minimiseSelf);
}

LaunchOutcome Launcher::WaitForProgram(
    ProcessHandle& process, const std::string& errorLabel, bool noWait, LAUNCH_MODE mode)
{
    // Busy while it waits, but for the boxes it shows on the way out.
    std::optional<BusyScope> busy(std::in_place);
    // Every way out of the loop is a break, so the code after it always sets this back to "0". A
    // return inside the loop would leave it at "1".
    WriteSetting(WAITING_SEMAPHORE, "1");
    int polls = 0;
    WindowHandle window = 0;
    int watchMode = mode;
    LaunchOutcome outcome = LaunchOutcome::Ended;
    for (;;) {
        ProcessMessagesIfBusy();
        int errorCode = 0;
        const ProcessWait wait = WaitForProcessEnd(process, POLL_MILLISECONDS, errorCode);
        if (wait == ProcessWait::Ended) {
            m_host.RestoreApplication();
            outcome = LaunchOutcome::Ended;
            break;
        }
        if (wait == ProcessWait::Failed) {
            busy.reset();
            m_host.RestoreApplication();
            const std::string start = errorLabel.empty() ? InternalErrorStart(3532) : errorLabel;
            // With the label "Editor" and error code 5 the box reads "Editor - -1 [5]".
            ShowError(start + " - " + IntToStr(-1) + " [" + IntToStr(errorCode) + "]");
            outcome = LaunchOutcome::WaitFailed;
            break;
        }
        // Plain mode needs no window: it neither counts polls nor gives up, and waits as long as
        // the process runs.
        if (watchMode == LAUNCH_MODE_PLAIN)
            continue;
        ++polls;
        if (window == 0) {
            // Asked again on each poll until a window turns up; once found, the window is kept for
            // the rest of the wait.
            const ProcessesInfo identity = m_explore.ReadMSTSTitleClass();
            // Two empty texts would look for another instance of Quenby, not the simulator.
            if (!identity.Class.empty() || !identity.Title.empty())
                window = FindStartedProgramWindow(identity, process.Id(), m_runnerProgramFile);
            // The 151st poll without a window gives up. Each poll waits up to 100 ms, which makes
            // about 15 seconds.
            if (window == 0 && polls > WINDOW_SEARCH_POLLS) {
                busy.reset();
                ShowError(InternalErrorStart(3553) + "\n" + Msg("WAIT_ACTION_ERR_LEG1"));
                // The session's files are still in use while the simulator runs: the caller's
                // tidy-up must wait for its end.
                busy.emplace();
                outcome = WaitForEnd(process);
                break;
            }
        }
        if (window == 0)
            continue;
        // The callback's answer is the mode for the next poll; 0 ends the watch. With noWait the
        // call then returns while the program still runs, otherwise the loop goes on to the end of
        // the process.
        watchMode = m_explore.ExploreWaitCallback(watchMode);
        if (watchMode == 0) {
            m_desktop.RestoreWindow(window);
            if (noWait) {
                outcome = LaunchOutcome::Settled;
                break;
            }
        }
    }
    busy.reset();
    process.Close();
    WriteSetting(WAITING_SEMAPHORE, "0");
    return outcome;
}

// Used after the window search has failed, so a normal end is reported as GaveUp, not Ended.
LaunchOutcome Launcher::WaitForEnd(ProcessHandle& process)
{
    for (;;) {
        ProcessMessagesIfBusy();
        int errorCode = 0;
        const ProcessWait wait = WaitForProcessEnd(process, POLL_MILLISECONDS, errorCode);
        if (wait == ProcessWait::TimedOut)
            continue;
        m_host.RestoreApplication();
        if (wait == ProcessWait::Failed) {
            ShowError(
                InternalErrorStart(3532) + " - " + IntToStr(-1) + " [" + IntToStr(errorCode) + "]");
            return LaunchOutcome::WaitFailed;
        }
        return LaunchOutcome::GaveUp;
    }
}

WindowHandle Launcher::FindStartedProgramWindow(
    const ProcessesInfo& identity, uint32_t processId, const std::string& programFile)
{
    // A named identity is searched by class and title alone; the process id and program file play
    // no part.
    if (identity.Named)
        return FindProgramWindow(identity.Class, identity.Title);
    // The title must match in every case. After that one of three signs is enough: the window
    // belongs to the started process, or one of its class names equals the wanted class or the
    // program file.
    for (const WindowHandle window : m_desktop.TopLevelWindows()) {
        if (window == 0
            || !SameText(
                ClipCharacters(m_desktop.WindowTitle(window), WINDOW_TEXT_LIMIT), identity.Title))
            continue;
        const std::optional<uint32_t> owner = m_desktop.WindowProcessId(window);
        if (owner && processId != 0 && *owner == processId)
            return window;
        for (const std::string& name : m_desktop.WindowClassNames(window)) {
            const std::string clipped = ClipCharacters(name, WINDOW_TEXT_LIMIT);
            if (SameText(clipped, identity.Class)
                || (!programFile.empty() && SameText(clipped, programFile)))
                return window;
        }
    }
    return 0;
}

WindowHandle Launcher::FindProgramWindow(
    const std::string& windowClass, const std::string& windowTitle)
{
    ProcessesInfo info;
    info.Title = windowTitle;
    info.Class = windowClass;
    info.FirstCall = true;
    info.Found = 0;
    // 0xFFFFFFFF means that no process is excluded. With class and title both empty, our own id
    // goes in instead, and the search is for another instance of this program.
    info.ProcessId = windowClass.empty() && windowTitle.empty() ? CurrentProcessId() : 0xFFFFFFFFu;
    for (const WindowHandle window : m_desktop.TopLevelWindows())
        if (!MatchProgramWindow(window, info))
            break;
    return info.Found;
}

// Returns true to go on to the next window and false to stop, either with a match in Found or
// because there is nothing to look for.
bool Launcher::MatchProgramWindow(WindowHandle window, ProcessesInfo& info)
{
    if (info.FirstCall) {
        info.Found = 0;
        info.FirstCall = false;
        if (info.ProcessId != 0xFFFFFFFFu) {
            const WindowHandle own = m_host.ApplicationWindow();
            if (own == 0)
                return false; // without a window of our own there is nothing to look for
            // Title and class to look for are copied from our own window, taking the last of its
            // class names; a candidate may match with any of its names.
            info.Title = ClipCharacters(m_desktop.WindowTitle(own), WINDOW_TEXT_LIMIT);
            const std::vector<std::string> names = m_desktop.WindowClassNames(own);
            info.Class
                = names.empty() ? std::string() : ClipCharacters(names.back(), WINDOW_TEXT_LIMIT);
        }
    }
    if (window == 0)
        return true;
    const std::optional<uint32_t> owner = m_desktop.WindowProcessId(window);
    // Windows without a known owner are passed over, as are those of our own process when looking
    // for another instance, since they would match themselves.
    if (!owner || (info.ProcessId != 0xFFFFFFFFu && *owner == info.ProcessId))
        return true;
    if (!SameText(ClipCharacters(m_desktop.WindowTitle(window), WINDOW_TEXT_LIMIT), info.Title))
        return true;
    for (const std::string& name : m_desktop.WindowClassNames(window)) {
        if (SameText(ClipCharacters(name, WINDOW_TEXT_LIMIT), info.Class)) {
            info.Found = window;
            return false;
        }
    }
    return true;
}

// The numbers are the shell's error codes; one not listed is shown as an internal error with the
// number appended.
std::string GetLaunchErrorText(int number)
{
    switch (number) {
    case 0:
    case 8:
        return Msg("SE_ERR_OOM_LEG");
    case 2:
        return Msg("ERROR_FILE_NOT_FOUND_LEG");
    case 3:
        return Msg("ERROR_PATH_NOT_FOUND_LEG");
    case 5:
        return Msg("SE_ERR_ACCESSDENIED_LEG");
    case 11:
        return Msg("ERROR_BAD_FORMAT_LEG");
    case 26:
        return Msg("SE_ERR_SHARE_LEG");
    case 27:
        return Msg("SE_ERR_ASSOCINCOMPLETE_LEG");
    case 28:
        return Msg("SE_ERR_DDETIMEOUT_LEG");
    case 29:
        return Msg("SE_ERR_DDEFAIL_LEG");
    case 30:
        return Msg("SE_ERR_DDEBUSY_LEG");
    case 31:
        return Msg("SE_ERR_NOASSOC_LEG");
    case 32:
        return Msg("SE_ERR_DLLNOTFOUND_LEG");
    default:
        return InternalErrorStart(3230) + " - " + IntToStr(number);
    }
}

std::string ExpandEnvironmentText(const std::string& text)
{
    std::string result;
    std::string rest = text;
    for (;;) {
        const size_t first = rest.find('%');
        if (first == std::string::npos)
            break;
        // The closing percent sign must lie within the 260 characters after the opening one, so a
        // name has at most 259. Without such a partner the rest stays as it is: "50% off" is
        // unchanged.
        const size_t limit = AdvanceCharacters(rest, first + 1, EXPANSION_SPAN);
        const size_t second = rest.find('%', first + 1);
        if (second == std::string::npos || second >= limit)
            break;
        result += rest.substr(0, first);
        const std::string name = rest.substr(first + 1, second - first - 1);
        const std::optional<std::string> value
            = name.empty() ? std::nullopt : FindEnvironment(UpperCase(name));
        // An unknown or empty name goes back with its percent signs in the spelling given, though
        // the lookup uses upper case: "%Foo%" asks for FOO and, if that is unset, stays "%Foo%".
        // Scanning resumes after the closing sign, so a value that contains its own name cannot
        // loop.
        result += value ? *value : "%" + name + "%";
        rest = rest.substr(second + 1);
        rest = ClipCharacters(rest, EXPANSION_SPAN);
    }
    return result + rest;
}

} // namespace quenby
