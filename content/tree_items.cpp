#include "content/tree_items.h"

#include "content/activity_file.h"
#include "content/activity_reader.h"
#include "content/consist_reader.h"
#include "content/content_scope.h"
#include "content/explore_files.h"
#include "content/item_lists.h"
#include "content/item_sort.h"
#include "content/list_files.h"
#include "content/list_registry.h"
#include "content/parse_ahead.h"
#include "content/path_reader.h"
#include "content/scenario_files.h"
#include "content/stock_reader.h"
#include "core/data_files.h"
#include "core/file_helpers.h"
#include "core/messages.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/string_list.h"
#include "core/user_interface.h"
#include "platform/case_fold.h"
#include "platform/file_system.h"
#include "platform/folder_scan.h"
#include "platform/relative_path.h"

#include <array>
#include <iterator>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace quenby {

namespace {

    const std::string GLOBAL_CONSISTS_FOLDER = "TRAINS\\CONSISTS";
    const std::string GLOBAL_STOCK_FOLDER = "TRAINS\\TRAINSET";

    struct ListKindInfo {
        uint32_t kind;
        const char* headingKey;
        const char* statusCode;
    };
    // In the order the kinds of a mask are added.
    constexpr std::array<ListKindInfo, 5> LIST_KINDS { {
        { PTYPE_EXPLORE_MODE_CONSIST, "TREE_HEADING_EXPCON", "GTSTCON" },
        { PTYPE_MAINTENANCE_CONSIST, "TREE_HEADING_MAINTCON", "GTSTCON" },
        { PTYPE_MAINTENANCE_STOCK, "TREE_HEADING_MAINTSTK", "GTSTMTSTK" },
        { PTYPE_EXPLORE_MODE_PATH, "TREE_HEADING_EXPPATH", "GTSTMTPATH" },
        { PTYPE_MAINTENANCE_PATH, "TREE_HEADING_MAINTPATH", "GTSTMTPATH" },
    } };

    const ListKindInfo* FindListKind(uint32_t kind)
    {
        for (const ListKindInfo& info : LIST_KINDS)
            if (info.kind == kind)
                return &info;
        return nullptr;
    }

    std::unique_ptr<ItemSet> MakeItem(int32_t level, uint32_t type, const std::string& description,
        const std::string& folder, const std::string& fileName = std::string())
    {
        auto item = std::make_unique<ItemSet>();
        item->PLevel = level;
        item->PType = type;
        item->StoreInd = STORE_IND_NONE;
        item->Description = description;
        item->Folder = folder;
        item->FileName = fileName;
        return item;
    }

    std::unique_ptr<ItemSet> CopyWithLevel(const ItemSet& source, int32_t level)
    {
        auto copy = std::make_unique<ItemSet>(source);
        copy->PLevel = level;
        return copy;
    }

    // A route folder is read from a scenario or a list taken from another tree; one that would
    // leave its root names nothing of ours and is never listed or tidied.
    bool RouteFolderIsSafe(const ItemSet& route)
    {
        if (IsSafeRelativePath(route.Folder))
            return true;
        AddReportEntry(REPORT_LEVEL_ERROR, &route,
            Msg("TYPE_ROUTE_LEG") + " " + Msg("GENERAL_NOT_FOUND0") + Msg("GENERAL_NOT_FOUND2")
                + route.Folder + "'",
            MainInformationPane());
        return false;
    }

    bool IsRoute(const ItemSet& item)
    {
        return (item.PType & PTYPE_ROUTE) && !(item.PType & PTYPE_HEADING);
    }
    bool IsActivity(const ItemSet& item)
    {
        return (item.PType & PTYPE_ACTIVITY) && !(item.PType & PTYPE_HEADING);
    }

    // Keeps the items that pass, in order, in one pass.
    template <typename Predicate> void KeepOnly(RecordList<ItemSet>& items, Predicate keep)
    {
        RecordList<ItemSet> kept;
        kept.reserve(items.size());
        for (auto& item : items)
            if (item && keep(*item))
                kept.push_back(std::move(item));
        items = std::move(kept);
    }

    void AppendRoutesHeading(RecordList<ItemSet>& items)
    {
        items.push_back(
            MakeItem(0, PTYPE_ROUTE | PTYPE_HEADING, Msg("TREE_HEADING_ROUTES"), "Routes"));
    }

