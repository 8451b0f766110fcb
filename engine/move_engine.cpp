#include "engine/move_engine.h"

#include "core/date_text.h"
#include "core/file_helpers.h"
#include "core/messages.h"
#include "core/program_identity.h"
#include "core/scripted_ui.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "platform/clock.h"
#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>
#include <vector>

namespace quenby {

namespace {

    // The move under way: its two folders and the run it belongs to (none for a lone rename or
    // copy, which decides no duplicate). Every change is confined to the folder its path lies in,
    // so that no link below it leads a change outside.
    struct MoveScope {
        const MoveRoots& roots;
        MoveRun* run;
    };
    bool IsAtOrBelow(const std::string& path, const std::string& root);
    // The folder of the two that holds the path (the deeper when both do); empty for neither,
    // which confines the change to its drive. A root itself (the storage folder that moves) is
    // confined to the folder that holds it.
    std::string RootOf(const MoveScope& scope, const std::string& path)
    {
        const MoveRoots& roots = scope.roots;
        const bool first = IsAtOrBelow(path, roots.first);
        const bool second = IsAtOrBelow(path, roots.second);
        std::string root;
        if (first && second)
            root = roots.first.size() >= roots.second.size() ? roots.first : roots.second;
        else
            root = first ? roots.first : second ? roots.second : std::string();
        if (!root.empty() && root.size() == path.size()) {
            root = ExtractFileDir(root);
            if (root.size() <= 2)
                root.clear();
        }
        return root;
    }
    // Makes a move's target folder. Only below a root that stands: a root itself is never made
    // again, so a storage folder that went (a drive not mounted) is not filled afresh.
    bool MakeTargetFolder(const MoveScope& scope, const std::string& folder)
    {
        const MoveRoots& roots = scope.roots;
        const bool isRoot = (!roots.first.empty() && SameText(folder, roots.first))
            || (!roots.second.empty() && SameText(folder, roots.second));
        return CreateFolders(folder, isRoot ? folder : RootOf(scope, folder));
    }

    TextPane* InformationPane()
    {
        MainWindowHost* window = MainWindow();
        return window ? window->InformationPane() : nullptr;
    }

    void ReportMoveError(const std::string& text)
    {
        AddReportEntry(
            REPORT_LEVEL_ERROR, nullptr, Msg("MOVETHING_ERROR1") + text, InformationPane());
        Program().MoveErrors = true;
    }

    std::string ErrorNumberText(int error) { return " : [" + FormatIntegerText(error) + "]"; }

    std::string FromText(const std::string& source)
    {
        return Msg("MOVETHING_ERROR2") + source + "'";
    }

    std::string FromToText(const std::string& source, const std::string& destination)
    {
        return FromText(source) + Msg("MOVETHING_ERROR3") + destination + "'";
    }

    void ShowStatusPath(const char* key, const std::string& path)
    {
        SetStatusDetail(Msg(key) + " '" + path + "'");
    }

    void TraceEntry(const std::string& text)
    {
        if (TraceLogIsActive())
            AddReportEntry(REPORT_LEVEL_REPORT, nullptr, text, InformationPane());
    }

    // Duplicates compare write times as the simulator's file system stamps them.
    bool SameStamp(int64_t a, int64_t b)
    {
        const auto step = [](int64_t t) { return t >= 0 ? t / 2 : (t - 1) / 2; };
        return step(a) == step(b);
    }

    void RaiseMovedFlags(const std::string& source)
    {
        if (EndsWithText(source, ".con"))
            Program().ConsistsMoved = true;
        if (EndsWithText(source, ".wag") || EndsWithText(source, ".eng"))
            Program().StockMoved = true;
        if (EndsWithText(source, ".pat"))
            Program().PathsMoved = true;
    }

    // --- Paths the engine accepts ----------------------------------------------------------------

    bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

