#include "shell/shell_links.h"

namespace quenby {

ShellLinks& Links()
{
    static ShellLinks links;
    return links;
}

} // namespace quenby

#include "shell/shell_hooks.h"

namespace quenby {

ShellHookSet& ShellHooks()
{
    static ShellHookSet hooks;
    return hooks;
}

} // namespace quenby
