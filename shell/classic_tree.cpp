#include "shell/classic_tree.h"

#include "core/messages.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/status.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "shell/shell_state.h"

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

int TreeNode::Row() const
{
    if (!m_parent)
        return -1; // the tree knows the roots' rows
    for (size_t i = 0; i < m_parent->m_children.size(); ++i)
        if (m_parent->m_children[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

int TreeNode::Level() const
{
    int level = 0;
    for (const TreeNode* p = m_parent; p; p = p->m_parent)
        ++level;
    return level;
}

std::vector<TreeNode*> ClassicTree::Nodes() const
{
    std::vector<TreeNode*> out;
    for (const auto& root : m_roots)
        CollectNodes(root.get(), out);
    return out;
}

int ClassicTree::Count() const { return static_cast<int>(Nodes().size()); }

TreeNode* ClassicTree::NodeAt(int index) const
{
    if (index < 0)
        return nullptr;
    const auto nodes = Nodes();
    return index < static_cast<int>(nodes.size()) ? nodes[index] : nullptr;
}

int ClassicTree::IndexOf(const TreeNode* node) const
{
    const auto nodes = Nodes();
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i] == node)
            return static_cast<int>(i);
    return -1;
}

void ClassicTree::Clear()
{
    if (m_observer)
        m_observer->TreeAboutToReset();
    m_selected = nullptr;
    m_roots.clear();
    if (m_observer) {
        m_observer->TreeReset();
        m_observer->SelectionChanged(nullptr);
    }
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

void ClassicTree::FillFromItemList(RecordList<ItemSet>& items)
{
    if (m_observer)
        m_observer->TreeAboutToReset();
    TreeNode* last[MAX_TREE_DEPTH] = {};
    int previous = 0;
    for (auto& slot : items) {
        if (!slot)
            continue;
        int level = slot->PLevel;
        if (level < 0)
            level = 0;
        if (level >= MAX_TREE_DEPTH)
            level = MAX_TREE_DEPTH - 1;
        auto node = std::make_unique<TreeNode>();
        TreeNode* parent = nullptr;
        if (level > previous && level > 0 && last[level - 1])
            parent = last[level - 1];
        else if (last[level])
            parent = last[level]->m_parent;
        node->m_text = NodeText(*slot);
        // A list heading straight under a route or the global settings shows no image.
        const bool listHeading = (slot->PType & PTYPE_LIST_KINDS) && parent && parent->m_item
            && !(parent->m_item->PType & PTYPE_LIST_KINDS);
        node->m_stateIndex = listHeading ? -1 : slot->StoreInd;
        node->m_item = std::move(slot);
        node->m_parent = parent;
        TreeNode* raw = node.get();
        if (parent)
            parent->m_children.push_back(std::move(node));
        else
            m_roots.push_back(std::move(node));
        last[level] = raw;
        for (int deeper = level + 1; deeper < MAX_TREE_DEPTH; ++deeper)
            last[deeper] = nullptr;
        previous = level;
        RefreshStatusBar();
    }
    for (auto& root : m_roots)
        root->m_expanded = true;
    if (m_observer)
        m_observer->TreeReset();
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
