#pragma once
// What the engine asks of the main window, of the Easy page, of the reports above it and of the
// user. main fills one EngineServices and every entry point of the engine is handed it; a service
// an operation needs and was not given is an internal error shown to the user, and the operation
// refuses. Work that legitimately runs without the window passes a stand-in, in plain sight.

#include "content/object_tree.h"
#include "core/string_list.h"

#include <string>

namespace quenby {

class ShellServices {
public:
    virtual ~ShellServices() = default;
    // The Classic page's object tree; null when there is none.
    virtual ObjectTree* QuenbyObjects() = 0;
    // Frees the nodes' data and fills the tree again: from what the two folders hold now for the
    // scenario "0", no list and index -1.
    virtual void LoadObjectTree(const std::string& scenarioFile, int index) = 0;
    // Caption, buttons, menus and the current page brought up to date.
    virtual void RefreshMainFormState() = 0;
    virtual void ShowSelectedNodeInformation() = 0;
    // Asks whether to save a changed scenario: 6 Yes, 7 No, 2 Cancel, 1 when it did not ask.
    // sender: the control that asked, or null.
    virtual int QuerySaveScenario(const void* sender) = 0;
    // The Classic page's tabs: whether "Simulation" (page 0) shows, and showing it.
    virtual bool SimulationTabShown() const = 0;
    virtual void ShowSimulationTab() = 0;
    // The file name of the open-scenario dialog becomes empty.
    virtual void ClearOpenScenarioFileName() = 0;
    // Makes the node the tree's selected node and gives it, as the user's marking would, the
    // state 1 In Use or 2 in store ("only": every route goes to the store first).
    virtual void SelectNode(ObjectTreeNode* node) = 0;
    virtual void SetSelectedNodeState(int state, bool only) = 0;
    // Selects and marks In Use the first route node of each of the six default route folders;
    // false when one has no node (each such route is reported as an error entry).
    virtual bool SelectDefaultRoutes() = 0;
    // The main window's page: 0 the Easy page, 1 the Classic page; and the Easy page's tab
    // (1 the Explore tab).
    virtual int MainPage() const = 0;
    virtual int ActivityExploreTab() const = 0;
};

// A shell that changes nothing: no tree, nothing refreshed, no scenario question asked. For work
// without a window, named where it is passed; others derive from it and override only what they
// need.
class QuietShell : public ShellServices {
public:
    ObjectTree* QuenbyObjects() override { return nullptr; }
    void LoadObjectTree(const std::string&, int) override { }
    void RefreshMainFormState() override { }
    void ShowSelectedNodeInformation() override { }
    int QuerySaveScenario(const void*) override { return 1; }
    bool SimulationTabShown() const override { return true; }
    void ShowSimulationTab() override { }
    void ClearOpenScenarioFileName() override { }
    void SelectNode(ObjectTreeNode*) override { }
    void SetSelectedNodeState(int, bool) override { }
    bool SelectDefaultRoutes() override { return true; }
    int MainPage() const override { return 1; }
    int ActivityExploreTab() const override { return 0; }
};

// The Easy page's part in an explore session while the simulator runs.
class ExploreServices {
public:
    virtual ~ExploreServices() = default;
    // Called on every poll of the wait: mode 1 gives 1 while the session's marker file exists
    // and, once it is gone, finishes the explore activity and gives 0; mode 0 gives 0.
    virtual int ExploreWaitCallback(int mode) = 0;
    // The temporary activity becomes an ordinary one and the base activity goes back into the
    // MSTS folder.
    virtual void FinishExploreActivity() = 0;
    // Deletes the temporary explore files of the route from both folders; with a name list,
    // only when the list held such a name (they are taken out of it).
    virtual void DeleteExploreTempFiles(const std::string& routeFolder, StringList* names) = 0;
    // Writes the set-up's explore service, activity and marker into the MSTS folder and stores
    // the base activity for the session; false (reported, nothing left behind) when it failed.
    virtual bool GenerateExploreActivity() = 0;
    // After a waited session that reloaded a saved explore: the saved explores listed again and
    // the chosen one reloaded.
    virtual void ReloadSavedExplores() = 0;
};

class WhereUsedSearch;
class DuplicateFileQuestion;

// What an engine operation is given; null: not wired (an internal error where it is needed).
struct EngineServices {
    ShellServices* shell = nullptr;
    ExploreServices* explore = nullptr;
    WhereUsedSearch* whereUsed = nullptr;
    DuplicateFileQuestion* duplicateQuestion = nullptr;
};

} // namespace quenby