    // "X:" followed by parts that are neither empty nor "." nor "..", and hold no ":" (a second
    // drive) nor a character the simulator's platform refuses in a name.
    bool IsPlainAbsolutePath(const std::string& path)
    {
        if (path.size() < 2 || !IsDriveLetter(path[0]) || path[1] != ':')
            return false;
        if (path.size() == 2)
            return true;
        if (path[2] != '\\' || path.size() == 3)
            return false;
        // Read in place: every move of a batch asks this of four paths.
        for (size_t start = 3;;) {
            const size_t end = std::min(path.find('\\', start), path.size());
            const std::string_view part(path.data() + start, end - start);
            if (part.empty() || part == "." || part == "..")
                return false;
            if (part.find_first_of(":*?\"<>|/") != std::string_view::npos)
                return false;
            if (end == path.size())
                return true;
            start = end + 1;
        }
    }

    bool IsPlainName(const std::string& name)
    {
        return !name.empty() && name != "." && name != ".."
            && name.find_first_of("\\:*?\"<>|/") == std::string::npos;
    }

    bool IsAtOrBelow(const std::string& path, const std::string& root)
    {
        if (root.empty() || path.size() < root.size())
            return false;
        if (!SameText(std::string_view(path).substr(0, root.size()), root))
            return false;
        return path.size() == root.size() || path[root.size()] == '\\';
    }

    bool RootUsable(const std::string& root)
    {
        return !root.empty() && root.back() != '\\' && IsPlainAbsolutePath(root) && root.size() > 2
            && FolderExists(root);
    }

    bool WithinRoots(const std::string& path, const MoveRoots& roots)
    {
        return IsPlainAbsolutePath(path)
            && (IsAtOrBelow(path, roots.first) || IsAtOrBelow(path, roots.second));
    }

    // --- Renames ---------------------------------------------------------------------------------

    enum class RenameOutcome { Ok, DestinationExists, MissingFolder, Failed };

    // missingFolder: a destination folder that does not exist is told apart, unreported.
    RenameOutcome RenameWaiting(const MoveScope& scope, const std::string& source,
        const std::string& destination, bool missingFolder = false)
    {
        int waits = 0;
        for (;;) {
            const RenameResult result = RenameNoReplace(
                source, destination, RootOf(scope, source), RootOf(scope, destination));
            if (result == RenameResult::Ok)
                return RenameOutcome::Ok;
            if (result == RenameResult::DestinationExists)
                return RenameOutcome::DestinationExists;
            if (missingFolder && result == RenameResult::Failed && LastErrorCode() == ENOENT
                && !FolderExists(ExtractFileDir(destination)))
                return RenameOutcome::MissingFolder;
            if (result != RenameResult::AccessDenied) {
                ReportMoveError(Msg("MOVETHING_ERROR7") + ErrorNumberText(LastErrorCode())
                    + FromToText(source, destination));
                return RenameOutcome::Failed;
            }
            SleepMilliseconds(1000);
            ++waits;
            SetStatusDetail(
                "Waiting (" + FormatIntegerText(waits) + ") for file access: " + destination);
            RefreshStatusBar();
            if (waits < 10)
                continue;
            const int answer
                = ShowMessage(Msg("MOVETHING_ERROR4") + FromToText(source, destination),
                    MessageIcon::Question, MessageButtons::YesNo);
            if (answer != IDYES) {
                Program().MoveErrors = true;
                return RenameOutcome::Failed;
            }
            waits = 0;
        }
    }

    // --- Copies ----------------------------------------------------------------------------------

    enum class CopyOutcome { Ok, DestinationExists, Failed };

    void ShowCopyError(const std::string& source, const std::string& destination)
    {
        ShowError(Msg("COPY_ERROR") + Msg("GENERAL_NOT_FOUND3") + source + "'"
            + Msg("GENERAL_NOT_FOUND3") + destination + "'");
    }

    // The copy is complete, flushed and dated before it takes the target's name, so a failure
    // at any step leaves the target as it was and no part-written file behind.
    CopyOutcome CopyKeepingTimes(const MoveScope& scope, const std::string& source,
        const std::string& destination, bool replace)
    {
        if (SameText(source, destination)) {
            ShowCopyError(source, destination);
            return CopyOutcome::Failed;
        }
        if (CopyFileAtomic(
                source, destination, replace, RootOf(scope, source), RootOf(scope, destination)))
            return CopyOutcome::Ok;
        if (!replace && LastFsError().error == FsError::Exists)
            return CopyOutcome::DestinationExists;
        ShowCopyError(source, destination);
        return CopyOutcome::Failed;
    }

