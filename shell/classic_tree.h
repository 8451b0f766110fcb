#pragma once
// The Classic page's object tree: the nodes, each owning one ItemSet, with their state images,
// expansion and the selection. The logic works on this tree; the window's view is a model over it
// and is told of every change through the observer.

#include "content/object_tree.h"
#include "core/item_set.h"
#include "core/record_lists.h"
#include "core/shared_state.h"
#include "shell/shell_state.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace quenby {

class ClassicTree;
class TextPane;

// A node kept across events: it resolves through its tree to the node while that lives, and to
// nothing once a rebuild or a removal freed it. Ids are never reused within a tree.
struct TreeNodeHandle {
    uint64_t Id = 0; // 0: no node
    bool operator==(const TreeNodeHandle&) const = default;
};

class TreeNode : public ObjectTreeNode {
public:
    ItemSet* Data() const override { return m_item.get(); }
    int ChildCount() const override { return static_cast<int>(m_children.size()); }
    ObjectTreeNode* Child(int index) const override { return m_children[index].get(); }
    ObjectTreeNode* Parent() const override { return m_parent; }

    TreeNode* ChildNode(int index) const { return m_children[index].get(); }
    TreeNode* ParentNode() const { return m_parent; }
    int Row() const { return m_row; } // position among its siblings (a root's among the roots)
    int Level() const { return m_level; } // 0 for a root
    const std::string& Text() const { return m_text; }
    // The state image; -1 for none.
    int StateIndex() const { return m_stateIndex; }
    bool Expanded() const { return m_expanded; }
    TreeNodeHandle Handle() const { return { m_id }; }

private:
    friend class ClassicTree;
    std::unique_ptr<ItemSet> m_item;
    std::string m_text;
    int m_stateIndex = -1;
    bool m_expanded = false;
    int m_row = 0;
    int m_level = 0;
    int m_index = -1; // in display order, while the tree's order is current
    uint64_t m_id = 0;
    TreeNode* m_parent = nullptr;
    std::vector<std::unique_ptr<TreeNode>> m_children;
};

// What the view learns of the tree. Rows are those of the parent's children (the roots for a
// null parent), first and last included.
class TreeObserver {
public:
    virtual ~TreeObserver() = default;
    virtual void TreeAboutToReset() = 0;
    virtual void TreeReset() = 0;
    virtual void NodesAboutToBeInserted(TreeNode* parent, int first, int last) = 0;
    virtual void NodesInserted(TreeNode* parent, int first, int last) = 0;
    virtual void NodesAboutToBeRemoved(TreeNode* parent, int first, int last) = 0;
    virtual void NodesRemoved(TreeNode* parent, int first, int last) = 0;
    virtual void NodeChanged(TreeNode* node) = 0; // text or state image
    virtual void NodeExpansionChanged(TreeNode* node) = 0;
    virtual void SelectionChanged(TreeNode* node) = 0; // nullptr: nothing selected
};

class ClassicTree : public ObjectTree {
public:
    ClassicTree() = default;
    ClassicTree(const ClassicTree&) = delete;
    ClassicTree& operator=(const ClassicTree&) = delete;

    int TopLevelCount() const override { return static_cast<int>(m_roots.size()); }
    ObjectTreeNode* TopLevel(int index) const override { return m_roots[index].get(); }
    TreeNode* Root(int index) const { return m_roots[index].get(); }
    bool Empty() const { return m_roots.empty(); }
    // Every node, a parent before its children. Kept between changes of the tree's shape; the
    // reference lasts until the next insert, removal or rebuild.
    const std::vector<TreeNode*>& Nodes() const;
    int Count() const { return static_cast<int>(m_live.size()); }
    // The node at an absolute index in display order, nullptr past the end; and a node's index,
    // -1 for one that is not a node of this tree.
    TreeNode* NodeAt(int index) const;
    int IndexOf(const ObjectTreeNode* node) const;
    // The node of this tree that node is, nullptr for any other pointer (it is not followed).
    TreeNode* Find(const ObjectTreeNode* node) const;
    TreeNode* Resolve(TreeNodeHandle handle) const;

    void SetObserver(TreeObserver* observer) { m_observer = observer; }

