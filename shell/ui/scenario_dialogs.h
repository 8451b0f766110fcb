#pragma once
// The two file dialogs of scenario files, shown over the main window, or answered from the script
// in the scripted mode, where nobody is at the screen to answer them.

#include <string>

namespace quenby {

class ScriptedMessageBox;

// The save dialog ("Save Quenby Scenario"), starting at the file or, without one, in the folder:
// the chosen file in Windows form with the extension QBS added when it had none, empty when
// cancelled. It asks before an existing file is replaced.
std::string ShowSaveScenarioDialog(
    const std::string& file, const std::string& folder, ScriptedMessageBox* script);
// The open dialog under its title, starting in the folder: an existing file, empty when cancelled.
std::string ShowOpenScenarioDialog(
    const std::string& title, const std::string& folder, ScriptedMessageBox* script);

} // namespace quenby