    // The caches of the named lists, each opened when a list first needs it: most trees have few
    // lists or none, and loading a large stock cache costs more than the rest of the tree.
    class ListCaches {
    public:
        explicit ListCaches(ContentScope& scope)
            : m_scope(scope)
        {
        }
        // Caches the caller holds open.
        ListCaches(
            ContentScope& scope, CacheFileInfo& stock, CacheFileInfo& consist, CacheFileInfo& path)
            : m_scope(scope)
            , m_stock(&stock)
            , m_consist(&consist)
            , m_path(&path)
        {
        }
        ListCaches(const ListCaches&) = delete;
        ListCaches& operator=(const ListCaches&) = delete;

        ContentScope& Scope() { return m_scope; }
        CacheFileInfo& Stock() { return Get(m_stock, m_ownStock, STOCK_CACHE_FILE); }
        CacheFileInfo& Consist() { return Get(m_consist, m_ownConsist, CONSIST_CACHE_FILE); }
        CacheFileInfo& Path() { return Get(m_path, m_ownPath, PATH_CACHE_FILE); }

        // Closes the caches opened here, in the order stock, consist, path.
        void Close()
        {
            CloseCacheFile(std::move(m_ownStock));
            CloseCacheFile(std::move(m_ownConsist));
            CloseCacheFile(std::move(m_ownPath));
            m_stock = m_consist = m_path = nullptr;
        }

    private:
        CacheFileInfo& Get(
            CacheFileInfo*& cache, std::unique_ptr<CacheFileInfo>& own, const std::string& name)
        {
            if (!cache) {
                own = OpenCacheFile(m_scope.Roots, name);
                cache = own.get();
            }
            return *cache;
        }

        ContentScope& m_scope;
        CacheFileInfo* m_stock = nullptr;
        CacheFileInfo* m_consist = nullptr;
        CacheFileInfo* m_path = nullptr;
        std::unique_ptr<CacheFileInfo> m_ownStock;
        std::unique_ptr<CacheFileInfo> m_ownConsist;
        std::unique_ptr<CacheFileInfo> m_ownPath;
    };