    // Frees every node and its item; false (an internal error, nothing freed) while a walk holds
    // the nodes.
    bool Clear();
    // One node per record, in list order, parents chosen by PLevel; takes every record (the
    // list's slots are emptied). Expands the roots afterwards.
    void FillFromItemList(RecordList<ItemSet>& items);
    // The records, in tree order, become new nodes at row of parent's children (the roots for a
    // null parent; a row past the end appends): the first record's PLevel is the level of the
    // new children, deeper ones go below them as in FillFromItemList. Takes every record; gives
    // how many children parent gained.
    int InsertItems(TreeNode* parent, int row, RecordList<ItemSet>& items);
    // Frees count children of parent from row on, with everything below them; a selection among
    // them goes. False (nothing freed) for rows that parent lacks and, as an internal error, while
    // a walk holds the nodes.
    bool RemoveNodes(TreeNode* parent, int row, int count);

    // The node text by "View by File Name"; recomputed for every node by RefreshTexts.
    static std::string NodeText(const ItemSet& item);
    void RefreshTexts();

    // A mark: StoreInd and state image together.
    void SetNodeState(TreeNode* node, int state);
    // The state image alone (-1 for none), and the caption alone; the item is left as it is.
    void SetStateImage(TreeNode* node, int index);
    void SetNodeText(TreeNode* node, const std::string& text);

    TreeNode* Selected() const { return m_selected; }
    void Select(TreeNode* node); // nullptr clears the selection
    void SetExpanded(TreeNode* node, bool expanded);
    void ExpandAll();

private:
    using Children = std::vector<std::unique_ptr<TreeNode>>;
    Children& ChildrenOf(TreeNode* parent) { return parent ? parent->m_children : m_roots; }
    std::unique_ptr<TreeNode> MakeNode(std::unique_ptr<ItemSet> item, TreeNode* parent);
    // Builds the records into subtrees whose tops are children of parent, in order.
    Children BuildSubtrees(TreeNode* parent, RecordList<ItemSet>& items);
    void Forget(TreeNode* node);
    void NotifyChanged(TreeNode* node);
    Children m_roots;
    TreeNode* m_selected = nullptr;
    TreeObserver* m_observer = nullptr;
    uint64_t m_lastId = 0;
    std::unordered_map<const ObjectTreeNode*, TreeNode*> m_live;
    std::unordered_map<uint64_t, TreeNode*> m_byId;
    // Display order, made again on first use after a change of shape.
    mutable std::vector<TreeNode*> m_order;
    mutable bool m_orderStale = false;
};

// The four counters of a node's direct children by StoreInd.
struct ChildStateCounts {
    int InStore = 0; // 2
    int InUse = 0; // 1
    int ListsOn = 0; // 12
    int ListsOff = 0; // 11
};
void CountChildStates(const ObjectTreeNode* node, ChildStateCounts& counts, bool reset);

// An item's name with its file in parentheses when they differ; "0" stands for none.
std::string FormatNameWithFile(const std::string& name, const std::string& file);

// --- Marks -----------------------------------------------------------------------------------
// A route and its activities always take the same mark; an activity put In Use takes its route
// with it. Every change clears TreeSynchronised and sets ScenarioModified.
void SetActivityNodeState(ClassicTree& tree, TreeNode* node, int state);
void SetRouteNodeState(ClassicTree& tree, TreeNode* node, int state);
// The selected node; with only, every route and activity is stored first. maintenanceTab and
// partialRoute describe the Classic page: marking an activity on the Maintenance tab ticks
// "Partial Route" (partialRoute is set and the setting written).
void SetSelectedNodeState(
    ClassicTree& tree, int state, bool only, bool maintenanceTab, bool* partialRoute);
// True when all six default routes are route nodes; a warning box per missing one.
bool CheckDefaultRoutesPresent(const ClassicTree& tree);
// Selects and marks each default route In Use; missing ones are error entries in the pane.
bool SelectDefaultRoutes(ClassicTree& tree, TextPane* pane, bool maintenanceTab);
void ReapplyActivitiesOfStoredRoutes(ClassicTree& tree);

// --- Selection memory ------------------------------------------------------------------------
void SaveTreeSelection(const ClassicTree& tree, TreeSelectionInfo& info, bool write);
// Selects the best match, collapses it and gives its absolute index (0 when none).
int RestoreTreeSelection(bool easyPageShown, ClassicTree& tree, const TreeSelectionInfo& info);
// Reads "Last Node Folder", "Last Node FileName" and "Last Node PType".
TreeSelectionInfo ReadTreeSelectionSettings();

} // namespace quenby
