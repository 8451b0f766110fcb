#pragma once
// Program-wide state that every subsystem reads and several write. Only the interface thread
// touches it (workers that parse ahead touch nothing but their own results), so nothing here is
// locked. The shell gives it its start values when the main window is first shown; higher folders
// keep their own shared lists beside their types.

#include "core/collection.h"
#include "core/string_list.h"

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

} // namespace quenby
