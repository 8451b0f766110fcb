#pragma once
// What the "Go!" benchmarks share: the engine's shell without a window (the Classic page's tree
// built from the folders and marked as the user marks it), the definition files of a folder, and
// the bare work any mover must do.

#include "content/object_tree.h"
#include "content/tree_items.h"
#include "engine/move_engine.h"
#include "engine/shell_services.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace quenby::bench {

class BenchShell : public QuietShell {
public:
    // Builds the tree from what the two folders hold now.
    void Load();
    // Every route and activity to the state, then one route with its activities to another.
    void Mark(int all, ObjectTreeNode* route, int state);
    ObjectTreeNode* FirstRoute();
    size_t RouteCount();

    ObjectTree* QuenbyObjects() override { return &tree; }
    void SelectNode(ObjectTreeNode* node) override { selected = node; }
    void SetSelectedNodeState(int state, bool) override
    {
        if (selected)
            selected->Data()->StoreInd = state;
    }

    ItemTree tree;
    ObjectTreeNode* selected = nullptr;
};

// A duplicate is never met on a generated installation; should one be, nothing is replaced.
class CancelledQuestion : public DuplicateFileQuestion {
public:
    DuplicateChoice Ask(const DuplicateFile&) override { return DuplicateChoice::Cancel; }
};

// The simulator's definition files below root, relative to it, "/" separated, in capitals. A
// round trip may put a file back into another spelling of a folder the installation has in
// several (they are one folder, as on Windows), so files are told apart as Windows would.
std::set<std::string> DefinitionFiles(const std::filesystem::path& root);
// A path relative to the installation as DefinitionFiles gives it.
std::string DefinitionKey(std::string relative);
// What any mover must do at the least: each folder made, each file renamed without replacing.
// The files are DefinitionFiles keys, found under from as they are spelt there now. Seconds.
double BareRenames(const std::vector<std::string>& files, const std::filesystem::path& from,
    const std::filesystem::path& to);

} // namespace quenby::bench