    void AddListSectionItemsWith(RecordList<ItemSet>& items, uint32_t listKind,
        const std::string& ownerFolder, const StringList& registeredLists, int index,
        ListCaches& caches, int insertAt, bool treeForm)
    {
        const ListKindInfo* info = FindListKind(listKind);
        if (!info) {
            GetListSectionName(listKind); // a kind outside the five stops the program
            return;
        }
        const bool global
            = ownerFolder == GLOBAL_CONSISTS_FOLDER || ownerFolder == GLOBAL_STOCK_FOLDER;
        const int count = registeredLists.Count();
        const bool several = count > 1;
        const bool listed = index >= 0 && index < count;

        RecordList<ItemSet> loaded;
        if (listed) {
            StatusScope status(info->statusCode);
            const std::string listFile = registeredLists.Name(index);
            if (listKind == PTYPE_EXPLORE_MODE_PATH || listKind == PTYPE_MAINTENANCE_PATH)
                LoadPathListFile(caches.Scope(), loaded, ownerFolder, listFile, listKind,
                    caches.Path(), treeForm, false, nullptr);
            else if (listKind == PTYPE_MAINTENANCE_STOCK)
                LoadStockListFile(caches.Scope(), loaded, ownerFolder, listFile, listKind,
                    caches.Stock(), treeForm, false, nullptr);
            else {
                // Opened in the order the tree always opened them.
                CacheFileInfo& stock = caches.Stock();
                LoadConsistListFile(caches.Scope(), loaded, ownerFolder, listFile, listKind,
                    caches.Consist(), stock, treeForm, false, nullptr);
            }
        }

        RecordList<ItemSet> added;
        if (treeForm) {
            ItemSet heading;
            heading.PLevel = global ? 1 : 2;
            heading.PType = listKind | PTYPE_HEADING;
            heading.StoreInd = STORE_IND_NONE;
            heading.Description = Msg(info->headingKey);
            heading.Folder = ownerFolder;
            if (count == 1) {
                heading.StoreInd = ExtractListState(registeredLists.ValueFromIndex(0));
                heading.FileName = registeredLists.Name(0);
            }
            if (index == 0)
                added.push_back(std::make_unique<ItemSet>(heading));
            if (several && listed) {
                auto node = CopyWithLevel(heading, heading.PLevel + 1);
                const std::string value = registeredLists.ValueFromIndex(index);
                node->Description = ExtractListName(value);
                node->FileName = registeredLists.Name(index);
                node->StoreInd = ExtractListState(value);
                added.push_back(std::move(node));
            }
        }
        const int32_t entryLevel = 2 + (global ? 0 : 1) + (several ? 1 : 0);
        for (auto& entry : loaded) {
            if (!entry)
                continue;
            entry->PLevel = entryLevel;
            added.push_back(std::move(entry));
        }

        const auto at = insertAt < 0 || static_cast<size_t>(insertAt) >= items.size()
            ? items.end()
            : items.begin() + insertAt;
        items.insert(
            at, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    }

    void AddListSectionsWith(RecordList<ItemSet>& items, const std::string& ownerFolder,
        uint32_t kindMask, bool treeForm, ListCaches& caches)
    {
        RouteListIndex index(caches.Scope().Roots);
        for (const ListKindInfo& info : LIST_KINDS) {
            if (!(kindMask & info.kind))
                continue;
            // The global stock lists belong to the stock folder.
            const std::string owner
                = info.kind == PTYPE_MAINTENANCE_STOCK && ownerFolder == GLOBAL_CONSISTS_FOLDER
                ? GLOBAL_STOCK_FOLDER
                : ownerFolder;
            const StringList lists = index.Lists(owner, info.kind, false);
            // Index 0 also when nothing is registered: the tree shows the kind's heading alone.
            for (int index = 0; index == 0 || index < lists.Count(); ++index)
                AddListSectionItemsWith(
                    items, info.kind, owner, lists, index, caches, -1, treeForm);
        }
    }

    // One route's activities as BuildRouteActivityItems scans them, scanned before the tree's
    // first route is read, and the parses of its stale ones that run ahead.
    struct RouteAhead {
        FolderScans scans;
        const FolderScan* msts = nullptr;
        const FolderScan* store = nullptr;
        struct Job {
            size_t index;
            bool inStore;
        };
        std::unordered_map<std::string, Job> jobs; // by the folded file name
    };

    // The activities of every route of a tree, so that the stale ones are parsed on worker
    // threads while the routes are read in order, each with its own scans. Built only where the
    // parse may run ahead; the scans are those each route would make when it is read.
    class ActivitiesAhead {
    public:
        ActivitiesAhead(const Collection& roots, const RecordList<ItemSet>& routes,
            const CacheFileInfo& activityCache)
            : m_parse([](std::string_view bytes, size_t, ParsedActivity& parsed) {
                return ParseActivityBytes(bytes, parsed);
            })
        {
            const IniFile& ini = activityCache.Ini;
            const bool extended = Program().ExtendedActivityCache;
            for (const auto& route : routes) {
                m_routes.emplace_back();
                if (!route || !IsSafeRelativePath(route->Folder))
                    continue;
                auto ahead = std::make_unique<RouteAhead>();
                const std::string activitiesFolder = route->Folder + "\\Activities";
                const RelativePath activities = *RelativePath::Make(activitiesFolder);
                ahead->msts = &ahead->scans.Add(JoinRoot(roots.MstsFolder, activities), "*.act");
                ahead->store = &ahead->scans.Add(JoinRoot(roots.StoreFolder, activities), "*.act");
                // The MSTS folder answers first, as the reads try it.
                for (const FolderScan* scan : { ahead->msts, ahead->store })
                    for (const ScannedFile& file : scan->Files()) {
                        // A host name with a backslash is no single part of a Windows path:
                        // its reads look it up by path, and are not parsed ahead.
                        if (ahead->jobs.count(file.folded)
                            || file.name.find('\\') != std::string::npos)
                            continue;
                        const FolderScan* first = ahead->msts;
                        const ScannedFile* found = nullptr;
                        if (FolderScans::FindIn(*ahead->msts, file.name, found)
                            == FolderScans::Answer::Missing) {
                            first = ahead->store;
                            if (FolderScans::FindIn(*ahead->store, file.name, found)
                                != FolderScans::Answer::Found)
                                continue;
                        } else if (!found) {
                            continue;
                        }
                        const std::string section = activitiesFolder + "\\" + file.name;
                        const IniFile::SectionRef entry = ini.FindSection(section);
                        const bool stale = ini.ReadInteger(entry, "FileDate", -1) != found->dosDate
                            || !ini.ValueExists(entry, "LooseStock")
                            || (extended && !ini.ValueExists(entry, "SvcCount"));
                        if (!stale)
                            continue;
                        ItemSet item;
                        item.Folder = activitiesFolder;
                        item.FileName = file.name;
                        ahead->jobs[file.folded]
                            = { m_parse.Add(*first, *found, ActivityParseSeed(item)),
                                  first == ahead->store };
                    }
                m_routes.back() = std::move(ahead);
            }
            m_parse.Start();
        }

        // The route's scans and parses, by its place in the routes; null for a route that was
        // not scanned ahead.
        RouteAhead* Of(size_t routeIndex)
        {
            return routeIndex < m_routes.size() ? m_routes[routeIndex].get() : nullptr;
        }

        // What was parsed of the activity's file under the storage folder or the MSTS folder.
        ParsedActivity* Take(RouteAhead& route, const std::string& name, bool inStore)
        {
            const auto it = route.jobs.find(FoldCase(name));
            if (it == route.jobs.end() || it->second.inStore != inStore)
                return nullptr;
            return m_parse.Take(it->second.index);
        }

    private:
        std::vector<std::unique_ptr<RouteAhead>> m_routes;
        ParseAhead<ParsedActivity> m_parse; // last, so that its workers stop first
    };

    bool BuildRouteActivityItemsWith(const Collection& roots, RecordList<ItemSet>& items,
        const std::string& routeFolder, CacheFileInfo& activityCache,
        const std::string& scenarioPath, const RecordList<ItemSet>* source, ActivitiesAhead* ahead,
        RouteAhead* routeAhead);

} // namespace

uint32_t GlobalListKinds(int listMode)
{
    switch (listMode) {
    case LIST_MODE_SIMULATION:
        return PTYPE_EXPLORE_MODE_CONSIST;
    case LIST_MODE_MAINTENANCE:
        return PTYPE_MAINTENANCE_CONSIST | PTYPE_MAINTENANCE_STOCK;
    case LIST_MODE_BOTH:
        return PTYPE_EXPLORE_MODE_CONSIST | PTYPE_MAINTENANCE_CONSIST | PTYPE_MAINTENANCE_STOCK;
    default:
        return 0;
    }
}

uint32_t RouteListKinds(int listMode)
{
    switch (listMode) {
    case LIST_MODE_SIMULATION:
        return PTYPE_EXPLORE_MODE_CONSIST | PTYPE_EXPLORE_MODE_PATH;
    case LIST_MODE_MAINTENANCE:
        return PTYPE_MAINTENANCE_CONSIST | PTYPE_MAINTENANCE_STOCK | PTYPE_MAINTENANCE_PATH;
    case LIST_MODE_BOTH:
        return PTYPE_LIST_KINDS;
    default:
        return 0;
    }
}

void BuildTreeItems(ContentScope& scope, RecordList<ItemSet>& items, int listMode, bool treeForm,
    bool withActivities)
{
    ListCaches caches(scope);
    AddGlobalSettingsHeading(items);
    AddListSectionsWith(items, GLOBAL_CONSISTS_FOLDER, GlobalListKinds(listMode), treeForm, caches);

    RecordList<ItemSet> routes;
    BuildRouteItems(scope.Roots, routes);
    SortItemList(routes);

    AppendRoutesHeading(items);
    std::unique_ptr<CacheFileInfo> activityCache = OpenCacheFile(scope.Roots, ACTIVITY_CACHE_FILE);
    std::unique_ptr<ActivitiesAhead> ahead;
    if (withActivities && ParseAheadPossible())
        ahead = std::make_unique<ActivitiesAhead>(scope.Roots, routes, *activityCache);
    const uint32_t routeKinds = RouteListKinds(listMode);
    for (size_t r = 0; r < routes.size(); ++r) {
        const auto& route = routes[r];
        if (!route)
            continue;
        items.push_back(CopyWithLevel(*route, 1));
        if (withActivities)
            BuildRouteActivityItemsWith(scope.Roots, items, route->Folder, *activityCache, "0",
                nullptr, ahead.get(), ahead ? ahead->Of(r) : nullptr);
        AddListSectionsWith(items, route->Folder, routeKinds, treeForm, caches);
    }
    ahead.reset();
    CloseCacheFile(std::move(activityCache));
    caches.Close();
    Program().TreeSynchronised = true;
}

bool BuildTreeItemsFromScenario(ContentScope& scope, RecordList<ItemSet>& items,
    const std::string& scenarioPath, const RecordList<ItemSet>* source, int listMode, bool treeForm)
{
    ListCaches caches(scope);
    AddGlobalSettingsHeading(items);
    AddListSectionsWith(items, GLOBAL_CONSISTS_FOLDER, GlobalListKinds(listMode), treeForm, caches);

    bool changed = false;
    RecordList<ItemSet> saved;
    bool scenarioRead = false;
    if (source || scenarioPath != "0")
        scenarioRead = ReadScenarioItems(
            saved, scenarioPath, source, "0", PTYPE_ROUTE, PTYPE_HEADING, false);
    // A file that is missing or was refused (and said so once) has no activities to merge
    // either: reading it again for every route would only repeat the message.
    const std::string activityScenario = scenarioRead ? scenarioPath : "0";
    KeepOnly(saved, IsRoute);
    if (!source) {
        RecordList<ItemSet> current;
        BuildRouteItems(scope.Roots, current);
        if (MergeScenarioItems(saved, current))
            changed = true;
    }
    const size_t before = saved.size();
    KeepOnly(saved, RouteFolderIsSafe);
    if (saved.size() != before)
        changed = true;
    SortItemList(saved);

    AppendRoutesHeading(items);
    std::unique_ptr<CacheFileInfo> activityCache = OpenCacheFile(scope.Roots, ACTIVITY_CACHE_FILE);
    const uint32_t routeKinds = RouteListKinds(listMode);
    for (const auto& route : saved) {
        items.push_back(CopyWithLevel(*route, 1));
        if (BuildRouteActivityItems(
                scope.Roots, items, route->Folder, *activityCache, activityScenario, source))
            changed = true;
        AddListSectionsWith(items, route->Folder, routeKinds, treeForm, caches);
    }
    CloseCacheFile(std::move(activityCache));
    caches.Close();
    return changed;
}

bool BuildRouteActivityItems(const Collection& roots, RecordList<ItemSet>& items,
    const std::string& routeFolder, CacheFileInfo& activityCache, const std::string& scenarioPath,
    const RecordList<ItemSet>* source)
{
    return BuildRouteActivityItemsWith(
        roots, items, routeFolder, activityCache, scenarioPath, source, nullptr, nullptr);
}

namespace {

