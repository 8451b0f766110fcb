#pragma once
// The seventeen check items of the Options menu: each stores its new check state as its
// registry value, and a few bring the running program into line at once.

#include <functional>
#include <span>
#include <string_view>

namespace quenby {

class FormControls;

struct OptionToggle {
    std::string_view item; // the menu item's name
    std::string_view value; // its boolean value under the settings key
};

// In menu order.
std::span<const OptionToggle> OptionToggles();

// What the extra steps of a few toggles need of the window.
struct OptionToggleWindow {
    std::function<void()> refreshState; // the main window's state refresh on the tree
    std::function<void()> showEasyBackground;
    std::function<void()> formResize;
};

// The click of an option item; checked is its state after the automatic toggle. An item that is
// not an option is an internal error and writes nothing.
void OptionToggleClick(
    std::string_view item, bool checked, FormControls& form, const OptionToggleWindow& window);

} // namespace quenby
