#pragma once
// The shell's part of the program's state: start-up, the main timer, the object tree, the Easy
// page's memory and the viewer switches. The program's start-up owns it and installs it for the
// program's lifetime (ScopedShellState); the main window's first showing gives it its start
// values. Nothing below the shell sees it.

#include "core/item_set.h"
#include "core/record_lists.h"
#include "tools/find_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace quenby {

class TextPane;

// The remembered node of the object tree.
struct TreeSelectionInfo {
    std::string Folder; // empty: nothing remembered
    int32_t PType = 0; // masked with PTYPE_SELECTION_BITS
    std::string FileName; // routes only
};

// An Information view that the main timer shows on its next tick. The item is a copy: the list or
// tree it came from may be rebuilt before the tick.
struct PendingItemInfo {
    std::optional<ItemSet> Item;
    TextPane* Pane = nullptr; // the pane's owner forgets the request before the pane goes
};

// One installed locale for which a language module may exist.
struct LanguageSet {
    int Lcid = 0;
    std::string Abbreviation; // three letters: the module's extension
    std::string LanguageName; // cut before its first "("
    std::string NativeName;
    bool Available = false; // a usable module exists
};

struct ShellState {
    bool StartupAborted = false; // start-up ends the program (another instance)
    // The start's check of the storage folder made its missing data folder: the old list files
    // are converted once.
    bool DataFolderMadeAtStart = false;
    // What the program ends with: a batch job that was not done gives 1.
    int ExitStatus = 0;
    bool FirstTickPending = false;
    bool InitialLoadPending = true;
    bool CloseSilently = false; // the next close asks no save question
    bool TreeClearing = false; // the tree is being rebuilt: its change events are ignored
    bool ScenarioModified = false; // the marks differ from the loaded scenario
    // An outside tool may have changed files: the next list-editor close refreshes the window.
    bool MainFormRefreshPending = true;
    bool EasyBackgroundSuppressed = false; // "Easy Suppress Image"
    bool MwgfxAvailable = false; // the route picture of the Easy page can be converted
    bool ViewerControlRegistered = false;
    bool ViewerSuppressed = false;
    // Requests from one viewer window to all of them.
    bool ViewerShiftHeld = false;
    bool CloseViewersRequested = false;
    bool MinimiseViewersRequested = false;
    bool FormResizeRan = false; // the Easy page's layout ran (a language switch asks)
    std::string SviewExePath;
    std::string ScreenshotFolder;
    // The Easy page's last route choice: a click on the same row and tab rebuilds nothing.
    std::string EasyLastRouteText;
    int EasyLastRouteIndex = -1;
    int EasyLastTabIndex = -1;
    TreeSelectionInfo LastTreeSelection;
    PendingItemInfo PendingInfo;
    // The languages with a usable module, sorted by name; built once at start-up.
    RecordList<LanguageSet> LanguageList;
    int CurrentLanguageId = 0; // the locale whose module is loaded; 0: none
    // The loaded module's texts of the windows' controls by "Form.Control.Property"; empty: the
    // texts the windows were built with.
    std::unordered_map<std::string, std::string> ControlTexts;
    // The one search of Find and Find Next, shared by the main window and the list editors.
    SearchTextSet SearchState;
};

// The installed state: the one of the innermost ScopedShellState, else one of its own (a test
// that installs none).
ShellState& ShellProgram();

// Installs a state as the shell's for the lifetime of this object.
class ScopedShellState {
public:
    explicit ScopedShellState(ShellState& state);
    ~ScopedShellState();
    ScopedShellState(const ScopedShellState&) = delete;
    ScopedShellState& operator=(const ScopedShellState&) = delete;

private:
    ShellState* m_previous;
};

} // namespace quenby
