#pragma once
// Route Control swaps whole routes in and out of the MSTS route folder "RtCntrl-route". Before the
// command line starts it, its launch path must be known and no file of the route in that folder
// may lie in the storage folder: the tool must never swap out a route that is partly stored.

#include "shell/shell_links.h"

#include <functional>
#include <string>

namespace quenby {

inline const std::string ROUTE_CONTROL_KEY = "SOFTWARE\\Holvane\\Quenby\\Route Control";
inline const std::string ROUTE_CONTROL_FOLDER = "RtCntrl-route";

// True when "RC EXE Path" is set, possibly after the user was asked and set it in the launch
// settings dialog that editSettings shows; false after the error box.
bool CheckRouteControlPath(const std::function<void()>& editSettings);
// False, after the error box that names the route, when files of the route in the Route Control
// folder lie in the storage folder; true (after a warning) when stored files are found but the
// route's name cannot be read.
bool CheckRouteControlRoute();
// Both checks, then Route Control is started without waiting. False when a check refused or the
// start failed (reported by the launcher).
bool StartRouteControl(const ShellLinks& links, const std::function<void()>& editSettings);

} // namespace quenby
