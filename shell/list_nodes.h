#pragma once
// The list part of the Classic page's tree: headings and list nodes filled on first expansion,
// their state images, switching a list on or off, and the reshaping of a kind's list nodes after a
// list editor's OK.

#include "core/collection.h"
#include "core/item_set.h"
#include "core/record_lists.h"
#include "tools/list_editing.h"

#include <cstdint>

namespace quenby {

class ClassicTree;
class TreeNode;
struct ContentScope;

// The state image of a list kind's entries: 5, 6, 8, 9 or 10; -1 for any other value.
int ListKindStateImage(uint32_t listKind);

// Replaces the placeholder entry of a heading or list node by the whole list, each entry with the
// image of its kind. Does nothing for a node whose first child is no placeholder (already filled,
// a heading of list nodes, no list). A node whose list is no longer registered is left empty.
// True when the node was filled.
bool FillListNodeOnExpand(ClassicTree& tree, TreeNode* node, ContentScope& scope);

// Activate / DeActivate / Activate ... Only on a node: the index and the tree's StoreInd and state
// images together. Entries and nodes of no list kind change nothing (false).
bool ActivateListNodes(
    ClassicTree& tree, TreeNode* node, int state, bool exclusive, const Collection& roots);

// What a left click on a node's state image does.
enum class StateIconClick { Nothing, ListToggled, ShowInViewer };
// A heading or list node with an image toggles its list (not exclusively); an entry of a consist
// or stock list asks for the viewer when one is available.
StateIconClick ClickStateIcon(
    ClassicTree& tree, TreeNode* node, const Collection& roots, bool viewerAvailable);

// The whole OK of a list editor in Edit or New mode: the files (ApplyListEdit), then the tree's
// list nodes of the kind brought into the shapes the tree builder makes. The selected node is the
// list node, its heading or one of its entries.
ListEditOutcome ApplyListEditToTree(ClassicTree& tree, TreeNode* selected, const Collection& roots,
    const RecordList<ItemSet>& current, uint32_t listKind, RouteListsInfo& info, int mode,
    MessageBoxService& box);

} // namespace quenby
