#include "shell/classic_tree.h"

#include "core/messages.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/status.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "shell/shell_state.h"

#include <algorithm>
#include <iterator>

namespace quenby {

namespace {
    constexpr int MAX_TREE_DEPTH = 5;

    void CollectNodes(TreeNode* node, std::vector<TreeNode*>& out)
    {
        out.push_back(node);
        for (int i = 0; i < node->ChildCount(); ++i)
            CollectNodes(node->ChildNode(i), out);
    }

    std::string LastPart(const std::string& path) { return ExtractFileName(path); }
} // namespace

const std::vector<TreeNode*>& ClassicTree::Nodes() const
{
    if (m_orderStale) {
        m_order.clear();
        m_order.reserve(m_live.size());
        for (const auto& root : m_roots)
            CollectNodes(root.get(), m_order);
        for (size_t i = 0; i < m_order.size(); ++i)
            m_order[i]->m_index = static_cast<int>(i);
        m_orderStale = false;
    }
    return m_order;
}

TreeNode* ClassicTree::NodeAt(int index) const
{
    const auto& nodes = Nodes();
    return index >= 0 && index < static_cast<int>(nodes.size()) ? nodes[index] : nullptr;
}

int ClassicTree::IndexOf(const ObjectTreeNode* node) const
{
    const TreeNode* found = Find(node);
    if (!found)
        return -1;
    Nodes();
    return found->m_index;
}

TreeNode* ClassicTree::Find(const ObjectTreeNode* node) const
{
    const auto it = m_live.find(node);
    return it == m_live.end() ? nullptr : it->second;
}

TreeNode* ClassicTree::Resolve(TreeNodeHandle handle) const
{
    const auto it = m_byId.find(handle.Id);
    return it == m_byId.end() ? nullptr : it->second;
}

bool ClassicTree::Clear()
{
    if (NodesHeld()) {
        ShowInternalError("ClassicTree", __LINE__, "Clear");
        return false;
    }
    if (m_observer)
        m_observer->TreeAboutToReset();
    m_selected = nullptr;
    m_roots.clear();
    m_live.clear();
    m_byId.clear();
    m_order.clear();
    m_orderStale = false;
    if (m_observer) {
        m_observer->TreeReset();
        m_observer->SelectionChanged(nullptr);
    }
    return true;
}

std::string ClassicTree::NodeText(const ItemSet& item)
{
    if (item.PType & PTYPE_HEADING)
        return item.Description;
    if (!Program().ViewByFileName)
        return item.Description;
    if (item.PType & PTYPE_ROUTE)
        return LastPart(item.Folder);
    if (item.PType & PTYPE_MAINTENANCE_STOCK)
        return LastPart(item.FileName);
    return item.FileName;
}

std::unique_ptr<TreeNode> ClassicTree::MakeNode(std::unique_ptr<ItemSet> item, TreeNode* parent)
{
    auto node = std::make_unique<TreeNode>();
    node->m_text = NodeText(*item);
    // A list heading straight under a route or the global settings shows no image.
    const bool listHeading = (item->PType & PTYPE_LIST_KINDS) && parent && parent->m_item
        && !(parent->m_item->PType & PTYPE_LIST_KINDS);
    node->m_stateIndex = listHeading ? -1 : item->StoreInd;
    node->m_item = std::move(item);
    node->m_parent = parent;
    node->m_level = parent ? parent->m_level + 1 : 0;
    node->m_id = ++m_lastId;
    m_live.emplace(node.get(), node.get());
    m_byId.emplace(node->m_id, node.get());
    m_orderStale = true;
    return node;
}

ClassicTree::Children ClassicTree::BuildSubtrees(TreeNode* parent, RecordList<ItemSet>& items)
{
    Children tops;
    // The open nodes by level relative to the new children's; slot 0 is the parent.
    TreeNode* last[MAX_TREE_DEPTH + 1] = {};
    const int base = parent ? parent->m_level + 1 : 0;
    int first = -1; // the level the records give the new children
    int previous = 0;
    for (auto& slot : items) {
        if (!slot)
            continue;
        if (first < 0)
            first = slot->PLevel;
        const int most = std::max(0, MAX_TREE_DEPTH - 1 - base);
        const int level = std::clamp(slot->PLevel - first, 0, most);
        // Below the last open node one level up, else beside the last one of its level; with
        // neither it is one of the new children.
        TreeNode* above = nullptr;
        if (level > 0) {
            if (level > previous && last[level])
                above = last[level];
            else if (last[level + 1])
                above = last[level + 1]->m_parent;
            if (above == parent)
                above = nullptr;
        }
        std::unique_ptr<TreeNode> node = MakeNode(std::move(slot), above ? above : parent);
        TreeNode* raw = node.get();
        Children& siblings = above ? above->m_children : tops;
        raw->m_row = static_cast<int>(siblings.size());
        siblings.push_back(std::move(node));
        last[level + 1] = raw;
        for (int deeper = level + 2; deeper <= MAX_TREE_DEPTH; ++deeper)
            last[deeper] = nullptr;
        previous = level;
        RefreshStatusBar();
    }
    items.clear();
    return tops;
}

void ClassicTree::FillFromItemList(RecordList<ItemSet>& items)
{
    if (m_observer)
        m_observer->TreeAboutToReset();
    Children tops = BuildSubtrees(nullptr, items);
    for (auto& top : tops) {
        top->m_row = static_cast<int>(m_roots.size());
        m_roots.push_back(std::move(top));
    }
    for (auto& root : m_roots)
        root->m_expanded = true;
    if (m_observer)
        m_observer->TreeReset();
}

int ClassicTree::InsertItems(TreeNode* parent, int row, RecordList<ItemSet>& items)
{
    if (parent && !Find(parent)) {
        items.clear();
        return 0;
    }
    Children tops = BuildSubtrees(parent, items);
    if (tops.empty())
        return 0;
    Children& siblings = ChildrenOf(parent);
    if (row < 0 || row > static_cast<int>(siblings.size()))
        row = static_cast<int>(siblings.size());
    const int count = static_cast<int>(tops.size());
    if (m_observer)
        m_observer->NodesAboutToBeInserted(parent, row, row + count - 1);
    siblings.insert(siblings.begin() + row, std::make_move_iterator(tops.begin()),
        std::make_move_iterator(tops.end()));
    for (size_t i = static_cast<size_t>(row); i < siblings.size(); ++i)
        siblings[i]->m_row = static_cast<int>(i);
    m_orderStale = true;
    if (m_observer)
        m_observer->NodesInserted(parent, row, row + count - 1);
    return count;
}

void ClassicTree::Forget(TreeNode* node)
{
    for (auto& child : node->m_children)
        Forget(child.get());
    if (node == m_selected)
        m_selected = nullptr;
    m_live.erase(node);
    m_byId.erase(node->m_id);
}

bool ClassicTree::RemoveNodes(TreeNode* parent, int row, int count)
{
    if (parent && !Find(parent))
        return false;
    Children& siblings = ChildrenOf(parent);
    if (row < 0 || count <= 0 || row + count > static_cast<int>(siblings.size()))
        return false;
    if (NodesHeld()) {
        ShowInternalError("ClassicTree", __LINE__, "RemoveNodes");
        return false;
    }
    const TreeNode* selectedBefore = m_selected;
    for (int i = row; i < row + count; ++i)
        Forget(siblings[i].get());
    const bool selectionGone = selectedBefore && !m_selected;
    if (m_observer)
        m_observer->NodesAboutToBeRemoved(parent, row, row + count - 1);
    // The view may choose a new current node while it learns of the removal; what it chose stays.
    Children gone;
    gone.reserve(static_cast<size_t>(count));
    std::move(siblings.begin() + row, siblings.begin() + row + count, std::back_inserter(gone));
    siblings.erase(siblings.begin() + row, siblings.begin() + row + count);
    for (size_t i = static_cast<size_t>(row); i < siblings.size(); ++i)
        siblings[i]->m_row = static_cast<int>(i);
    m_orderStale = true;
    if (m_observer)
        m_observer->NodesRemoved(parent, row, row + count - 1);
    gone.clear();
    if (selectionGone && !m_selected && m_observer)
        m_observer->SelectionChanged(nullptr);
    return true;
}

void ClassicTree::RefreshTexts()
{
    for (TreeNode* node : Nodes()) {
        const std::string text = NodeText(*node->m_item);
        if (text != node->m_text) {
            node->m_text = text;
            NotifyChanged(node);
        }
    }
}

void ClassicTree::SetNodeState(TreeNode* node, int state)
{
    if (!node)
        return;
    node->m_item->StoreInd = state;
    node->m_stateIndex = state;
    NotifyChanged(node);
}

void ClassicTree::SetStateImage(TreeNode* node, int index)
{
    if (!node || node->m_stateIndex == index)
        return;
    node->m_stateIndex = index;
    NotifyChanged(node);
}

void ClassicTree::SetNodeText(TreeNode* node, const std::string& text)
{
    if (!node || node->m_text == text)
        return;
    node->m_text = text;
    NotifyChanged(node);
}

void ClassicTree::Select(TreeNode* node)
{
    if (node == m_selected)
        return;
    m_selected = node;
    if (m_observer)
        m_observer->SelectionChanged(node);
}

void ClassicTree::SetExpanded(TreeNode* node, bool expanded)
{
    if (!node || node->m_expanded == expanded)
        return;
    node->m_expanded = expanded;
    if (m_observer)
        m_observer->NodeExpansionChanged(node);
}

void ClassicTree::ExpandAll()
{
    for (TreeNode* node : Nodes())
        if (node->ChildCount() > 0)
            SetExpanded(node, true);
}

void ClassicTree::NotifyChanged(TreeNode* node)
{
    if (m_observer)
        m_observer->NodeChanged(node);
}

void CountChildStates(const ObjectTreeNode* node, ChildStateCounts& counts, bool reset)
{
    if (reset || !node)
        counts = ChildStateCounts {};
    if (!node)
        return;
    for (int i = 0; i < node->ChildCount(); ++i) {
        switch (node->Child(i)->Data()->StoreInd) {
        case STORE_IND_IN_STORE:
            ++counts.InStore;
            break;
        case STORE_IND_IN_USE:
            ++counts.InUse;
            break;
        case STORE_IND_LIST_ON:
            ++counts.ListsOn;
            break;
        case STORE_IND_LIST_OFF:
            ++counts.ListsOff;
            break;
        default:
            break;
        }
    }
}

std::string FormatNameWithFile(const std::string& name, const std::string& file)
{
    if (file == "0")
        return {};
    if (name == "0")
        return file;
    if (!SameText(name, RemoveFileExt(file)) && !SameText(name, file))
        return name + "     (" + file + ")";
    return name;
}

// --- Marks -------------------------------------------------------------------------------------

void SetActivityNodeState(ClassicTree& tree, TreeNode* node, int state)
{
    if (!node || !(node->Data()->PType & PTYPE_ACTIVITY))
        return;
    if (node->Data()->PType & PTYPE_HEADING) {
        for (int i = 0; i < node->ChildCount(); ++i)
            SetActivityNodeState(tree, node->ChildNode(i), state);
        return;
    }
    if (state == STORE_IND_IN_USE && node->Level() == 3 && node->ParentNode()) {
        TreeNode* route = node->ParentNode()->ParentNode();
        if (route && route->Data()->StoreInd == STORE_IND_IN_STORE
            && (route->Data()->PType & PTYPE_ROUTE))
            tree.SetNodeState(route, STORE_IND_IN_USE);
    }
    tree.SetNodeState(node, state);
    Program().TreeSynchronised = false;
    ShellProgram().ScenarioModified = true;
}

void SetRouteNodeState(ClassicTree& tree, TreeNode* node, int state)
{
    if (!node || !(node->Data()->PType & PTYPE_ROUTE))
        return;
    if (node->Data()->PType & PTYPE_HEADING) {
        for (int i = 0; i < node->ChildCount(); ++i)
            SetRouteNodeState(tree, node->ChildNode(i), state);
        return;
    }
    tree.SetNodeState(node, state);
    Program().TreeSynchronised = false;
    ShellProgram().ScenarioModified = true;
    for (int i = 0; i < node->ChildCount(); ++i)
        SetActivityNodeState(tree, node->ChildNode(i), state);
}

void SetSelectedNodeState(
    ClassicTree& tree, int state, bool only, bool maintenanceTab, bool* partialRoute)
{
    TreeNode* selected = tree.Selected();
    if (maintenanceTab && selected && (selected->Data()->PType & PTYPE_ACTIVITY) && partialRoute
        && !*partialRoute) {
        *partialRoute = true;
        WriteRegistryString(SETTINGS_KEY, "Partial Route", "true");
    }
    if (only) {
        for (TreeNode* node : tree.Nodes()) {
            const uint32_t type = node->Data()->PType;
            if ((type & PTYPE_ROUTE) && (type & PTYPE_HEADING)) {
                SetRouteNodeState(tree, node, STORE_IND_IN_STORE);
                break;
            }
        }
    }
    if (!selected)
        return;
    if (selected->Data()->PType & PTYPE_ROUTE)
        SetRouteNodeState(tree, selected, state);
    else if (selected->Data()->PType & PTYPE_ACTIVITY)
        SetActivityNodeState(tree, selected, state);
}

namespace {
    TreeNode* FindDefaultRoute(const std::vector<TreeNode*>& nodes, std::string_view name)
    {
        const std::string folder = "Routes\\" + std::string(name);
        for (TreeNode* node : nodes)
            if ((node->Data()->PType & PTYPE_ROUTE) && node->Data()->Folder == folder)
                return node;
        return nullptr;
    }

