#include "easy/easy_lists.h"

#include "content/consist_file.h"
#include "content/consist_reader.h"
#include "content/list_files.h"
#include "content/list_registry.h"
#include "content/route_needs.h"
#include "content/stock_reader.h"
#include "core/data_files.h"
#include "core/text.h"
#include "platform/case_fold.h"
#include "platform/file_system.h"
#include "platform/relative_path.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace quenby {

namespace {
    bool IsItemOf(const ItemSet& item, uint32_t kind)
    {
        return (item.PType & kind) && !(item.PType & PTYPE_HEADING);
    }

    // Sorted, once each ignoring case.
    void AddName(std::vector<std::string>& names, const std::string& name)
    {
        const auto at = std::lower_bound(names.begin(), names.end(), name,
            [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
        if (at != names.end() && CompareNoCase(*at, name) == 0)
            return;
        names.insert(at, name);
    }

    // Whether the folder, less its last part, is the parent (ignoring case); without copying.
    bool InFolder(std::string_view folder, std::string_view parent)
    {
        const size_t slash = folder.find_last_of('\\');
        return slash != std::string_view::npos && SameText(folder.substr(0, slash), parent);
    }

    std::string WithBackslash(const std::string& folder)
    {
        return folder.empty() || folder.back() == '\\' ? folder : folder + "\\";
    }
} // namespace

EasyRows ListEasyRoutes(const std::vector<ObjectTreeNode*>& nodes)
{
    EasyRows rows;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const ItemSet& item = *nodes[i]->Data();
        if (!IsItemOf(item, PTYPE_ROUTE))
            continue;
        rows.Texts.push_back(item.Description);
        rows.Map.push_back(static_cast<int>(i));
    }
    return rows;
}

EasyRows ListEasyActivities(const std::vector<ObjectTreeNode*>& nodes, const ItemSet& route)
{
    EasyRows rows;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const ItemSet& item = *nodes[i]->Data();
        if (!IsItemOf(item, PTYPE_ACTIVITY) || !InFolder(item.Folder, route.Folder))
            continue;
        rows.Texts.push_back(item.Description);
        rows.Map.push_back(static_cast<int>(i));
    }
    return rows;
}

EasyRows ListExploreActivityChoices(const std::vector<ObjectTreeNode*>& nodes, int routeIndex)
{
    EasyRows rows;
    rows.Texts.push_back(" ");
    rows.Map.push_back(-1);
    if (routeIndex < 0 || routeIndex >= static_cast<int>(nodes.size()))
        return rows;
    const std::string prefix = WithBackslash(nodes[routeIndex]->Data()->Folder);
    for (size_t i = routeIndex; i < nodes.size(); ++i) {
        const ItemSet& item = *nodes[i]->Data();
        if (!StartsWithText(WithBackslash(item.Folder), prefix))
            break;
        if (!IsItemOf(item, PTYPE_ACTIVITY))
            continue;
        rows.Texts.push_back(item.Description);
        rows.Map.push_back(static_cast<int>(i));
    }
    return rows;
}

