#pragma once
// The main window's enabled commands, captions, pictures, labels and caption, recomputed from the
// tree, the pages, the shared flags and a few settings after every change (nothing is
// remembered between calls), and the saved option values put into the window.

#include "shell/classic_tree.h"
#include "shell/form_controls.h"
#include "shell/program_services.h"

#include <functional>
#include <string>

namespace quenby {

// Page indexes of the window's page controls.
inline constexpr int MAIN_PAGE_EASY = 0;
inline constexpr int MAIN_PAGE_CLASSIC = 1;
inline constexpr int CLASSIC_TAB_SIMULATION = 0;
inline constexpr int CLASSIC_TAB_MAINTENANCE = 1;

// Bit 1: the node's list may be edited; bit 2: a new list of its kind may be created.
int GetListEditRights(const TreeNode* node);

// The main window's caption by the scenario, the store state and the synchronised mark.
std::string BuildMainFormCaption();

// easyRefresh: the Easy page's half, called when that page shows.
void RefreshMainFormState(
    FormControls& form, const ClassicTree& tree, const EasyPageRefresh& easyRefresh);
void RefreshClassicPageState(FormControls& form, const ClassicTree& tree);

void ApplySettingsToMainForm(FormControls& form);

// False for a command whose link is empty (its part is not wired): the list editors, the viewer,
// Find.
bool CommandWired(std::string_view name, const ShellLinks& links);

} // namespace quenby
