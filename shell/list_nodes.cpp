/*
 * Keeps the list nodes of the tree in step with the list files and their index. A list is shown in
 * one of two shapes: directly under its heading, which then carries the file name, or under a list
 * node of its own when the heading has several. A list first appears as a single flagged
 * placeholder entry, which FillListNodeOnExpand later swaps for the real entries. Activation and
 * list edits go to the index or files first, and the tree is changed only once that has succeeded.
 * ApplyListEditToTree also converts between the two shapes as a kind gains or loses lists.
 */
#include "shell/list_nodes.h"

#include "content/consist_reader.h"
#include "content/content_scope.h"
#include "content/list_files.h"
#include "content/list_registry.h"
#include "content/path_reader.h"
#include "content/stock_reader.h"
#include "content/tree_items.h"
#include "core/data_files.h"
#include "core/string_list.h"
#include "shell/classic_tree.h"

#include <memory>
#include <string>

namespace quenby {

namespace {

    // A null node counts as no entry, so callers can pass a lookup result straight in. A
    // placeholder has a kind bit and no heading bit, so it counts as an entry too.
    bool IsEntry(const TreeNode* node)
    {
        return node && (node->Data()->PType & PTYPE_LIST_KINDS)
            && !(node->Data()->PType & PTYPE_HEADING);
    }

    // The node that holds the list: the node itself, or the list node or heading of an entry.
    TreeNode* ListHolder(TreeNode* node) { return IsEntry(node) ? node->ParentNode() : node; }

    // Tells a list node, whose parent heading carries the same kind, from a heading that sits
    // under something else. Null and top-level nodes give false.
    bool ParentHasKind(const TreeNode* node, uint32_t kind)
    {
        const TreeNode* parent = node ? node->ParentNode() : nullptr;
        return parent && (parent->Data()->PType & kind);
    }

    // Gives the children's items, copied in order, a level below level.
    void CopyChildren(const TreeNode* node, int32_t level, RecordList<ItemSet>& out)
    {
        for (int i = 0; i < node->ChildCount(); ++i) {
            // The whole item is copied, the placeholder flag included, so a list moved before its
            // first expansion can still be filled at its new place.
            auto copy = std::make_unique<ItemSet>(*node->ChildNode(i)->Data());
            copy->PLevel = level;
            out.push_back(std::move(copy));
        }
    }

    // Children before first keep their images, which lets a caller mark just the rows it has
    // appended.
    void ShowKindImages(ClassicTree& tree, TreeNode* node, int first, uint32_t kind)
    {
        for (int i = first; i < node->ChildCount(); ++i)
            tree.SetStateImage(node->ChildNode(i), ListKindStateImage(kind));
    }

    // The list node's entries become the heading's own, after its other children; the list node
    // goes.
    void MoveEntriesUp(ClassicTree& tree, TreeNode* heading, TreeNode* listNode, uint32_t kind)
    {
        RecordList<ItemSet> entries;
        CopyChildren(listNode, heading->Data()->PLevel + 1, entries);
        // Both positions are read before the insertion. Appending at the end leaves the list
        // node's row valid: with the list node alone at row 0 and three entries, the copies land
        // in rows 1 to 3, and removing row 0 moves them to 0 to 2.
        const int row = listNode->Row();
        const int first = heading->ChildCount();
        tree.InsertItems(heading, first, entries);
        ShowKindImages(tree, heading, first, kind);
        tree.RemoveNodes(heading, row, 1);
    }

    // Works depth first, so the nodes below are already collapsed when their parent is.
    void CollapseBelow(ClassicTree& tree, TreeNode* node)
    {
        for (int i = 0; i < node->ChildCount(); ++i)
            CollapseBelow(tree, node->ChildNode(i));
        tree.SetExpanded(node, false);
    }