    bool BuildRouteActivityItemsWith(const Collection& roots, RecordList<ItemSet>& items,
        const std::string& routeFolder, CacheFileInfo& activityCache,
        const std::string& scenarioPath, const RecordList<ItemSet>* source, ActivitiesAhead* ahead,
        RouteAhead* routeAhead)
    {
        ItemSet route;
        route.PType = PTYPE_ROUTE;
        route.Folder = routeFolder;
        route.Description = routeFolder;
        if (!RouteFolderIsSafe(route))
            return false;

        const std::string activitiesFolder = routeFolder + "\\Activities";
        RecordList<ItemSet> collected;
        if (!source) {
            StringList names;
            names.SetSorted(true);
            names.SetDuplicates(StringList::Duplicates::Ignore);
            // The route folder was checked above, so this is a path below either root.
            const RelativePath activities = *RelativePath::Make(activitiesFolder);
            const std::string mstsActivities = JoinRoot(roots.MstsFolder, activities);
            const std::string storeActivities = JoinRoot(roots.StoreFolder, activities);
            // ListFolderEntries of both folders from one scan of each, which the readers then date
            // the activities by. The temporary files go after the scan, but they are never read.
            FolderScans ownScans;
            FolderScans& scans = routeAhead ? routeAhead->scans : ownScans;
            for (const std::string& folder : { mstsActivities, storeActivities }) {
                ProcessMessagesIfBusy();
                SetStatusDetail(Msg("STATUS_TEXT_SEARCHING") + " '" + folder + "'");
                RefreshStatusBar();
                const FolderScan& scan = !routeAhead ? scans.Add(folder, "*.act")
                    : folder == mstsActivities       ? *routeAhead->msts
                                                     : *routeAhead->store;
                for (const ScannedFile& file : scan.Files())
                    names.Add(file.name);
            }
            SetStatusDetail("");
            RefreshStatusBar();
            // The traffic files the activities are checked against, dated from one scan when first
            // asked for.
            scans.ScanSubfoldersOnDemand(
                JoinRoot(roots.MstsFolder, *RelativePath::Make(routeFolder)), { "*.trf" });
            DeleteExploreTempFiles(roots, routeFolder, &names);
            FolderScans* const previousScans = activityCache.Scans;
            activityCache.Scans = &scans;

            ActivityInfo info;
            info.ForceParse = false;
            collected.reserve(static_cast<size_t>(names.Count()));
            for (const std::string& name : names) {
                auto item = MakeItem(0, 0, name, activitiesFolder, name);
                const auto parsedAhead = [&](bool inStore) {
                    return routeAhead ? ahead->Take(*routeAhead, name, inStore) : nullptr;
                };
                if (ReadActivityFileParsed(roots, roots.MstsFolder, *item, activityCache, info,
                        nullptr, nullptr, parsedAhead(false)))
                    item->StoreInd = STORE_IND_IN_USE;
                else if (ReadActivityFileParsed(roots, roots.StoreFolder, *item, activityCache,
                             info, nullptr, nullptr, parsedAhead(true)))
                    item->StoreInd = STORE_IND_IN_STORE;
                else {
                    AddReportEntry(REPORT_LEVEL_ERROR, item.get(),
                        Msg("TYPE_ACTIVITY_LEG") + " " + Msg("GENERAL_NOT_FOUND0"),
                        MainInformationPane());
                    continue;
                }
                item->PType = PTYPE_ACTIVITY;
                item->Description = info.Name;
                item->Folder = info.Folder;
                item->FileName = info.FileName;
                collected.push_back(std::move(item));
            }
            activityCache.Scans = previousScans;
        } else {
            ReadScenarioItems(
                collected, "0", source, activitiesFolder, PTYPE_ACTIVITY, PTYPE_HEADING, false);
        }

        bool changed = false;
        if (scenarioPath != "0") {
            RecordList<ItemSet> saved;
            ReadScenarioItems(saved, scenarioPath, nullptr, activitiesFolder, PTYPE_ACTIVITY,
                PTYPE_HEADING, false);
            KeepOnly(saved, IsActivity);
            if (MergeScenarioItems(saved, collected))
                changed = true;
            collected = std::move(saved);
        }

        SortItemList(collected);
        items.push_back(MakeItem(
            2, PTYPE_ACTIVITY | PTYPE_HEADING, Msg("TREE_HEADING_ACTIVITIES"), activitiesFolder));
        for (const auto& activity : collected) {
            if (!activity)
                continue;
            auto copy = CopyWithLevel(*activity, 3);
            copy->PType = PTYPE_ACTIVITY;
            items.push_back(std::move(copy));
        }
        return changed;
    }

} // namespace

void AddGlobalSettingsHeading(RecordList<ItemSet>& items)
{
    items.push_back(MakeItem(
        0, PTYPE_GLOBAL | PTYPE_HEADING, Msg("TREE_HEADING_GLOBAL"), GLOBAL_CONSISTS_FOLDER));
}

void AddListSections(ContentScope& scope, RecordList<ItemSet>& items,
    const std::string& ownerFolder, uint32_t kindMask, bool treeForm, CacheFileInfo& stockCache,
    CacheFileInfo& consistCache, CacheFileInfo& pathCache)
{
    ListCaches caches(scope, stockCache, consistCache, pathCache);
    AddListSectionsWith(items, ownerFolder, kindMask, treeForm, caches);
}

void AddListSectionItems(ContentScope& scope, RecordList<ItemSet>& items, uint32_t listKind,
    const std::string& ownerFolder, const StringList& registeredLists, int index,
    CacheFileInfo& consistCache, CacheFileInfo& stockCache, CacheFileInfo& pathCache, int insertAt,
    bool treeForm)
{
    ListCaches caches(scope, stockCache, consistCache, pathCache);
    AddListSectionItemsWith(
        items, listKind, ownerFolder, registeredLists, index, caches, insertAt, treeForm);
}

} // namespace quenby