    // --- The file and folder cases ---------------------------------------------------------------

    std::optional<DuplicateChoice> Decide(const MoveScope& scope, const std::string& source,
        const std::string& target, int differ, const FindEntry& sourceEntry,
        const FindEntry& targetEntry)
    {
        if (!scope.run)
            return std::nullopt; // a lone rename or copy has nobody to ask
        TPathSet& choice = scope.run->choice;
        choice.Source = source;
        choice.Destination = target;
        if (choice.Choice == MOVE_REPLACE_ALL)
            return DuplicateChoice::Replace;
        if (choice.Choice == MOVE_KEEP_ALL)
            return DuplicateChoice::Keep;
        DuplicateFile file;
        file.source = source;
        file.destination = target;
        file.filesDiffer = differ;
        file.sourceSize = sourceEntry.size;
        file.destinationSize = targetEntry.size;
        file.sourceWriteTime = sourceEntry.writeTime;
        file.destinationWriteTime = targetEntry.writeTime;
        switch (scope.run->question.Ask(file)) {
        case DuplicateChoice::ReplaceAll:
            choice.Choice = MOVE_REPLACE_ALL;
            return DuplicateChoice::Replace;
        case DuplicateChoice::Replace:
            return DuplicateChoice::Replace;
        case DuplicateChoice::KeepAll:
            choice.Choice = MOVE_KEEP_ALL;
            return DuplicateChoice::Keep;
        case DuplicateChoice::Keep:
            return DuplicateChoice::Keep;
        case DuplicateChoice::Cancel:
            break;
        }
        return std::nullopt;
    }

    bool DeleteSource(const MoveScope& scope, const std::string& source, const char* errorKey)
    {
        if (DeleteFileAt(source, RootOf(scope, source)))
            return true;
        ReportMoveError(Msg(errorKey) + ErrorNumberText(LastErrorCode()) + FromText(source));
        return false;
    }

    // A target that exists: identical files cost the source, differing ones are the user's call.
    // target names the existing file in any letter case; the source keeps its own name.
    bool MoveOntoExisting(
        const MoveScope& scope, const std::string& source, const std::string& target, int mode)
    {
        const std::optional<FindEntry> targetEntry = GetEntry(target);
        const std::optional<FindEntry> sourceEntry = GetEntry(source);
        if (!sourceEntry) {
            ReportMoveError(
                Msg("MOVETHING_ERROR11") + ErrorNumberText(LastErrorCode()) + FromText(source));
            return false;
        }
        if (!targetEntry || targetEntry->isFolder || targetEntry->isSymlink) {
            // Not a file that could be compared or replaced.
            ReportMoveError(
                Msg("MOVETHING_ERROR7") + ErrorNumberText(EEXIST) + FromToText(source, target));
            return false;
        }
        const std::string existing = ExtractFileDir(target) + "\\" + targetEntry->name;
        // Two names of one file would otherwise be "identical", and the only copy deleted; when
        // that cannot be told, nothing is touched either.
        switch (Identity(source, existing)) {
        case FileIdentity::Different:
            break;
        case FileIdentity::Same:
            ReportMoveError(Msg("MOVETHING_ERROR13") + FromToText(source, existing));
            return false;
        case FileIdentity::Unknown:
            ReportMoveError(Msg("MOVETHING_ERROR11") + ErrorNumberText(LastErrorCode())
                + FromToText(source, existing));
            return false;
        }
        const int differ = FilesDiffer(source, existing);
        if (differ == 0 && SameStamp(sourceEntry->writeTime, targetEntry->writeTime)) {
            ShowStatusPath("STATUS_TEXT_DELETING_FILE", source);
            return DeleteSource(scope, source, "MOVETHING_ERROR10");
        }
        const std::optional<DuplicateChoice> choice
            = Decide(scope, source, existing, differ, *sourceEntry, *targetEntry);
        if (!choice)
            return false;
        if (*choice == DuplicateChoice::Keep) {
            ShowStatusPath("STATUS_TEXT_MOVING_DELETING_FILE", source);
            return DeleteSource(scope, source, "MOVETHING_ERROR8");
        }
        ShowStatusPath("STATUS_TEXT_DELETING_MOVING_FILE", existing);
        if (mode == MOVE_MODE_COPY) {
            // The existing file gives way only to a complete copy.
            if (CopyKeepingTimes(scope, source, existing, true) != CopyOutcome::Ok)
                return false;
            return DeleteSource(scope, source, "MOVETHING_ERROR8");
        }
        bool result = true;
        if (!DeleteFileAt(existing, RootOf(scope, existing))) {
            ReportMoveError(
                Msg("MOVETHING_ERROR9") + ErrorNumberText(LastErrorCode()) + FromText(source));
            result = false;
        }
        switch (RenameWaiting(scope, source, target)) {
        case RenameOutcome::Ok:
            return result;
        case RenameOutcome::DestinationExists:
            ReportMoveError(
                Msg("MOVETHING_ERROR7") + ErrorNumberText(EEXIST) + FromToText(source, target));
            return false;
        case RenameOutcome::MissingFolder: // only told apart when asked for
        case RenameOutcome::Failed:
            break;
        }
        return false;
    }

