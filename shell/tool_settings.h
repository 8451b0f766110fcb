#pragma once
// The lower half of the Options menu: the MSTS folder (fixed or automatic), the viewer's
// screenshot folder, the route whose TSECTION.DAT settings are asked for, the launch settings of
// MSTS and six outside tools, and the start of Route_Riter and ConBuilder with their wait.

#include "shell/shell_links.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quenby {

class ClassicTree;
class FormControls;
struct RouteInfo;

// One outside program's launch settings, as its menu item opens them.
struct LaunchSettingsRow {
    std::string_view item; // the menu item
    std::string_view programNameLabel; // message keys
    std::string_view descriptionLabel;
    bool showParams;
    std::string_view subkey; // under SETTINGS_KEY; empty: the key itself
    std::string_view pathValue;
    std::string_view paramsValue;
};

std::span<const LaunchSettingsRow> LaunchSettingsRows();
// The row of a menu item; nullptr, after an internal error, for any other.
const LaunchSettingsRow* FindLaunchSettingsRow(std::string_view item);
std::string LaunchSettingsKey(const LaunchSettingsRow& row);

// What follows an OK of the row's dialog: MSTS enables "Launch MSTS" by its path; RailDriver
// turns "Start RD" off when its path is now empty, then refreshes the window.
void AfterLaunchSettings(
    const LaunchSettingsRow& row, FormControls& form, const std::function<void()>& refreshState);

// The MSTS folder chosen by the user, or back to automatic; only while everything is unstored.
void ChooseMstsFolder(const ShellLinks& links);
// The viewer's screenshot folder, written as "screenshotLocation" (used from the next start).
void ChooseScreenshotFolder(const ShellLinks& links);

// The route whose TSECTION.DAT settings the Routes menu opens: the selected route, or on the Easy
// page the route of the selected activity. Nothing for any other node, or with no system default
// (after its error box).
std::optional<RouteInfo> RouteForTSectionSettings(const ClassicTree& tree, int mainPage);

// The outside tools started from the Tools menu and waited for.
struct OutsideTool {
    std::string name; // the window title it is found by, and the text of its box
    std::string subkey;
    std::string pathValue;
};
OutsideTool RouteRiterTool();
OutsideTool ConBuilderTool();
// windowExists: whether a window of that class and title is open. The tool is refused with a
// warning while its window is open; otherwise it is started, Quenby waits minimised, and the tree
// counts as no longer synchronised, since the tool may have changed its files.
void StartOutsideTool(const OutsideTool& tool, const ShellLinks& links,
    const std::function<bool(const std::string& windowClass, const std::string& title)>&
        windowExists);

} // namespace quenby