    std::string DefaultRouteMissingText(std::string_view name)
    {
        return Msg("DEFAULT_ROUTE_NOT_FOUND1") + Msg("GENERAL_NOT_FOUND2") + std::string(name)
            + "'";
    }
} // namespace

bool CheckDefaultRoutesPresent(const ClassicTree& tree)
{
    const auto nodes = tree.Nodes();
    bool all = true;
    for (std::string_view name : DefaultRouteNames) {
        if (!FindDefaultRoute(nodes, name)) {
            ShowMessage(DefaultRouteMissingText(name), MessageIcon::Warning);
            all = false;
        }
    }
    return all;
}

bool SelectDefaultRoutes(ClassicTree& tree, TextPane* pane, bool maintenanceTab)
{
    const auto nodes = tree.Nodes();
    bool all = true;
    for (std::string_view name : DefaultRouteNames) {
        if (TreeNode* node = FindDefaultRoute(nodes, name)) {
            tree.Select(node);
            SetSelectedNodeState(tree, STORE_IND_IN_USE, false, maintenanceTab, nullptr);
        } else {
            AddReportEntry(REPORT_LEVEL_ERROR, nullptr, DefaultRouteMissingText(name), pane);
            all = false;
        }
    }
    return all;
}

void ReapplyActivitiesOfStoredRoutes(ClassicTree& tree)
{
    for (TreeNode* node : tree.Nodes()) {
        const ItemSet& item = *node->Data();
        if (!(item.PType & PTYPE_ACTIVITY) || (item.PType & PTYPE_HEADING)
            || item.StoreInd != STORE_IND_IN_USE || !node->ParentNode())
            continue;
        TreeNode* route = node->ParentNode()->ParentNode();
        if (!route || route->Data()->StoreInd != STORE_IND_IN_STORE)
            continue;
        tree.Select(node);
        SetSelectedNodeState(tree, STORE_IND_IN_USE, false, false, nullptr);
        std::vector<TreeNode*> below;
        CollectNodes(route, below);
        for (TreeNode* n : below)
            tree.SetExpanded(n, false);
    }
}

// --- Selection memory --------------------------------------------------------------------------

void SaveTreeSelection(const ClassicTree& tree, TreeSelectionInfo& info, bool write)
{
    if (const TreeNode* node = tree.Selected()) {
        info.Folder = node->Data()->Folder;
        info.PType = static_cast<int32_t>(node->Data()->PType & PTYPE_SELECTION_BITS);
        info.FileName = (info.PType & PTYPE_ROUTE) ? node->Data()->FileName : std::string();
    } else {
        info.Folder.clear();
        info.PType = 0;
    }
    if (write) {
        WriteRegistryString(SETTINGS_KEY, "Last Node Folder", info.Folder);
        WriteRegistryString(SETTINGS_KEY, "Last Node FileName", info.FileName);
        WriteRegistryString(SETTINGS_KEY, "Last Node PType", IntToStr(info.PType));
    }
}

int RestoreTreeSelection(bool easyPageShown, ClassicTree& tree, const TreeSelectionInfo& info)
{
    if (info.Folder.empty())
        return 0;
    const auto nodes = tree.Nodes();
    TreeNode* candidate = nullptr;
    int candidateIndex = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        TreeNode* node = nodes[i];
        const ItemSet& item = *node->Data();
        if (item.Folder != info.Folder)
            continue;
        if (candidateIndex == 0) {
            candidate = node;
            candidateIndex = static_cast<int>(i);
        }
        if (static_cast<int32_t>(item.PType & PTYPE_SELECTION_BITS) == info.PType) {
            candidate = node;
            candidateIndex = static_cast<int>(i);
        }
        if (item.FileName == info.FileName) {
            if (easyPageShown)
                while (node->ParentNode() && node->Data()->PLevel > 1)
                    node = node->ParentNode();
            candidate = node;
            candidateIndex = tree.IndexOf(node);
            break;
        }
    }
    if (!candidate)
        return 0;
    // Its ancestors open so that the view can show it.
    for (TreeNode* p = candidate->ParentNode(); p; p = p->ParentNode())
        tree.SetExpanded(p, true);
    tree.Select(candidate);
    tree.SetExpanded(candidate, false);
    return candidateIndex;
}

TreeSelectionInfo ReadTreeSelectionSettings()
{
    TreeSelectionInfo info;
    info.Folder = ReadSetting("Last Node Folder");
    info.FileName = ReadSetting("Last Node FileName");
    info.PType = StrToIntDef(ReadSetting("Last Node PType"), 0);
    return info;
}

} // namespace quenby