std::vector<std::string> CollectEasyLocomotiveNames(
    const RecordList<ItemSet>& consists, uint32_t excluded)
{
    // Thousands of consists lead a few hundred locomotives: the names are told apart by a hash
    // first and only those left are sorted.
    struct NoCaseHash {
        size_t operator()(std::string_view text) const { return HashNoCase(text); }
    };
    struct NoCaseEqual {
        bool operator()(std::string_view a, std::string_view b) const { return SameNoCase(a, b); }
    };
    std::unordered_set<std::string_view, NoCaseHash, NoCaseEqual> seen;
    std::vector<std::string> names;
    for (const auto& consist : consists)
        if ((consist->PType & PTYPE_DRIVEABLE) && !(consist->PType & excluded)
            && seen.insert(consist->Extra1).second)
            names.push_back(consist->Extra1);
    std::sort(names.begin(), names.end(),
        [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
    return names;
}

uint32_t EasyExcludedBits(const ItemSet& route)
{
    return (route.PType & PTYPE_ELECTRIFIED) ? 0 : PTYPE_ELECTRIC;
}

EasyRows ListEasyConsists(const RecordList<ItemSet>& all, const std::string& locomotive,
    const RecordList<ItemSet>* source)
{
    EasyRows rows;
    for (size_t i = 0; i < all.size(); ++i) {
        const ItemSet& consist = *all[i];
        if (!(consist.PType & PTYPE_DRIVEABLE) || (consist.PType & PTYPE_ENGINE_NAME_DIFFERS)
            || !SameText(consist.Extra1, locomotive))
            continue;
        if (source && std::none_of(source->begin(), source->end(), [&](const auto& entry) {
                return SameText(entry->FileName, consist.FileName);
            }))
            continue;
        rows.Texts.push_back(consist.Description);
        rows.Map.push_back(static_cast<int>(i));
    }
    return rows;
}

std::vector<std::string> ListEasyStartPoints(const RecordList<ItemSet>& paths, const ItemSet& route)
{
    std::vector<std::string> names;
    for (const auto& path : paths)
        if (InFolder(path->Folder, route.Folder) && (path->PType & PTYPE_DRIVEABLE)
            && !path->Extra1.empty())
            AddName(names, path->Extra1);
    return names;
}

EasyRows ListEasyDestinations(const RecordList<ItemSet>& paths, const std::string& start)
{
    EasyRows rows;
    for (size_t i = 0; i < paths.size(); ++i) {
        const ItemSet& path = *paths[i];
        if (!SameText(path.Extra1, start) || !(path.PType & PTYPE_DRIVEABLE) || path.Extra2.empty())
            continue;
        rows.Texts.push_back(path.Extra2);
        rows.Map.push_back(static_cast<int>(i));
    }
    return rows;
}

void CollectEasyConsistSource(
    ContentScope& scope, RecordList<ItemSet>& target, ObjectTreeNode* routeNode, int source)
{
    if (source < EASY_SOURCE_EXPLORE_LISTS || source > EASY_SOURCE_USED_IN_ROUTE || !routeNode)
        return;
    auto stockCache = OpenCacheFile(scope.Roots, STOCK_CACHE_FILE);
    auto consistCache = OpenCacheFile(scope.Roots, CONSIST_CACHE_FILE);
    RecordList<ItemSet> found;
    const auto loadLists = [&](const std::string& owner) {
        const StringList lists
            = GetRouteLists(scope.Roots, owner, PTYPE_EXPLORE_MODE_CONSIST, true);
        for (const std::string& line : lists) {
            const std::string file = line.substr(0, line.find('='));
            LoadConsistListFile(scope, found, owner, file, PTYPE_EXPLORE_MODE_CONSIST,
                *consistCache, *stockCache, false, true, nullptr);
        }
    };
    if (source == EASY_SOURCE_EXPLORE_LISTS)
        loadLists("TRAINS\\CONSISTS");
    if (source == EASY_SOURCE_EXPLORE_LISTS || source == EASY_SOURCE_ROUTE_LISTS)
        loadLists(routeNode->Data()->Folder);
    if (source == EASY_SOURCE_USED_IN_ROUTE)
        CollectRouteNeeds(scope, { routeNode }, &found, nullptr);
    for (const auto& entry : found) {
        auto copy = std::make_unique<ItemSet>();
        CopyItemSet(*entry, *copy);
        copy->PType
            |= static_cast<uint32_t>(consistCache->Ini.ReadInteger(entry->FileName, "PType", 0));
        target.push_back(std::move(copy));
    }
    CloseCacheFile(std::move(consistCache));
    CloseCacheFile(std::move(stockCache));
}

std::string ReadLeadEngineId(const Collection& roots, const std::string& consistFileName)
{
    if (consistFileName.find_first_of("\\/") != std::string::npos)
        return {};
    const auto relative = RelativePath::Make("TRAINS\\CONSISTS\\" + consistFileName);
    if (!relative)
        return {};
    for (const std::string& root : { roots.StoreFolder, roots.MstsFolder }) {
        std::string bytes;
        if (root.empty() || !ReadWholeFile(JoinRoot(root, *relative), bytes))
            continue;
        ConsistFile file;
        if (!ParseConsistBytes(bytes, consistFileName, file))
            continue;
        for (const ConsistFile::Entry& entry : file.Entries)
            if (entry.IsEngine)
                return entry.Stock.StockId;
        return {};
    }
    return {};
}

bool ConsistCanLeadExplore(const ItemSet& consist)
{
    return !(consist.PType & PTYPE_AI_LOCO) && !(consist.PType & PTYPE_NAME_DIFFERS);
}

} // namespace quenby
