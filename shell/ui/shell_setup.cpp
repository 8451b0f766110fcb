#include "shell/shell_setup.h"

#include "core/scripted_ui.h"
#include "core/ui/control_helpers.h"
#include "core/ui/folder_picker.h"
#include "engine/ui/confirm_file_move_dialog.h"
#include "engine/ui/path_select_dialog.h"
#include "engine/ui/tsection_dialogs.h"
#include "shell/shell_links.h"
#include "tools/where_used.h"

#include <QDialog>

namespace quenby {

void ConnectShellLinks()
{
    // The survey prints its analysis of the items in error, and follows the partial-route
    // closure, through the where-used searches.
    static ToolsWhereUsedSearch whereUsed;
    SetWhereUsedSearch(&whereUsed);
    // A move that meets a differing file asks the user.
    static DialogDuplicateFileQuestion duplicateQuestion;
    SetDuplicateFileQuestion(&duplicateQuestion);
    Links().SelectFolder
        = [](const std::string& start, const std::string& prompt, const std::string& suffix) {
              return SelectFolder(start, prompt, suffix);
          };
    Links().SetUpStorageFolder = [] {
        // A dialog that nobody can answer would hold the scripted run for ever.
        if (ScriptedMessagesFromEnvironment())
            return false;
        TPathSelectDlg dialog(nullptr);
        return dialog.exec() == QDialog::Accepted;
    };
    Links().ShowTSectionChoice = [](RecordList<ConflictInfo>& rows) {
        if (ScriptedMessagesFromEnvironment())
            return false;
        TTSECTIONChoiceBoxDlg dialog(rows, MainForm());
        return dialog.exec() == QDialog::Accepted;
    };
}

} // namespace quenby
