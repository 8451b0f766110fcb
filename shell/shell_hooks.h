#pragma once
// The places where start-up, the main timer and the close call work that lives beside the
// window: the language choice, the Easy page's background and lists, the splash work, the check
// for newly saved games and the viewer windows. ConnectMainForm fills every hook; an empty hook is
// an internal error where it is called.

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
};

} // namespace quenby