    // folderReady: the target's folder is known to exist (the walk of a folder keeps it).
    bool MoveFile(const MoveScope& scope, const std::string& source, const std::string& target,
        int mode, bool* folderReady)
    {
        // The no-replace rename is the look at the target: one that exists, or appears between
        // the look and the move, is a duplicate. The bound only stops a file system that keeps
        // contradicting itself.
        bool folderMade = false;
        for (int round = 0; round < 3; ++round) {
            if (folderReady && !*folderReady) {
                const std::string folder = ExtractFileDir(target);
                // A failure here shows in the move that follows.
                *folderReady = FolderExists(folder) || MakeTargetFolder(scope, folder);
                folderMade = true;
            }
            ShowStatusPath("STATUS_TEXT_MOVING_FILE_TO", target);
            if (mode == MOVE_MODE_RENAME) {
                switch (RenameWaiting(scope, source, target, !folderMade)) {
                case RenameOutcome::Ok:
                    return true;
                case RenameOutcome::DestinationExists:
                    break;
                case RenameOutcome::MissingFolder:
                    MakeTargetFolder(
                        scope, ExtractFileDir(target)); // a failure shows in the next try
                    folderMade = true;
                    continue;
                case RenameOutcome::Failed:
                    return false;
                }
            } else {
                if (!folderMade && !FolderExists(ExtractFileDir(target)))
                    MakeTargetFolder(scope, ExtractFileDir(target));
                folderMade = true;
                switch (CopyKeepingTimes(scope, source, target, false)) {
                case CopyOutcome::Ok:
                    return DeleteSource(scope, source, "MOVETHING_ERROR8");
                case CopyOutcome::DestinationExists:
                    break;
                case CopyOutcome::Failed:
                    return false;
                }
            }
            const ResolvedPath resolved = ResolvePath(target);
            if (resolved.status == ResolveStatus::Ambiguous) {
                ReportMoveError(Msg("MOVETHING_ERROR16") + FromToText(source, target));
                return false;
            }
            // Gone again before it could be looked at: try the move once more.
            if (resolved.exists)
                return MoveOntoExisting(scope, source, target, mode);
        }
        ReportMoveError(
            Msg("MOVETHING_ERROR7") + ErrorNumberText(EEXIST) + FromToText(source, target));
        return false;
    }

    bool MoveEntry(const MoveScope& scope, const std::string& source,
        const std::string& destination, int mode, const FindEntry& entry, bool* folderReady);

