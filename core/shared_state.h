#pragma once
// Program-wide state that every subsystem reads and several write. The program is single-threaded,
// so nothing here is locked. The shell gives these their start values when the main window is
// first shown; higher folders keep their own shared lists beside their types.

#include "core/string_list.h"

#include <cstdint>
#include <string>

namespace quenby {

inline std::string MstsFolder; // absolute Windows path, no trailing backslash
inline std::string StoreFolder; // absolute Windows path, no trailing backslash
inline std::string StartupFolder; // the current folder when the main window was first shown
inline bool BatchMode = false;
inline bool ExtendedActivityCache = false;
inline std::string CurrentScenarioFile;
inline int32_t LastCloseFileDate = 0;

inline StringList MissingStockNames; // sorted, duplicates ignored (see MakeSharedListsSorted)
inline StringList ErrorItemList; // sorted, duplicates ignored

inline bool TreeSynchronised = false;
inline bool ScenarioModified = false;
inline bool ErrorsChanged = false;
inline bool MoveErrors = false;
inline bool WindowSizeSaveSuppressed = false;

inline std::string NextLotNumber = "0"; // "0": no lot numbers are given
inline bool NewConsistLotsAssigned = false;
inline bool NewStockLotsAssigned = false;
inline bool CacheRebuildRunning = false;
inline bool ConsistsMoved = true;
inline bool StockMoved = true;
inline bool PathsMoved = true;

inline int ReportThreshold = 0;
inline int ReportEntryCount = 0;
inline StringList StatusStack; // index 0 is the top
inline bool BusyMode = false;
inline bool ViewByFileName = false;

// Start values of the shared state, as the main window's first showing gives them: the lot and
// cache flags, the report counters, the two shared name lists (emptied, sorted, duplicates
// ignored) and an empty status stack. The folders, BatchMode and the other flags are left alone.
void ResetSharedState();

} // namespace quenby
