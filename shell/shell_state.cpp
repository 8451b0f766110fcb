#include "shell/shell_state.h"

namespace quenby {

namespace {
    ShellState* g_installed = nullptr;
}

ShellState& ShellProgram()
{
    if (g_installed)
        return *g_installed;
    static ShellState unowned;
    return unowned;
}

ScopedShellState::ScopedShellState(ShellState& state)
    : m_previous(g_installed)
{
    g_installed = &state;
}

ScopedShellState::~ScopedShellState() { g_installed = m_previous; }

} // namespace quenby
