#pragma once
// Fixed objects: the stock folders and files that always stay in the MSTS folder, kept in the
// registry lists "Exclusions\Folders" and "Exclusions\Files". What the "Select Fixed Objects"
// dialog lists, adds and removes, without the dialog.

#include "core/record_lists.h"
#include "core/settings.h"
#include "core/string_list.h"

#include <string>
#include <vector>

namespace quenby {

// The names of the trainset folders of both roots, sorted, each once.
StringList ListTrainsetFolders();
// Adds the trainset folders that stock of either root reaches through "..\" references, in its
// engine and wagon files and in the sound and cab-view files they name (each scanned once); a
// named sound or cab-view file found under neither root is reported as an error entry.
void FindAliasFolders(StringList& folders);

int CompareExclusionPaths(const ExclusionInfo& a, const ExclusionInfo& b);
// "Folder: <path>" or " "File: <path>".
std::string ExclusionDisplayLine(const ExclusionInfo& entry);

// Both registry lists, sorted with CompareExclusionPaths.
void LoadExclusionList(RecordList<ExclusionInfo>& list);

// Appends TRAINS\TRAINSET\<name> for each name that no entry (folder or file) holds yet,
// ignoring case; gives the positions appended.
std::vector<size_t> AddFixedFolders(RecordList<ExclusionInfo>& list, const StringList& names);

// Appends the chosen files (full paths) in their order. A file outside both roots' TRAINS\TRAINSET
// shows the error box and ends the handling (files added before stay); a file gone or already
// listed is skipped. Gives the positions appended.
std::vector<size_t> AddFixedFiles(
    RecordList<ExclusionInfo>& list, const std::vector<std::string>& chosenFiles);

// Writes both registry lists from the whole list. False when a write failed (reported).
bool SaveExclusionList(const RecordList<ExclusionInfo>& list);

} // namespace quenby