    std::string ListNameInIndex(
        const Collection& roots, const ItemSet& holder, uint32_t kind, const std::string& file)
    {
        // Works on a copy because the lookup needs its own file name, and the holder's item in the
        // tree must stay as it is.
        ItemSet item = holder;
        item.FileName = file;
        RouteListsInfo info;
        FillRouteListsInfo(item, info, kind);
        AccessRouteList(roots, info, ROUTE_LIST_OPEN | ROUTE_LIST_READ);
        return info.ListName;
    }

} // namespace

int ListKindStateImage(uint32_t listKind)
{
    // The match is on the exact value, so callers mask the type with PTYPE_LIST_KINDS first; two
    // kind bits together, or an added flag, give -1.
    switch (listKind) {
    case PTYPE_EXPLORE_MODE_CONSIST:
        return 5;
    case PTYPE_MAINTENANCE_CONSIST:
        return 6;
    case PTYPE_MAINTENANCE_STOCK:
        return 8;
    case PTYPE_EXPLORE_MODE_PATH:
        return 9;
    case PTYPE_MAINTENANCE_PATH:
        return 10;
    default:
        return -1;
    }
}

bool FillListNodeOnExpand(ClassicTree& tree, TreeNode* node, ContentScope& scope)
{
    // The placeholder flag on the first child is what marks a node as unfilled. Once the
    // placeholder is gone this test fails, so expanding the node again does not read the list a
    // second time.
    if (!node || !(node->Data()->PType & PTYPE_HEADING) || node->ChildCount() == 0
        || !(node->ChildNode(0)->Data()->PType & PTYPE_FIRST_ENTRY_ONLY))
        return false;
    const ItemSet& list = *node->Data();
    // The three caches are open only around the reading of the list; they are lent by reference to
    // AddListSectionItems and handed over for closing at the end.
    auto stockCache = OpenCacheFile(scope.Roots, STOCK_CACHE_FILE);
    auto consistCache = OpenCacheFile(scope.Roots, CONSIST_CACHE_FILE);
    auto pathCache = OpenCacheFile(scope.Roots, PATH_CACHE_FILE);
    tree.RemoveNodes(node, 0, node->ChildCount());
    const uint32_t kind = list.PType & PTYPE_LIST_KINDS;
    const StringList lists = GetRouteLists(scope.Roots, list.Folder, kind, false);
    RecordList<ItemSet> entries;
    for (int i = 0; i < lists.Count(); ++i) {
        // The list is found by its file name, and its index in the registry is what
        // AddListSectionItems needs to read it.
        if (lists.Name(i) == list.FileName) {
            AddListSectionItems(scope, entries, kind, list.Folder, lists, i, *consistCache,
                *stockCache, *pathCache, -1, false);
            break;
        }
    }
    // Levels are set here relative to the node, since the same kind of list can hang under a
    // heading or one level deeper under a list node.
    for (auto& entry : entries)
        entry->PLevel = list.PLevel + 1;
    tree.InsertItems(node, 0, entries);
    ShowKindImages(tree, node, 0, kind);
    CloseCacheFile(std::move(stockCache));
    CloseCacheFile(std::move(consistCache));
    CloseCacheFile(std::move(pathCache));
    return true;
}

bool ActivateListNodes(
    ClassicTree& tree, TreeNode* node, int state, bool exclusive, const Collection& roots)
{
    // The index is changed first; if that fails, the images stay as they were.
    if (!SetListActivation(roots, node, state, exclusive))
        return false;
    // The index gave the nodes their StoreInd; their images follow it.
    const auto follow
        = [&tree](TreeNode* listNode) { tree.SetStateImage(listNode, listNode->Data()->StoreInd); };
    // A list node leads to the heading above it, while a heading is its own starting point.
    TreeNode* heading
        = ParentHasKind(node, node->Data()->PType & PTYPE_LIST_KINDS) ? node->ParentNode() : node;
    // Siblings are refreshed as well, because an exclusive activation can switch them off. A
    // heading with its own file is left out: its children are entries, whose images show their
    // kind and not a state.
    if (heading != node || node->Data()->FileName.empty()) {
        for (int i = 0; i < heading->ChildCount(); ++i)
            follow(heading->ChildNode(i));
    }
    if (!node->Data()->FileName.empty())
        follow(node);
    return true;
}

StateIconClick ClickStateIcon(
    ClassicTree& tree, TreeNode* node, const Collection& roots, bool viewerAvailable)
{
    if (!node)
        return StateIconClick::Nothing;
    const uint32_t type = node->Data()->PType;
    if ((type & PTYPE_LIST_KINDS) && (type & PTYPE_HEADING)) {
        // Without an image there is nothing to click, as on a heading that has no list of its own.
        if (node->StateIndex() == -1)
            return StateIconClick::Nothing;
        // Whatever is not shown as on gets switched on.
        const int state
            = node->StateIndex() == STORE_IND_LIST_ON ? STORE_IND_LIST_OFF : STORE_IND_LIST_ON;
        return ActivateListNodes(tree, node, state, false, roots) ? StateIconClick::ListToggled
                                                                  : StateIconClick::Nothing;
    }
    // Path kinds are missing here, so a click on a path entry does nothing.
    const uint32_t viewable
        = PTYPE_EXPLORE_MODE_CONSIST | PTYPE_MAINTENANCE_CONSIST | PTYPE_MAINTENANCE_STOCK;
    if ((type & viewable) && !(type & PTYPE_HEADING) && viewerAvailable)
        return StateIconClick::ShowInViewer;
    return StateIconClick::Nothing;
}

ListEditOutcome ApplyListEditToTree(ClassicTree& tree, TreeNode* selected, const Collection& roots,
    const RecordList<ItemSet>& current, uint32_t listKind, RouteListsInfo& info, int mode,
    MessageBoxService& box)
{
    TreeNode* node = ListHolder(tree.Find(selected));
    // The name of a heading's one list before a second joins it: the index still has it.
    std::string existingName;
    const bool newList = mode == LIST_EDITOR_NEW;
    // An entry as first child means the heading holds its list directly, the one shape that must
    // be split when a list is added.
    if (newList && node && node->ChildCount() > 0 && IsEntry(node->ChildNode(0)))
        existingName = ListNameInIndex(roots, *node->Data(), listKind, node->Data()->FileName);
    const ListEditOutcome outcome = ApplyListEdit(roots, current, node, listKind, info, mode, box);
    if (!outcome.Done)
        return outcome;

    // The old entries go, whether filled or still a placeholder; a new placeholder is added
    // further down.
    if (mode == LIST_EDITOR_EDIT) {
        if (node->ChildCount() > 0)
            tree.RemoveNodes(node, 0, node->ChildCount());
    } else if (newList) {
        TreeNode* heading = node;
        if (heading->ChildCount() > 0 && IsEntry(heading->ChildNode(0))) {
            // Room for a second list: the one the heading held gets a list node of its own.
            RecordList<ItemSet> moved;
            // The copy takes over the heading's file name and state before both are cleared on the
            // heading.
            auto listNode = std::make_unique<ItemSet>(*heading->Data());
            listNode->PLevel = heading->Data()->PLevel + 1;
            listNode->Description = existingName;
            moved.push_back(std::move(listNode));
            // The count is taken before the insertion. For a heading at level 2 with three
            // entries, the list node gets level 3 and its entries level 4; it is inserted at row
            // 0, which pushes the old entries to rows 1 to 3, where they are removed.
            const int entries = heading->ChildCount();
            CopyChildren(heading, heading->Data()->PLevel + 2, moved);
            tree.InsertItems(heading, 0, moved);
            ShowKindImages(tree, heading->ChildNode(0), 0, listKind);
            tree.RemoveNodes(heading, 1, entries);
            // An empty file name marks a heading whose children are list nodes; ActivateListNodes
            // and GetListEditRights depend on it.
            heading->Data()->FileName.clear();
            heading->Data()->StoreInd = STORE_IND_NONE;
            tree.SetStateImage(heading, -1);
        }
        // Also reached right after the split above, when the heading has one list node. From here
        // on node is the new list node, so the placeholder goes under it and not under the
        // heading.
        if (heading->ChildCount() > 0) {
            RecordList<ItemSet> added;
            auto listNode = std::make_unique<ItemSet>(*heading->Data());
            listNode->PLevel = heading->Data()->PLevel + 1;
            listNode->StoreInd = info.State;
            listNode->FileName = info.NewListFile;
            listNode->Description = info.ListName;
            added.push_back(std::move(listNode));
            tree.InsertItems(heading, heading->ChildCount(), added);
            node = heading->ChildNode(heading->ChildCount() - 1);
        } else {
            heading->Data()->FileName = info.NewListFile;
            heading->Data()->Description = info.ListName;
            heading->Data()->StoreInd = STORE_IND_LIST_ON;
            tree.SetStateImage(heading, -1);
        }
    }

    // Only the first entry is put in the tree; the flag makes FillListNodeOnExpand read the rest
    // when the node is opened.
    if (!current.empty()) {
        const ItemSet& first = *current.front();
        RecordList<ItemSet> placeholder;
        auto entry = std::make_unique<ItemSet>();
        entry->PLevel = node->Data()->PLevel + 1;
        entry->PType = listKind | PTYPE_FIRST_ENTRY_ONLY;
        entry->StoreInd = first.StoreInd;
        entry->Description = first.Description;
        entry->FileName = first.FileName;
        entry->Folder = node->Data()->Folder;
        placeholder.push_back(std::move(entry));
        tree.InsertItems(node, 0, placeholder);
        tree.SetNodeText(node->ChildNode(0), first.Description);
        ShowKindImages(tree, node, 0, listKind);
        // Only a list node shows the list's name; a heading that holds its list directly keeps its
        // own text.
        if (info.NameChanged && ParentHasKind(node, listKind)) {
            node->Data()->Description = info.ListName;
            tree.SetNodeText(node, info.ListName);
        }
        return outcome;
    }

    // With no entries to show, a heading stays in the tree but gives up its file, state and image.
    if (outcome.EntriesLeft == 0 || !ParentHasKind(node, listKind)) {
        node->Data()->FileName.clear();
        node->Data()->StoreInd = STORE_IND_NONE;
        tree.SetStateImage(node, -1);
        return outcome;
    }
    // The heading is fetched and selected before the removal, because node can't be used
    // afterwards and the selection should not rest on it.
    TreeNode* heading = node->ParentNode();
    tree.Select(heading);
    tree.RemoveNodes(heading, node->Row(), 1);
    if (outcome.EntriesLeft == 1 && heading->ChildCount() == 1) {
        // A kind left with one list: the heading holds it again, active.
        TreeNode* remaining = heading->ChildNode(0);
        // The file name is taken over first, since MoveEntriesUp removes the remaining list node.
        heading->Data()->FileName = remaining->Data()->FileName;
        heading->Data()->StoreInd = STORE_IND_LIST_ON;
        tree.SetStateImage(heading, STORE_IND_LIST_ON);
        MoveEntriesUp(tree, heading, remaining, listKind);
        CollapseBelow(tree, heading);
    }
    return outcome;
}

} // namespace quenby
