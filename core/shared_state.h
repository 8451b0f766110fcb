#pragma once
// Program-wide state that every subsystem reads and several write. The program is single-threaded,
// so nothing here is locked. The shell gives these their start values when the main window is
// first shown; higher folders keep their own shared lists beside their types.

#include "core/collection.h"
#include "core/string_list.h"

#include <cstdint>
#include <string>

namespace quenby {

// The program's collection. An operation takes it at its start (ProgramCollection) and hands it
// down; the readers and builders below take it as an argument.
inline std::string MstsFolder; // absolute Windows path, no trailing backslash
inline std::string StoreFolder; // absolute Windows path, no trailing backslash
inline Collection ProgramCollection() { return { MstsFolder, StoreFolder }; }
inline std::string StartupFolder; // the current folder when the main window was first shown
inline bool BatchMode = false;
inline bool ExtendedActivityCache = false;
inline std::string CurrentScenarioFile;
inline int32_t LastCloseFileDate = 0;

inline StringList ErrorItemList; // sorted, duplicates ignored

inline bool TreeSynchronised = false;
inline bool ScenarioModified = false;
inline bool ErrorsChanged = false;
inline bool MoveErrors = false;
inline bool WindowSizeSaveSuppressed = false;

// The lot numbers of this run; operations hand them to the readers.
inline LotNumbers ProgramLotNumbers;
inline bool ConsistsMoved = true;
inline bool StockMoved = true;
inline bool PathsMoved = true;

inline int ReportThreshold = 0;
inline int ReportEntryCount = 0;
inline StringList StatusStack; // index 0 is the top
inline bool BusyMode = false;
inline bool ViewByFileName = false;

// Start values of the shared state, as the main window's first showing gives them: the lot
// numbers, the moved flags, the report counters, the error list (emptied, sorted, duplicates
// ignored) and an empty status stack. The folders, BatchMode and the other flags are left alone.
void ResetSharedState();

// --- The shell's part of the shared state: start-up, the main timer, the object tree and the
// viewer switches. The main window's first showing gives them their start values.
inline bool StartupAborted = false; // start-up ends the program (another instance)
inline bool FirstTickPending = false;
inline bool InitialLoadPending = true;
inline bool CloseSilently = false; // the next close asks no save question
inline bool TreeClearing = false; // the tree is being rebuilt: its change events are ignored
inline bool MainFormRefreshPending = true;
inline bool EasyBackgroundSuppressed = false;
inline bool RoutePictureShown = false;
inline bool MwgfxAvailable = false;
inline bool ViewerControlRegistered = false;
inline bool ViewerSuppressed = false;
inline bool ViewerShiftHeld = false;
inline bool CloseViewersRequested = false;
inline bool MinimiseViewersRequested = false;
inline bool FormResizeRan = false;
inline std::string SviewExePath;
inline std::string ScreenshotFolder;
inline std::string EasyLastRouteText;
inline int EasyLastRouteIndex = -1;
inline int EasyLastTabIndex = -1;

// The remembered node of the object tree.
struct TreeSelectionInfo {
    std::string Folder; // empty: nothing remembered
    int32_t PType = 0; // masked with PTYPE_SELECTION_BITS
    std::string FileName; // routes only
};
inline TreeSelectionInfo LastTreeSelection;

} // namespace quenby
