#pragma once
// Everything the program's operations reach above their own floor, in one object that main makes
// and fills before the window starts: the engine's services (the main window's shell part, the
// explore services, the where-used searches, the duplicate-file question), the shell's links to
// other folders' operations, the hooks and the Easy page's refresh.
// An operation is handed it (or the part it needs); a service it needs and finds empty is an
// internal error shown to the user, and the operation refuses its step.

#include "engine/shell_services.h"
#include "shell/shell_hooks.h"
#include "shell/shell_links.h"

#include <functional>

namespace quenby {

class FormControls;
class ClassicTree;

// The Easy page's half of the window's refresh.
using EasyPageRefresh = std::function<void(FormControls&, const ClassicTree&)>;

struct ProgramServices {
    EngineServices engine;
    ShellLinks links;
    ShellHookSet hooks;
    EasyPageRefresh easyRefresh;
};

// The hooks and the Easy page's refresh as they are before a main window is connected (and for
// tests and benchmarks that run without one): no language module (the language menu stays off),
// no background, no splash work, nothing of the Easy page to refresh, no saved games looked for,
// no viewer windows and nothing shown in a viewer. ConnectMainForm replaces every one.
void FillWindowlessHooks(ProgramServices& services);

} // namespace quenby
