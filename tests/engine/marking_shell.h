#pragma once
// A shell whose tree is built from the two folders as the Classic page builds it, and whose
// marking follows the Classic page's rules: a route takes its activities along, and an activity
// put In Use brings its stored route with it.

#include "content/content_state.h"
#include "content/tree_items.h"
#include "core/text.h"
#include "tests/engine/fake_shell.h"

#include <string>

namespace quenby::testing {

class MarkingShell : public FakeShell {
public:
    void LoadFromFolders()
    {
        RecordList<ItemSet> items;
        ContentScope scope = ProgramContentScope();
        BuildTreeItems(scope, items, LIST_MODE_SIMULATION, true, true);
        tree = ItemTree(items);
    }

    void SetSelectedNodeState(int state, bool only) override
    {
        FakeShell::SetSelectedNodeState(state, only);
        if (!selected)
            return;
        if (only)
            for (ObjectTreeNode* node : NodesInDisplayOrder(tree))
                if (node->Data()->PType & (PTYPE_ROUTE | PTYPE_ACTIVITY))
                    node->Data()->StoreInd = STORE_IND_IN_STORE;
        ItemSet& item = *selected->Data();
        item.StoreInd = state;
        if (item.PType & PTYPE_ROUTE) {
            for (int i = 0; i < selected->ChildCount(); ++i) {
                ObjectTreeNode* heading = selected->Child(i);
                if (!(heading->Data()->PType & PTYPE_ACTIVITY))
                    continue;
                for (int j = 0; j < heading->ChildCount(); ++j)
                    heading->Child(j)->Data()->StoreInd = state;
            }
        } else if (item.PType == PTYPE_ACTIVITY && state == STORE_IND_IN_USE) {
            ObjectTreeNode* heading = selected->Parent();
            ObjectTreeNode* route = heading ? heading->Parent() : nullptr;
            if (route && route->Data()->StoreInd == STORE_IND_IN_STORE)
                route->Data()->StoreInd = STORE_IND_IN_USE;
        }
    }

    // Every route and activity node to the state.
    void MarkAll(int state)
    {
        for (ObjectTreeNode* node : NodesInDisplayOrder(tree))
            if ((node->Data()->PType & (PTYPE_ROUTE | PTYPE_ACTIVITY))
                && !(node->Data()->PType & PTYPE_HEADING))
                node->Data()->StoreInd = state;
    }

    ObjectTreeNode* FindNode(uint32_t kind, const std::string& folder, const std::string& file)
    {
        for (ObjectTreeNode* node : NodesInDisplayOrder(tree)) {
            const ItemSet& item = *node->Data();
            if (item.PType == kind && SameText(item.Folder, folder)
                && SameText(item.FileName, file))
                return node;
        }
        return nullptr;
    }

    void Mark(ObjectTreeNode* node, int state)
    {
        SelectNode(node);
        SetSelectedNodeState(state, false);
    }
};

} // namespace quenby::testing
