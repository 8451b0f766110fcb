#include "shell/tree_find.h"

#include "content/content_scope.h"
#include "shell/classic_tree.h"
#include "shell/list_nodes.h"

#include <string>
#include <vector>

namespace quenby {

namespace {

    bool SameItem(const ItemSet& a, const ItemSet& b)
    {
        return a.PLevel == b.PLevel && a.PType == b.PType && a.Description == b.Description
            && a.Folder == b.Folder && a.FileName == b.FileName;
    }

    // Opens every node, reading each list that has not been read yet.
    void ExpandWholeTree(ClassicTree& tree, ContentScope& scope)
    {
        for (int i = 0; i < tree.Count(); ++i) {
            TreeNode* node = tree.NodeAt(i);
            FillListNodeOnExpand(tree, node, scope);
            if (node->ChildCount() > 0)
                tree.SetExpanded(node, true);
        }
    }

} // namespace

bool FindTextInClassicTree(
    SearchTextSet& state, ClassicTree& tree, ContentScope& scope, const void* control)
{
    if (tree.Empty()) {
        state.LastControl = control;
        state.NewSearch = false;
        state.SearchResult = 0;
        return false;
    }
    TreeNode* start = tree.Selected() ? tree.Selected() : tree.Root(0);
    int startIndex = tree.IndexOf(start);
    const ItemSet startItem = *start->Data();
    const int before = tree.Count();
    ExpandWholeTree(tree, scope);
    const bool grew = tree.Count() > before;
    if (grew) {
        // Reading the lists put nodes before it: the start node is found again by its item.
        for (int i = startIndex; i < tree.Count(); ++i) {
            if (SameItem(*tree.NodeAt(i)->Data(), startItem)) {
                startIndex = i;
                break;
            }
        }
    }
    std::vector<std::string> captions;
    captions.reserve(static_cast<size_t>(tree.Count()));
    for (const TreeNode* node : tree.Nodes())
        captions.push_back(node->Text());
    const bool found = FindTextInTree(state, captions, startIndex, control);
    for (TreeNode* node : tree.Nodes())
        tree.SetExpanded(node, false);
    TreeNode* shown = tree.NodeAt(state.NodeIndex);
    if (!shown)
        shown = tree.NodeAt(startIndex);
    for (TreeNode* parent = shown ? shown->ParentNode() : nullptr; parent;
         parent = parent->ParentNode())
        tree.SetExpanded(parent, true);
    tree.Select(shown);
    return found;
}

} // namespace quenby
