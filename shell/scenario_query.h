#pragma once
// The question whether to save the marks as a scenario before they are lost, the save itself, and
// the choice of the default scenario.

#include "shell/classic_tree.h"

#include <functional>
#include <string>

namespace quenby {

// The file chosen in the save dialog (start file and folder given); empty when cancelled.
using ChooseScenarioFile
    = std::function<std::string(const std::string& file, const std::string& folder)>;

// False, after its message, when the file would lie in the MSTS or the storage folder.
bool CheckScenarioFolder(const std::string& file);
// Save: to the current scenario file when it exists, else Save As. True when the file was written.
bool SaveScenario(ClassicTree& tree, const ChooseScenarioFile& choose);
bool SaveScenarioAs(ClassicTree& tree, const ChooseScenarioFile& choose);
// 1 when nothing was asked, else IDYES, IDNO or IDCANCEL. A Yes whose save did not happen counts
// as Cancel, so that no caller throws unsaved marks away.
int QuerySaveScenario(ClassicTree& tree, const ChooseScenarioFile& choose);

// "Use Default Scenario" clicked: a named default scenario is dropped; otherwise the file that
// choose gives (empty: none chosen) becomes the default when it reads as a scenario, the reader
// having said why when it does not. True when a default scenario is named afterwards.
bool ToggleDefaultScenario(const std::function<std::string()>& choose);
// The warning for a recent file that is gone.
std::string MissingScenarioFileText(const std::string& file);

} // namespace quenby
