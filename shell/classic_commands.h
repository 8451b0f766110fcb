#pragma once
// The Classic page's commands that are more than one call: "Prepare" for the MSTS editing tools,
// the option boxes of the two tabs with the settings they write, and the list entries.

#include "shell/classic_tree.h"
#include "shell/form_controls.h"
#include "shell/program_services.h"

#include <functional>
#include <string>
#include <string_view>

namespace quenby {

// What "Prepare" needs of the window.
struct PrepareWindow {
    std::function<int()> querySaveScenario; // IDYES, IDNO, IDCANCEL or 1
    std::function<int()> screenWidth;
    std::function<int()> screenHeight;
    std::function<void()> closeSilently; // closes the main window without the save question
};

// "Prepare": asks, unstores everything or applies the marks in maintenance mode with the ticked
// boxes of the Maintenance tab and, when "Launch MSTS Editor" is ticked, checks the screen (the
// display settings may be opened until it is large enough), starts the MSTS editor from the MSTS
// folder and closes the window. True when the window was closed.
bool PrepareForMaintenance(FormControls& form, ClassicTree& tree, const PrepareWindow& window,
    const ProgramServices& services);

// A click on one of the option boxes of the Classic page: the setting it writes and the boxes it
// changes. True when the window must refresh its state.
// A name that is not one of them is an internal error.
bool ClassicOptionClicked(FormControls& form, const ClassicTree& tree, std::string_view box);

// The list editor for the node in the mode (1 edit, 2 new), when the node's rights allow the
// mode: a maintenance stock list opens the stock editor, a consist list the consist editor, a
// path list the path editor; any other node opens nothing. True when one opened.
bool OpenListEditorForNode(const TreeNode* node, int mode, const ShellLinks& links);
// The edit entries: edit the node's list when it may be edited, else a new list when allowed.
bool EditSelectedList(const TreeNode* node, const ShellLinks& links);

} // namespace quenby
