#include "shell/shell_setup.h"

#include "core/ui/folder_picker.h"
#include "shell/shell_links.h"

namespace quenby {

void ConnectShellLinks()
{
    Links().SelectFolder
        = [](const std::string& start, const std::string& prompt, const std::string& suffix) {
              return SelectFolder(start, prompt, suffix);
          };
}

} // namespace quenby
