#pragma once
// The one road by which the user's files travel between the MSTS folder and the storage folder:
// MoveThing moves a file or a folder tree, renaming on one drive or copying across drives, and
// settles a destination that exists already by the duplicate rules (identical: the source goes;
// different: the user chooses, once or for the rest of the batch).
//
// Nothing here ever replaces a file by renaming, follows a symbolic link into a tree, or leaves a
// half-written copy where a file was. Failures are numbered error entries in the Information pane
// and raise MoveErrors; what was moved stays moved.

#include "core/user_interface.h"
#include "platform/file_system.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quenby {

enum MoveChoiceValue : int { MOVE_ASK = 0, MOVE_REPLACE_ALL = 1, MOVE_KEEP_ALL = 2 };
enum MoveModeValue : int { MOVE_MODE_RENAME = 1, MOVE_MODE_COPY = 4 };

// The remembered duplicate-file decision of the running batch.
struct TPathSet {
    std::string Source; // the source of the last differing duplicate met
    std::string Destination; // its existing destination, with the on-disk name
    int Choice = MOVE_ASK; // any value but 1 and 2 asks
};

// --- The duplicate-file question -----------------------------------------------------------------
enum class DuplicateChoice { Replace, ReplaceAll, Keep, KeepAll, Cancel };

struct DuplicateFile {
    std::string source;
    std::string destination; // exists, on-disk name
    int filesDiffer = 1; // FilesDiffer(source, destination)
    uint64_t sourceSize = 0;
    uint64_t destinationSize = 0;
    int64_t sourceWriteTime = 0; // seconds since the epoch
    int64_t destinationWriteTime = 0;
};

// Asked when a move meets a destination that differs from its source.
class DuplicateFileQuestion {
public:
    virtual ~DuplicateFileQuestion() = default;
    // Replace, ReplaceAll, Keep, KeepAll, or Cancel (the dialog was closed): nothing is moved then.
    virtual DuplicateChoice Ask(const DuplicateFile& file) = 0;
};

// A move is given the question it asks; main gives the dialog, or the script's answers in
// scripted mode.

// The question asked as a message box (Yes/No/Cancel) of the service: Yes is Replace, No Keep,
// Retry Replace All, Ignore Keep All, anything else Cancel. Scripted mode asks it this way.
class MessageBoxDuplicateQuestion : public DuplicateFileQuestion {
public:
    explicit MessageBoxDuplicateQuestion(MessageBoxService& box)
        : m_box(box)
    {
    }
    DuplicateChoice Ask(const DuplicateFile& file) override;

private:
    MessageBoxService& m_box;
};

// What the confirmation dialog shows for one duplicate, in the program's words.
struct ConfirmFileMoveTexts {
    std::string caption; // product name + " - Confirm File Move"
    std::string label1; // "The file '...' already exists."
    std::string label2; // first half of the question
    std::string label3A, label4A; // size and date of the existing file
    std::string label5; // second half of the question
    std::string label3B, label4B; // size and date of the file being moved
    std::string label6; // "(The file contents are the same)" or empty
    bool replaceIsDefault = false; // the source is strictly newer
};
ConfirmFileMoveTexts BuildConfirmFileMoveTexts(const DuplicateFile& file);

// --- Moves ---------------------------------------------------------------------------------------
// The two folders a move may touch. By default the MSTS folder and the storage folder; the
// storage-folder move names the old and the new storage folder.
struct MoveRoots {
    std::string first;
    std::string second;
};
MoveRoots DefaultMoveRoots();

// One batch of moves (the moves after a survey, the storage folder's move, unstore everything, an
// explore's base activity put aside): the question its moves ask, and the duplicate decision it
// remembers from one move to the next. Each batch is a run of its own, so it starts by asking.
struct MoveRun {
    explicit MoveRun(DuplicateFileQuestion& question)
        : question(question)
    {
    }
    DuplicateFileQuestion& question;
    TPathSet choice;
    // Each folder the batch renames in is opened once.
    ScopedFolderHandles folders;
    // The two folders its moves were last found usable under; none before its first move.
    std::optional<MoveRoots> usableRoots;
};

// Moves the file or folder tree at source to destination (the same name, in any letter case, under
// the other root). True when the file or every entry of the tree was dealt with: moved, replaced,
// kept or found identical. Refused, with an error entry and nothing touched, when either root is
// not an existing absolute folder (looked at by the run's first move under these roots), and for
// paths that are not plain absolute paths at or below a root (a "." or ".." part, an empty part,
// a second drive). A destination that differs from its source is put to the run's question,
// unless the run's choice already settles it.
bool MoveThing(MoveRun& run, const std::string& source, const std::string& destination, int mode);
bool MoveThing(MoveRun& run, const std::string& source, const std::string& destination, int mode,
    const MoveRoots& roots);

// A no-replace rename that waits for a file another program holds open: ten tries a second
// apart, then the user is asked whether to go on waiting. False after an error entry (or the
// user's No); MoveErrors is raised then.
bool RenameWithRetry(const std::string& source, const std::string& destination);

// Copies the bytes into a temporary file beside the destination, flushes it to disk, gives it the
// source's times and renames it into place, replacing what was there. On failure the temporary
// file is removed, the destination is as it was, and the copy error box has been shown. Two names
// of one file are refused.
bool CopyFileKeepTimes(const std::string& source, const std::string& destination);

// 1 when the contents differ or either file cannot be read to its end, 0 when they are equal.
int FilesDiffer(const std::string& a, const std::string& b);

// True when no entry of the tree is read-only or hidden; each one that is gets an error entry.
bool CheckFileAttributes(const std::string& folder);

std::string FormatIntegerText(long long value);

} // namespace quenby
