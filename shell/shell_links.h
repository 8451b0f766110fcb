#pragma once
// What the shell calls in the folders that other parts of the program fill in: the store and
// unstore engine, the storage-folder set-up, the launcher and the window finder. Each link is set
// once at start-up by the part that owns the operation; a link left empty answers as described
// here, so that a program without it refuses the step instead of guessing.

#include "core/record_lists.h"

#include <functional>
#include <string>

namespace quenby {

struct ConflictInfo;

struct ShellLinks {
    // The folder picker: the chosen folder, empty unless it ended with OK. Empty: cancelled.
    std::function<std::string(
        const std::string& start, const std::string& prompt, const std::string& captionSuffix)>
        SelectFolder;
    // The first set-up of the storage folder, modal: true only when a folder was recorded.
    // Empty: the set-up cannot run and the start ends.
    std::function<bool()> SetUpStorageFolder;
    // The modal TSECTION.DAT choice over the conflicting rows: true when it ended with OK.
    // Empty: the conflict is reported and the run stops.
    std::function<bool(RecordList<ConflictInfo>& rows)> ShowTSectionChoice;
    // Starts a program; -1 when it failed (reported). Empty: the launch fails with a message.
    std::function<int(const std::string& path, const std::string& params,
        const std::string& errorLabel, bool noWait, int launchMode, bool minimiseSelf)>
        LaunchProgram;
    // Brings a top-level window of that class and title up; false when none exists.
    std::function<bool(const std::string& windowClass, const std::string& title)> RaiseWindow;
};

ShellLinks& Links();

} // namespace quenby
