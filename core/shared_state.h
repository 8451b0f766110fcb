#pragma once
// Program-wide state that every subsystem reads and several write. The program is single-threaded,
// so nothing here is locked. The shell gives it its start values when the main window is first
// shown; higher folders keep their own shared lists beside their types.

#include "core/collection.h"
#include "core/string_list.h"

#include <cstdint>
#include <string>

namespace quenby {

// The state of the program as a whole: what more than one subsystem reads or writes. One object,
// made by the program's start-up and installed for its lifetime (ScopedProgramState); code that
// truly needs program-wide state reaches it through Program(). What one operation shares (the
// collection, the open caches, the missing stock) travels in its own objects instead.
struct ProgramState {
    ProgramState();

    // The program's collection. An operation takes it at its start (ProgramCollection) and hands
    // it down; the readers and builders below take it as an argument.
    std::string MstsFolder; // absolute Windows path, no trailing backslash
    std::string StoreFolder; // absolute Windows path, no trailing backslash
    std::string StartupFolder; // the current folder when the main window was first shown
    bool BatchMode = false;
    bool ExtendedActivityCache = false;
    std::string CurrentScenarioFile;

    StringList ErrorItemList; // sorted, duplicates ignored

    bool TreeSynchronised = false;
    bool ScenarioModified = false;
    bool ErrorsChanged = false;
    bool MoveErrors = false;
    bool WindowSizeSaveSuppressed = false;

    // The lot numbers of this run; operations hand them to the readers.
    LotNumbers Lots;
    bool ConsistsMoved = true;
    bool StockMoved = true;
    bool PathsMoved = true;

    int ReportThreshold = 0;
    int ReportEntryCount = 0;
    StringList StatusStack; // index 0 is the top
    bool BusyMode = false;
    bool ViewByFileName = false;

    // Start values, as the main window's first showing gives them: the lot numbers, the moved
    // flags, the report counters, the error list (emptied, sorted, duplicates ignored) and an
    // empty status stack. The folders, BatchMode and the other flags are left alone.
    void ResetStartValues();
};

// The installed state: the one of the innermost ScopedProgramState, else one of its own with the
// start values (a tool or a test that installs none).
ProgramState& Program();

// Installs a state as the program's for the lifetime of this object.
class ScopedProgramState {
public:
    explicit ScopedProgramState(ProgramState& state);
    ~ScopedProgramState();
    ScopedProgramState(const ScopedProgramState&) = delete;
    ScopedProgramState& operator=(const ScopedProgramState&) = delete;

private:
    ProgramState* m_previous;
};

inline Collection ProgramCollection() { return { Program().MstsFolder, Program().StoreFolder }; }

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