    bool MoveFolder(
        const MoveScope& scope, const std::string& source, const std::string& target, int mode)
    {
        bool result = true;
        const std::vector<FindEntry> entries = FindEntries(source, "*", EntryDetail::Full);
        // Names that differ only in case would be one name on the simulator's side: which of the
        // files is meant cannot be told, so none of them moves.
        std::vector<std::string> sorted;
        sorted.reserve(entries.size());
        for (const FindEntry& entry : entries)
            sorted.push_back(entry.name);
        std::sort(sorted.begin(), sorted.end(),
            [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
        std::vector<std::string> clashes;
        for (size_t i = 1; i < sorted.size(); ++i)
            if (SameText(sorted[i - 1], sorted[i])
                && (clashes.empty() || !SameText(clashes.back(), sorted[i])))
                clashes.push_back(sorted[i]);
        const auto clashing = [&](const std::string& name) {
            return std::binary_search(clashes.begin(), clashes.end(), name,
                [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
        };
        bool folderReady = false;
        for (const FindEntry& entry : entries) {
            const std::string from = source + "\\" + entry.name;
            TraceEntry("Move Found: '" + from + "'");
            if (clashing(entry.name)) {
                ReportMoveError(Msg("MOVETHING_ERROR16") + FromText(from));
                result = false;
                continue;
            }
            // A host name that the simulator's side would read as a path is no name to move.
            if (!IsPlainName(entry.name)) {
                ReportMoveError(Msg("MOVETHING_ERROR15") + FromText(from));
                result = false;
                continue;
            }
            if (!MoveEntry(scope, from, target + "\\" + entry.name, mode, entry, &folderReady))
                result = false;
        }
        if (!Program().StartupFolder.empty())
            SetCurrentFolder(Program().StartupFolder);
        TraceEntry("Move RemoveDir: '" + source + "'");
        if (!RemoveEmptyFolder(source, RootOf(scope, source))) {
            const std::string text
                = Msg("MOVETHING_ERROR6") + ErrorNumberText(LastErrorCode()) + FromText(source);
            // Every entry said it was dealt with, yet the folder is not empty or will not go:
            // an entry the listing could not show stayed behind, and the move is not complete.
            if (result) {
                ReportMoveError(text);
                result = false;
            } else if (TraceLogIsActive()) {
                AddReportEntry(
                    REPORT_LEVEL_ERROR, nullptr, Msg("MOVETHING_ERROR1") + text, InformationPane());
            }
        }
        return result;
    }

    // A link is moved as itself, never entered; across drives it cannot be, so it stays.
    bool MoveLink(
        const MoveScope& scope, const std::string& source, const std::string& target, int mode)
    {
        if (mode == MOVE_MODE_COPY) {
            ReportMoveError(Msg("MOVETHING_ERROR17") + FromToText(source, target));
            return false;
        }
        const std::string folder = ExtractFileDir(target);
        if (!FolderExists(folder))
            MakeTargetFolder(scope, folder); // a failure shows in the rename
        ShowStatusPath("STATUS_TEXT_MOVING_FILE_TO", target);
        switch (RenameWaiting(scope, source, target)) {
        case RenameOutcome::Ok:
            return true;
        case RenameOutcome::DestinationExists:
            ReportMoveError(Msg("MOVETHING_ERROR17") + FromToText(source, target));
            return false;
        case RenameOutcome::MissingFolder: // only told apart when asked for
        case RenameOutcome::Failed:
            break;
        }
        return false;
    }

    // One entry found by a lookup or a folder's listing; the two roots have been checked.
    bool MoveEntry(const MoveScope& scope, const std::string& source,
        const std::string& destination, int mode, const FindEntry& entry, bool* folderReady)
    {
        // Entries of a walk are calls of their own, as the top one was.
        if (folderReady) {
            ProcessMessagesIfBusy();
            TraceEntry("Move Entry: '" + source + "'");
        }
        std::string target = destination;
        if (!entry.isFolder || entry.isSymlink) {
            // The moved file keeps the name it has on disk: only its letter case may differ.
            if (!SameText(ExtractFileName(destination), entry.name)) {
                ReportMoveError(
                    Msg("MOVETHING_ERROR11") + ErrorNumberText(ENOENT) + FromText(source));
                return false;
            }
            target = ExtractFileDir(destination) + "\\" + entry.name;
        }
        if (SameText(source, target) || IsAtOrBelow(target, source)) {
            ReportMoveError(Msg("MOVETHING_ERROR13") + FromToText(source, target));
            return false;
        }
        bool result = true;
        if (entry.isReadOnly && !entry.isSymlink
            && !SetReadOnly(source, false, RootOf(scope, source)))
            ReportMoveError(
                Msg("MOVETHING_ERROR5") + ErrorNumberText(LastErrorCode()) + FromText(source));
        if (entry.isSymlink) {
            result = MoveLink(scope, source, target, mode);
        } else if (entry.isFolder) {
            result = MoveFolder(scope, source, target, mode);
        } else {
            result = MoveFile(scope, source, target, mode, folderReady);
            RaiseMovedFlags(source);
        }
        RefreshStatusBar();
        return result;
    }

} // namespace

DuplicateChoice MessageBoxDuplicateQuestion::Ask(const DuplicateFile& file)
{
    const ConfirmFileMoveTexts t = BuildConfirmFileMoveTexts(file);
    std::string text = t.label1 + "\r" + t.label2 + "\r" + t.label3A + "\r" + t.label4A + "\r"
        + t.label5 + "\r" + t.label3B + "\r" + t.label4B;
    if (!t.label6.empty())
        text += "\r" + t.label6;
    switch (m_box.Show(t.caption, text, MessageIcon::Question, MessageButtons::YesNoCancel)) {
    case IDYES:
        return DuplicateChoice::Replace;
    case IDNO:
        return DuplicateChoice::Keep;
    case IDRETRY:
        return DuplicateChoice::ReplaceAll;
    case IDIGNORE:
        return DuplicateChoice::KeepAll;
    default:
        return DuplicateChoice::Cancel;
    }
}

ConfirmFileMoveTexts BuildConfirmFileMoveTexts(const DuplicateFile& file)
{
    ConfirmFileMoveTexts t;
    t.caption = Program().ProductNameText + " - Confirm File Move";
    t.label1 = Msg("CONFIRM_FILE_MOVE1A") + file.destination + Msg("CONFIRM_FILE_MOVE1C");
    t.replaceIsDefault = file.sourceWriteTime > file.destinationWriteTime;
    t.label2 = Msg(t.replaceIsDefault ? "CONFIRM_FILE_MOVE2A" : "CONFIRM_FILE_MOVE2B");
    t.label5 = Msg(t.replaceIsDefault ? "CONFIRM_FILE_MOVE5A" : "CONFIRM_FILE_MOVE5B");
    const std::string size = Msg("CONFIRM_FILE_MOVE3") + " ";
    const std::string date = Msg("CONFIRM_FILE_MOVE4") + " ";
    t.label3A = size + FormatFileSize(static_cast<long long>(file.destinationSize));
    t.label4A = date + FormatConfirmDate(file.destinationWriteTime);
    t.label3B = size + FormatFileSize(static_cast<long long>(file.sourceSize));
    t.label4B = date + FormatConfirmDate(file.sourceWriteTime);
    if (file.filesDiffer == 0)
        t.label6 = Msg("CONFIRM_FILE_MOVE6");
    return t;
}

MoveRoots DefaultMoveRoots() { return { Program().MstsFolder, Program().StoreFolder }; }

bool MoveThing(MoveRun& run, const std::string& source, const std::string& destination, int mode)
{
    return MoveThing(run, source, destination, mode, DefaultMoveRoots());
}

bool MoveThing(MoveRun& run, const std::string& source, const std::string& destination, int mode,
    const MoveRoots& roots)
{
    ProcessMessagesIfBusy();
    TraceEntry("Move Entry: '" + source + "'");
    if (mode != MOVE_MODE_RENAME && mode != MOVE_MODE_COPY) {
        ReportMoveError(Msg("MOVETHING_ERROR12") + " : [" + FormatIntegerText(mode) + "]"
            + FromToText(source, destination));
        return false;
    }
    // The roots are looked at by the run's first move to them: the batch's renames then hold
    // their folders open.
    if (!run.usableRoots || run.usableRoots->first != roots.first
        || run.usableRoots->second != roots.second) {
        if (!RootUsable(roots.first) || !RootUsable(roots.second)) {
            ReportMoveError(Msg("MOVETHING_ERROR14") + FromToText(source, destination));
            return false;
        }
        run.usableRoots = roots;
    }
    if (!WithinRoots(source, roots) || !WithinRoots(destination, roots)) {
        ReportMoveError(Msg("MOVETHING_ERROR15") + FromToText(source, destination));
        return false;
    }
    const MoveScope scope { roots, &run };
    const std::optional<FindEntry> entry = GetEntry(source);
    if (!entry) {
        const int error = LastErrorCode();
        if (ResolvePath(source).status == ResolveStatus::Ambiguous)
            ReportMoveError(Msg("MOVETHING_ERROR16") + FromText(source));
        else
            ReportMoveError(Msg("MOVETHING_ERROR11") + ErrorNumberText(error) + FromText(source));
        return false;
    }
    return MoveEntry(scope, source, destination, mode, *entry, nullptr);
}

bool RenameWithRetry(const std::string& source, const std::string& destination)
{
    const MoveRoots roots = DefaultMoveRoots();
    const MoveScope scope { roots, nullptr };
    switch (RenameWaiting(scope, source, destination)) {
    case RenameOutcome::Ok:
        return true;
    case RenameOutcome::DestinationExists:
        ReportMoveError(
            Msg("MOVETHING_ERROR7") + ErrorNumberText(EEXIST) + FromToText(source, destination));
        return false;
    case RenameOutcome::MissingFolder: // only told apart when asked for
    case RenameOutcome::Failed:
        break;
    }
    return false;
}

bool CopyFileKeepTimes(const std::string& source, const std::string& destination)
{
    const MoveRoots roots = DefaultMoveRoots();
    const MoveScope scope { roots, nullptr };
    return CopyKeepingTimes(scope, source, destination, true) == CopyOutcome::Ok;
}

int FilesDiffer(const std::string& a, const std::string& b)
{
    FILE* fa = OpenFile(a, "rb");
    FILE* fb = fa ? OpenFile(b, "rb") : nullptr;
    int result = 1;
    if (fa && fb) {
        const auto length = [](FILE* f) {
            if (std::fseek(f, 0, SEEK_END) != 0)
                return -1LL;
            const long long size = ftello(f);
            std::rewind(f);
            return size;
        };
        const long long la = length(fa);
        if (la >= 0 && la == length(fb)) {
            std::vector<char> ba(16384), bb(16384);
            for (;;) {
                const size_t na = std::fread(ba.data(), 1, ba.size(), fa);
                const size_t nb = std::fread(bb.data(), 1, bb.size(), fb);
                // A read error is never taken for the end of an equal file.
                if (std::ferror(fa) || std::ferror(fb) || na != nb
                    || !std::equal(ba.begin(), ba.begin() + static_cast<long>(na), bb.begin()))
                    break;
                if (na == 0) {
                    result = 0;
                    break;
                }
            }
        }
    }
    if (fa)
        std::fclose(fa);
    if (fb)
        std::fclose(fb);
    return result;
}

bool CheckFileAttributes(const std::string& folder)
{
    bool result = true;
    const auto test = [&](const std::string& name, bool readOnly, bool hidden, bool isFolder) {
        const int attributes = (readOnly ? 1 : 0) | (hidden ? 2 : 0) | (isFolder ? 16 : 0);
        if ((attributes & 0x0F) == 0)
            return;
        AddReportEntry(REPORT_LEVEL_ERROR, nullptr,
            Msg("CHECKATTR_ERROR1") + Msg("CHECKATTR_ERROR2") + folder + "\\" + name
                + "' Attr. Code '" + FormatIntegerText(attributes) + "'",
            InformationPane());
        result = false;
    };
    // The folder's own attributes and its parent's, as its "." and ".." entries carry them.
    SetStatusDetail(Msg("STATUS_TEXT_CHECKING") + " " + folder + "\\.");
    if (const std::optional<FindEntry> self = GetEntry(folder))
        test(".", self->isReadOnly, false, true);
    SetStatusDetail(Msg("STATUS_TEXT_CHECKING") + " " + folder + "\\..");
    if (const std::optional<FindEntry> parent = GetEntry(ExtractFileDir(folder)))
        test("..", parent->isReadOnly, false, true);
    for (const FindEntry& entry : FindEntries(folder, "*", EntryDetail::Full)) {
        SetStatusDetail(Msg("STATUS_TEXT_CHECKING") + " " + folder + "\\" + entry.name);
        if (entry.isFolder && !entry.isSymlink) {
            if (!CheckFileAttributes(folder + "\\" + entry.name))
                result = false;
            continue;
        }
        test(entry.name, entry.isReadOnly, entry.isHidden, false);
    }
    return result;
}

std::string FormatIntegerText(long long value) { return std::to_string(value); }

} // namespace quenby
