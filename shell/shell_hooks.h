#pragma once
// The places where start-up, the main timer and the close call work of parts that are not built
// yet: the language choice, the Easy page's background and lists, the splash work, the check for
// newly saved games and the viewer windows. Each is called where its part will stand. main fills
// every hook, with a stand-in of its own while the part is not built; an empty hook is an
// internal error where it is called.

#include <functional>

namespace quenby {

struct ShellHookSet {
    // True when a language module was chosen and loaded (then the language menu stays on).
    std::function<bool()> ChooseStartupLanguage;
    std::function<void()> ShowEasyBackground;
    // The modal splash work: data folder, one-time conversion, cache rebuilds, lot number,
    // command line.
    std::function<void()> RunStartupWork;
    std::function<void()> RefreshEasyPage;
    std::function<void()> CheckForNewActivitySaves;
    std::function<void(bool closeAll)> ServiceViewerWindows;

    // The places of the Classic page's tools whose parts are not built yet. These are left empty
    // until their part fills them: the window keeps the commands that call one disabled while it
    // is empty, so none is shown enabled and does nothing.
    // The list editors, modal over the main window: mode 0 views all, 1 edits the selected list,
    // 2 makes a new list of the selected node's kind; they refresh the window when they close.
    std::function<void(int mode)> ShowConsistListsEditor;
    std::function<void(int mode)> ShowStockListsEditor;
    std::function<void(int mode)> ShowPathListsEditor;
    // Find opens the find dialog for the control (the window's active control, a QWidget) and
    // searches it; Find Next goes on from the last match, or opens the dialog when CanFindNext is
    // false for the control.
    std::function<void(void* control)> Find;
    std::function<void(void* control)> FindNext;
    std::function<bool(const void* control)> CanFindNext;
};

} // namespace quenby
