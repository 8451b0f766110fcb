#include "engine/survey_collectors.h"

#include "content/activity_reader.h"
#include "content/content_scope.h"
#include "content/list_files.h"
#include "content/list_registry.h"
#include "content/route_readers.h"
#include "core/data_files.h"
#include "core/file_helpers.h"
#include "core/messages.h"
#include "core/record_lists.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/text.h"
#include "platform/file_system.h"
#include "platform/folder_scan.h"

#include <algorithm>

namespace quenby {

namespace {

    void Report(int level, const ItemSet* item, const std::string& text)
    {
        AddReportEntry(level, item, text, InformationPane());
    }

    // Answered by the scans of the survey when it has them.
    bool Exists(FolderScans* scans, const std::string& windowsPath)
    {
        return scans ? scans->FileExists(windowsPath) : FileExists(windowsPath);
    }

    bool InEitherFolder(const RelativePath& relative, FolderScans* scans)
    {
        return Exists(scans, JoinRoot(Program().StoreFolder, relative))
            || Exists(scans, JoinRoot(Program().MstsFolder, relative));
    }

    std::string NotFoundFileText(const std::string& file)
    {
        return Msg("GENERAL_NOT_FOUND1") + Msg("GENERAL_NOT_FOUND3") + file + "'";
    }

