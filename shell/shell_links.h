#pragma once
// What the shell calls in the folders that other parts of the program fill in: the folder picker,
// the storage-folder set-up, the TSECTION.DAT choice, the launcher, the window finder and the
// two scenario file dialogs. main fills each link of the program's services; a link left empty is
// an internal error where it is needed, and the step is refused.

#include "core/item_set.h"
#include "core/record_lists.h"

#include <functional>
#include <string>

namespace quenby {

struct ConflictInfo;

struct ShellLinks {
    // The folder picker: the chosen folder, empty unless it ended with OK.
    std::function<std::string(
        const std::string& start, const std::string& prompt, const std::string& captionSuffix)>
        SelectFolder;
    // The first set-up of the storage folder, modal: true only when a folder was recorded.
    std::function<bool()> SetUpStorageFolder;
    // The modal TSECTION.DAT choice over the conflicting rows: true when it ended with OK.
    std::function<bool(RecordList<ConflictInfo>& rows)> ShowTSectionChoice;
    // Starts a program; -1 when it failed (reported).
    std::function<int(const std::string& path, const std::string& params,
        const std::string& errorLabel, bool noWait, int launchMode, bool minimiseSelf)>
        LaunchProgram;
    // Brings a top-level window of that class and title up; false when none exists.
    std::function<bool(const std::string& windowClass, const std::string& title)> RaiseWindow;
    // The save dialog of scenario files, starting at the file (or, without one, the folder): the
    // chosen file, empty when cancelled.
    std::function<std::string(const std::string& file, const std::string& folder)>
        ChooseScenarioFile;
    // The open dialog of scenario files under its title, starting in the folder: an existing file,
    // empty when cancelled.
    std::function<std::string(const std::string& title, const std::string& folder)>
        ChooseOpenScenarioFile;
    // Every request to view a consist or stock item (the tree, the Easy page, the list editors):
    // the internal 3D viewer, or SVIEW, as the settings choose.
    std::function<void(const ItemSet& item)> ShowItemInViewer;
    // The consist, path or stock list editor (0, 1, 2: FilterEditor) in a LIST_EDITOR_MODE (0 View
    // All, 1 Edit, 2 New), over the tree's selected node, modal: 1 when it ended with OK.
    std::function<int(int editor, int mode)> ShowListEditor;
    // Find (false) or Find Next (true) in the main window's focused control.
    std::function<void(bool findNext)> FindInWindow;
};

} // namespace quenby