    // A service the activity or its traffic names: wanted when its file is in either folder.
    void AddNamedService(const std::string& service, const std::string& warningTail,
        const ItemSet& activity, WantedLists& lists, FolderScans* scans)
    {
        const std::optional<RelativePath> relative = ContainedEntry(service, lists, &activity);
        if (!relative)
            return;
        const ReadFailureWatch watch;
        if (InEitherFolder(*relative, scans))
            lists.services.Add(relative->Text());
        else
            Report(watch.Failed() ? REPORT_LEVEL_ERROR : REPORT_LEVEL_WARNING, &activity,
                NotFoundOrUnreadText(watch, NotFoundFileText(service)) + warningTail);
    }

} // namespace

std::string NotFoundOrUnreadText(const ReadFailureWatch& watch, const std::string& notFound)
{
    if (!watch.Failed())
        return notFound;
    return Msg("READ_FAILURE_FILE") + ReadFailureText(watch.First());
}

SurveyMemo::SurveyMemo()
    : servicesRead(SortedNameList())
    , servicesFailed(SortedNameList())
{
}

bool CollectActivityNeeds(const ItemSet& activity, CacheFileInfo& activityCache, WantedLists& lists,
    StringList* playerServices)
{
    ActivityInfo record;
    record.ForceParse = !Program().ExtendedActivityCache;
    StringList ownServices = SortedNameList();
    StringList looseStock = SortedNameList();
    const std::optional<RelativePath> relative
        = RelativePath::Make(activity.Folder + "\\" + activity.FileName);
    bool read = false;
    FolderScans* const scans = activityCache.Scans;
    const ReadFailureWatch watch;
    if (relative) {
        if (Exists(scans, JoinRoot(Program().MstsFolder, *relative)))
            read = ReadActivityFile(ProgramCollection(), Program().MstsFolder, activity,
                activityCache, record, &ownServices, &looseStock);
        else if (Exists(scans, JoinRoot(Program().StoreFolder, *relative)))
            read = ReadActivityFile(ProgramCollection(), Program().StoreFolder, activity,
                activityCache, record, &ownServices, &looseStock);
    }
    if (!read) {
        Report(REPORT_LEVEL_ERROR, &activity,
            NotFoundOrUnreadText(
                watch, Msg("TYPE_ACTIVITY_LEG") + " " + Msg("GENERAL_NOT_FOUND0")));
        return false;
    }
    for (const std::string& id : looseStock)
        AddContainedEntry(lists.stockFiles, id, lists, &activity);

    if (!record.PlayerSrv.empty()) {
        if (const auto player = ContainedEntry(record.PlayerSrv, lists, &activity)) {
            lists.services.Add(player->Text());
            if (playerServices)
                playerServices->Add(player->Text());
        }
    }
    for (const std::string& service : ownServices)
        AddNamedService(service, std::string(), activity, lists, scans);

    const std::string routeFolder = ExtractFileDir(activity.Folder);
    if (!record.Traffic.empty() && record.TrafficDate < 0) {
        const std::string traffic = routeFolder + "\\TRAFFIC\\" + record.Traffic + ".trf";
        const std::string trafficTail = "\n" + Msg("TREE_HEADING_TRAFFIC") + " "
            + Msg("TREE_HEADING_FILE") + " '" + traffic + "'";
        Report(REPORT_LEVEL_WARNING, &activity, Msg("TRAFFIC_DISCREPANCY_LEG1") + trafficTail);
        StringList trafficServices = SortedNameList();
        TrafficInfo trafficInfo;
        // The traffic files never move: only the MSTS folder's counts.
        ReadTrafficFile(Program().MstsFolder, traffic, trafficInfo, &trafficServices);
        for (const std::string& service : trafficServices)
            AddNamedService(service, trafficTail, activity, lists, scans);
    }

    lists.activities.Add(relative->Text());
    if (record.AsvOutdated)
        Report(REPORT_LEVEL_WARNING, &activity, Msg("OLDER_ASV_FILE_FOUND"));

    const std::string pathId = Trim(record.PathID);
    const std::optional<RelativePath> path = pathId.empty()
        ? std::nullopt
        : ContainedEntry(routeFolder + "\\PATHS\\" + pathId, lists, &activity);
    if (pathId.empty() || path) {
        bool pathExists = path && record.PathExists;
        if (!record.ForceParse || pathId.empty())
            pathExists = path && InEitherFolder(*path, scans);
        if (StartsWithText(record.PathID, " ") || !pathExists)
            Report(REPORT_LEVEL_WARNING, &activity,
                Msg("INVALID_PATHID") + "\nPathID '" + record.PathID + "'");
        if (pathExists)
            lists.paths.Add(path->Text());
    }
    return true;
}

bool CollectServiceNeeds(WantedLists& lists, SurveyMemo* memo)
{
    bool result = true;
    ServiceInfo service;
    for (int i = 0; i < lists.services.Count();) {
        const std::string entry = lists.services[i];
        if (memo && memo->servicesRead.Contains(entry)) {
            ++i;
            continue;
        }
        const bool failedBefore = memo && memo->servicesFailed.Contains(entry);
        const ReadFailureWatch watch;
        if (!failedBefore && ReadService(ProgramCollection(), entry, service)) {
            ++i;
            if (memo)
                memo->servicesRead.Add(entry);
            AddContainedEntry(lists.consists, service.TrainConfig, lists, nullptr);
            AddContainedEntry(lists.paths,
                ExtractFileDir(service.Folder) + "\\PATHS\\" + service.PathID, lists, nullptr);
            continue;
        }
        if (!failedBefore) {
            Report(REPORT_LEVEL_ERROR, nullptr,
                NotFoundOrUnreadText(watch,
                    Msg("TYPE_SERVICE_LEG") + " " + Msg("GENERAL_NOT_FOUND0")
                        + Msg("GENERAL_NOT_FOUND3") + entry + "'"));
            lists.errorItems.Add(entry);
            if (memo)
                memo->servicesFailed.Add(entry);
        }
        lists.services.Delete(i);
        result = false;
    }
    return result;
}

bool ResolveRouteLists(const std::string& folder, uint32_t listKinds, WantedLists& lists,
    const RouteListCaches& caches)
{
    static constexpr uint32_t KINDS[] = { PTYPE_EXPLORE_MODE_CONSIST, PTYPE_MAINTENANCE_CONSIST,
        PTYPE_MAINTENANCE_STOCK, PTYPE_EXPLORE_MODE_PATH, PTYPE_MAINTENANCE_PATH };
    bool missing = false;
    for (const uint32_t kind : KINDS) {
        if (!(listKinds & kind))
            continue;
        // The global stock lists are registered under TRAINS\TRAINSET.
        const std::string owner
            = kind == PTYPE_MAINTENANCE_STOCK && SameText(folder, "TRAINS\\CONSISTS")
            ? std::string("TRAINS\\TRAINSET")
            : folder;
        const StringList registered = GetRouteLists(caches.scope.Roots, owner, kind, true);
        for (int i = 0; i < registered.Count(); ++i) {
            const std::string listFile = registered.Name(i);
            RecordList<ItemSet> entries;
            bool loaded = true;
            if (kind == PTYPE_MAINTENANCE_STOCK)
                loaded = LoadStockListFile(caches.scope, entries, owner, listFile, kind,
                    caches.stock, false, false, &lists.errorItems);
            else if (kind == PTYPE_EXPLORE_MODE_PATH || kind == PTYPE_MAINTENANCE_PATH)
                loaded = LoadPathListFile(caches.scope, entries, owner, listFile, kind, caches.path,
                    false, false, &lists.errorItems);
            else
                loaded = LoadConsistListFile(caches.scope, entries, owner, listFile, kind,
                    caches.consist, caches.stock, false, false, &lists.errorItems);
            if (!loaded)
                missing = true;
            for (const auto& entry : entries) {
                if (!entry)
                    continue;
                if (kind == PTYPE_MAINTENANCE_STOCK)
                    AddContainedEntry(lists.stockFiles, entry->FileName, lists, entry.get());
                else if (kind == PTYPE_EXPLORE_MODE_PATH || kind == PTYPE_MAINTENANCE_PATH)
                    AddContainedEntry(
                        lists.paths, entry->Folder + "\\" + entry->FileName, lists, entry.get());
                else
                    AddContainedEntry(lists.consists, entry->FileName, lists, entry.get());
            }
            ClearRecordList(RECORD_ITEM_SET, entries);
        }
    }
    return missing;
}

void ListStockFiles(const std::string& root, StringList& list)
{
    const std::string trainset = root + "\\TRAINS\\TRAINSET\\";
    StringList folders;
    ListFolderNames(folders, trainset, true, "*.*", "0");
    for (const std::string& folder : folders) {
        ListFolderNames(list, trainset + folder, false, "*.ENG", folder);
        ListFolderNames(list, trainset + folder, false, "*.WAG", folder);
    }
}

int CountOtherActivityConsists(const ItemSet& activity, const std::string& consistFile)
{
    auto activityCache = OpenCacheFile(ProgramCollection(), ACTIVITY_CACHE_FILE);
    WantedLists lists;
    int result = -1;
    if (CollectActivityNeeds(activity, *activityCache, lists, nullptr)
        && CollectServiceNeeds(lists)) {
        const auto& consists = lists.consists.Items();
        const auto found = std::find(consists.begin(), consists.end(), consistFile);
        result = lists.consists.Count() - (found != consists.end() ? 1 : 0);
    }
    CloseCacheFile(std::move(activityCache));
    return result;
}

} // namespace quenby
