#include "engine/survey.h"

#include "content/activity_reader.h"
#include "content/consist_reader.h"
#include "content/content_state.h"
#include "content/object_tree.h"
#include "content/path_reader.h"
#include "content/route_readers.h"
#include "content/stock_reader.h"
#include "core/data_files.h"
#include "core/file_helpers.h"
#include "core/messages.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "engine/move_engine.h"
#include "engine/move_items.h"
#include "engine/shell_services.h"
#include "engine/store_checks.h"
#include "engine/store_folder_setup.h"
#include "engine/survey_collectors.h"
#include "engine/where_used_search.h"
#include "platform/case_fold.h"
#include "platform/file_system.h"
#include "platform/folder_scan.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quenby {

namespace {

    constexpr uint32_t GLOBAL_HEADING = PTYPE_GLOBAL | PTYPE_HEADING;

    void Report(int level, const ItemSet* item, const std::string& text)
    {
        AddReportEntry(level, item, text, InformationPane());
    }

    // The caches of one survey, each open from the start until the step that no longer needs it.
    // Their readers date and open the files through scans of the folders they lie in, each folder
    // listed once when a file of it is first asked for: files do not move while the survey runs.
    struct SurveyCaches {
        ContentScope scope = ProgramContentScope();
        FolderScans scans;
        std::unordered_set<std::string> scannedRoutes; // route folders, folded
        std::unique_ptr<CacheFileInfo> stock = OpenCacheFile(scope.Roots, STOCK_CACHE_FILE);
        std::unique_ptr<CacheFileInfo> consist = OpenCacheFile(scope.Roots, CONSIST_CACHE_FILE);
        std::unique_ptr<CacheFileInfo> activity = OpenCacheFile(scope.Roots, ACTIVITY_CACHE_FILE);
        std::unique_ptr<CacheFileInfo> path = OpenCacheFile(scope.Roots, PATH_CACHE_FILE);
        SurveyCaches()
        {
            const RelativePath trainset = *RelativePath::Make("TRAINS\\TRAINSET");
            for (const std::string* root : { &scope.Roots.MstsFolder, &scope.Roots.StoreFolder })
                scans.ScanSubfoldersOnDemand(JoinRoot(*root, trainset), { "*.WAG", "*.ENG" });
            for (CacheFileInfo* cache : { stock.get(), consist.get(), activity.get(), path.get() })
                cache->Scans = &scans;
        }
        // The folders of a route that its activities, services and paths are found in.
        void ScanRoute(const std::string& routeFolder)
        {
            const std::optional<RelativePath> relative = RelativePath::Make(routeFolder);
            if (!relative || !scannedRoutes.insert(FoldCase(relative->Text())).second)
                return;
            for (const std::string* root : { &scope.Roots.MstsFolder, &scope.Roots.StoreFolder })
                scans.ScanSubfoldersOnDemand(
                    JoinRoot(*root, *relative), { "*.ACT", "*.PAT", "*.SRV" });
        }
        ~SurveyCaches()
        {
            Close(activity);
            Close(path);
            Close(consist);
            Close(stock);
        }
        static void Close(std::unique_ptr<CacheFileInfo>& handle)
        {
            if (handle)
                CloseCacheFile(std::move(handle));
        }
        RouteListCaches Lists() { return { scope, *stock, *consist, *path }; }
    };

    // A fixed object's path relative to TRAINS\TRAINSET: the common leading folders dropped
    // (ignoring case), and "..\" for each folder of the base that the entry lacks.
    std::string RelativeToTrainset(const std::string& entry)
    {
        static const std::vector<std::string> base = { "TRAINS", "TRAINSET" };
        const std::vector<std::string> parts = SplitText(entry, '\\');
        size_t common = 0;
        while (
            common < base.size() && common < parts.size() && SameText(base[common], parts[common]))
            ++common;
        std::string result;
        for (size_t i = common; i < base.size(); ++i)
            result += "..\\";
        for (size_t i = common; i < parts.size(); ++i) {
            result += parts[i];
            if (i + 1 < parts.size())
                result += "\\";
        }
        return result;
    }

    struct SurveyRun {
        const SurveyOptions& options;
        WantedLists& lists;
        ShellServices& shell;
        WhereUsedSearch* whereUsed; // needed by the partial-route closure only
        SurveyCaches caches;
        SurveyMemo memo;
        StringList playerServices = SortedNameList();
        StringList routesWithPlayerPath = SortedNameList();
        bool suppressWarnings = ReadSettingBool("Suppress Warnings");
        bool error = false;

        void Fail() { error = true; }

        void ResolveLists(const std::string& folder, uint32_t kinds)
        {
            if (kinds && ResolveRouteLists(folder, kinds, lists, caches.Lists()))
                Fail();
        }

        void Collect(const ItemSet& activity)
        {
            caches.ScanRoute(ExtractFileDir(activity.Folder));
            if (!CollectActivityNeeds(activity, *caches.activity, lists, &playerServices))
                Fail();
        }

        bool ClassicPage() const { return shell.MainPage() != 0; }

        void SurveyGlobalHeading(const ItemSet& item)
        {
            if (options.maintenance)
                ResolveLists(item.Folder, PTYPE_MAINTENANCE_CONSIST | PTYPE_MAINTENANCE_STOCK);
            else if (ClassicPage() && ReadSettingBool("Include Explore Consists"))
                ResolveLists(item.Folder, PTYPE_EXPLORE_MODE_CONSIST);
        }

        void SurveyRoute(ObjectTreeNode& node)
        {
            const ItemSet& item = *node.Data();
            caches.ScanRoute(item.Folder);
            const std::optional<RelativePath> trk
                = RelativePath::Make(item.Folder + "\\" + item.FileName);
            if (trk
                && (FileExists(JoinRoot(Program().MstsFolder, *trk))
                    || FileExists(JoinRoot(Program().StoreFolder, *trk))))
                lists.routes.Add(trk->Text());

            if (options.maintenance && !options.partialRoute) {
                // The walk goes on to survey every activity below the route.
                shell.SelectNode(&node);
                shell.SetSelectedNodeState(STORE_IND_IN_USE, false);
                if (const std::optional<RelativePath> folder = RelativePath::Make(item.Folder)) {
                    for (const char* kind : { "\\SERVICES", "\\PATHS" }) {
                        const std::string relative = folder->Text() + kind;
                        StringList& list = kind[1] == 'S' ? lists.services : lists.paths;
                        const char* mask = kind[1] == 'S' ? "*.SRV" : "*.PAT";
                        ListFolderEntries(list, JoinRoot(Program().MstsFolder, *folder) + kind,
                            false, mask, relative);
                        ListFolderEntries(list, JoinRoot(Program().StoreFolder, *folder) + kind,
                            false, mask, relative);
                    }
                }
            }
            if (options.maintenance) {
                ResolveLists(item.Folder,
                    PTYPE_MAINTENANCE_CONSIST | PTYPE_MAINTENANCE_STOCK | PTYPE_MAINTENANCE_PATH);
            } else if (ClassicPage()) {
                uint32_t kinds = 0;
                if (ReadSettingBool("Include Explore Consists"))
                    kinds |= PTYPE_EXPLORE_MODE_CONSIST;
                if (ReadSettingBool("Include Explore Paths"))
                    kinds |= PTYPE_EXPLORE_MODE_PATH;
                ResolveLists(item.Folder, kinds);
            }
        }

        void WalkTree()
        {
            ObjectTree* tree = shell.QuenbyObjects();
            if (!tree)
                return;
            // The nodes stay; their marks may change while the walk runs, and the rest of the
            // walk sees them.
            const HeldTreeNodes held(*tree);
            for (ObjectTreeNode* node : held.Nodes()) {
                ItemSet* item = node ? node->Data() : nullptr;
                if (!item)
                    continue;
                if (item->PType == GLOBAL_HEADING)
                    SurveyGlobalHeading(*item);
                else if ((item->PType & PTYPE_ROUTE) && !(item->PType & PTYPE_HEADING)
                    && item->StoreInd == STORE_IND_IN_USE)
                    SurveyRoute(*node);
                else if (item->PType == PTYPE_ACTIVITY && item->StoreInd == STORE_IND_IN_USE)
                    Collect(*item);
            }
        }

        void SurveyExplore()
        {
            if (options.maintenance || shell.MainPage() != 0 || shell.ActivityExploreTab() != 1)
                return;
            const ProgramState& program = Program();
            if (program.ExploreBaseActivity)
                Collect(*program.ExploreBaseActivity);
            const ExploreActivitySaveInfo& setup = program.ExploreSetup;
            if (!setup.ConsistFileName.empty()
                && !AddContainedEntry(lists.consists, setup.ConsistFileName, lists, nullptr))
                Fail();
            if (!setup.PlayerPathFileName.empty()
                && !AddContainedEntry(lists.paths, setup.PlayerPathFileName, lists, nullptr))
                Fail();
        }

        void PartialRouteClosure()
        {
            const int most = StrToIntDef(ReadSetting("Max Unstore Iterations"), 100);
            if (most <= 0)
                return;
            if (!ServiceWired(whereUsed, "whereUsed")) {
                Fail();
                return;
            }
            WhereUsedSearch& search = *whereUsed;
            search.StartSurvey();
            struct SurveyEnd {
                WhereUsedSearch& search;
                ~SurveyEnd() { search.EndSurvey(); }
            } end { search };
            // Activity nodes by folder and file name, exactly as the tree holds them.
            std::unordered_multimap<std::string, ObjectTreeNode*> activityNodes;
            std::optional<HeldTreeNodes> held;
            if (ObjectTree* tree = shell.QuenbyObjects())
                for (ObjectTreeNode* node : held.emplace(*tree).Nodes())
                    if (node && node->Data() && (node->Data()->PType & PTYPE_ACTIVITY))
                        activityNodes.emplace(
                            node->Data()->Folder + "\\" + node->Data()->FileName, node);

            StringList serviceUsers = SortedNameList();
            StringList activityUsers = SortedNameList();
            StringList searchedPaths = SortedNameList();
            StringList searchedServices = SortedNameList();
            StringList collected = SortedNameList();
            StringList newActivities = SortedNameList();
            for (int round = 0; round < most; ++round) {
                // Users of an item do not change while the survey runs: each path and service is
                // looked for once.
                StringList paths = SortedNameList();
                SubtractSortedLists(searchedPaths, lists.paths, paths);
                for (const std::string& path : paths)
                    searchedPaths.Add(path);
                if (!paths.Empty())
                    search.FindPathAndServiceUsers(PTYPE_PATH, paths, &serviceUsers, activityUsers);
                for (const std::string& service : lists.services)
                    serviceUsers.Add(service);
                StringList services = SortedNameList();
                SubtractSortedLists(searchedServices, serviceUsers, services);
                for (const std::string& service : services)
                    searchedServices.Add(service);
                if (!services.Empty())
                    search.FindPathAndServiceUsers(PTYPE_SERVICE, services, nullptr, activityUsers);

                newActivities.Clear();
                StringList newServices = SortedNameList();
                const bool activitiesAdded
                    = SubtractSortedLists(lists.activities, activityUsers, newActivities);
                const bool servicesAdded
                    = SubtractSortedLists(lists.services, serviceUsers, newServices);
                if (!activitiesAdded && !servicesAdded) {
                    newActivities.Clear();
                    break;
                }
                for (const std::string& service : newServices)
                    lists.services.Add(service);
                for (const std::string& activity : newActivities) {
                    if (collected.Contains(activity))
                        continue;
                    collected.Add(activity);
                    const auto range = activityNodes.equal_range(activity);
                    for (auto it = range.first; it != range.second; ++it) {
                        shell.SelectNode(it->second);
                        shell.SetSelectedNodeState(STORE_IND_IN_USE, false);
                        Collect(*it->second->Data());
                    }
                }
                if (!CollectServiceNeeds(lists, &memo))
                    Fail();
            }
            if (newActivities.Empty())
                return;
            // The rounds ran out while activities that use the wanted items were still being
            // found: say so, since the editors may then miss something.
            std::string text = Msg("MAX_UNSTORE_ITERATIONS_LEG");
            for (const std::string& activity : newActivities)
                text += "\n" + activity;
            Report(REPORT_LEVEL_ERROR, nullptr, text);
            Fail();
        }

        bool CheckPaths()
        {
            bool problem = false;
            PathInfo path;
            for (int i = 0; i < lists.paths.Count();) {
                const std::string entry = lists.paths[i];
                path = PathInfo();
                path.Folder = ExtractFileDir(entry);
                path.FileName = ExtractFileName(entry);
                const ReadFailureWatch watch;
                if (!ReadPathFile(caches.scope, Program().MstsFolder, path, *caches.path)) {
                    path = PathInfo();
                    path.Folder = ExtractFileDir(entry);
                    path.FileName = ExtractFileName(entry);
                    if (!ReadPathFile(caches.scope, Program().StoreFolder, path, *caches.path)) {
                        Report(watch.Failed() ? REPORT_LEVEL_ERROR : REPORT_LEVEL_WARNING, nullptr,
                            NotFoundOrUnreadText(watch,
                                Msg("GENERAL_NOT_FOUND1") + Msg("GENERAL_NOT_FOUND3") + entry
                                    + "'"));
                        if (!suppressWarnings)
                            lists.errorItems.Add(entry);
                        lists.paths.Delete(i);
                        problem = true;
                        continue;
                    }
                }
                ++i;
                const uint32_t type = static_cast<uint32_t>(path.PType);
                if (type & PTYPE_DRIVEABLE)
                    routesWithPlayerPath.Add(ExtractFileDir(path.Folder));
                if (type & PTYPE_NAME_DIFFERS)
                    problem = true;
            }
            return problem;
        }

        void CheckRoutes()
        {
            for (const std::string& route : lists.routes) {
                const std::string folder = ExtractFileDir(route);
                if (routesWithPlayerPath.Contains(folder))
                    continue;
                RouteInfo info;
                ReadRoute(caches.scope.Roots, folder, ExtractFileName(route), info);
                Report(REPORT_LEVEL_ERROR, nullptr,
                    Msg("DO_NOT_ALLOWED_TAG1_2") + Msg("DO_NOT_ALLOWED_TAG1B") + "\n"
                        + Msg("TYPE_ROUTE_LEG") + ": '" + info.Name + "'"
                        + Msg("GENERAL_NOT_FOUND2") + folder + "'");
                Fail();
            }
        }

        void CheckConsists()
        {
            ConsistInfo consist;
            ItemSet item;
            item.PType = PTYPE_CONSIST;
            item.Folder = "TRAINS\\CONSISTS";
            StringList stockIds = SortedNameList();
            // Consists share most of their stock: each id goes to the wanted list once, at the
            // end and in its order, the spelling met first kept as the list would keep it.
            struct NoCaseHash {
                size_t operator()(const std::string& text) const { return HashNoCase(text); }
            };
            struct NoCaseEqual {
                bool operator()(const std::string& a, const std::string& b) const
                {
                    return SameNoCase(a, b);
                }
            };
            std::unordered_set<std::string, NoCaseHash, NoCaseEqual> seen;
            std::vector<std::string> wantedStock;
            for (const std::string& entry : lists.consists) {
                item.FileName = entry;
                item.Description.clear();
                consist = ConsistInfo();
                stockIds.Clear();
                const ReadFailureWatch watch;
                if (!ReadConsist(
                        caches.scope, item, consist, *caches.consist, *caches.stock, &stockIds)) {
                    Report(REPORT_LEVEL_ERROR, &item,
                        NotFoundOrUnreadText(watch, Msg("GENERAL_NOT_FOUND1")));
                    lists.errorItems.Add(entry);
                    Fail();
                    continue;
                }
                item.Description = consist.Name;
                for (const std::string& id : stockIds) {
                    const std::optional<RelativePath> relative = ContainedEntry(id, lists, &item);
                    if (!relative)
                        Fail();
                    else if (seen.insert(relative->Text()).second)
                        wantedStock.push_back(relative->Text());
                }
                ReportConsistProblems(item, consist, lists, suppressWarnings);
            }
            std::stable_sort(wantedStock.begin(), wantedStock.end(),
                [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
            for (const std::string& id : wantedStock)
                lists.stockFiles.Add(id);
        }

        void AddFixedObjects()
        {
            RecordList<ExclusionInfo> fixed;
            ReadExclusionList(EXCLUSION_FOLDERS_KEY, fixed, true);
            ReadExclusionList(EXCLUSION_FILES_KEY, fixed, false);
            for (const auto& entry : fixed) {
                if (!entry)
                    continue;
                const std::string relative = RelativeToTrainset(entry->Path);
                if (!AddContainedEntry(entry->IsFolder ? lists.stockFolders : lists.stockFiles,
                        relative, lists, nullptr))
                    Fail();
            }
            ClearRecordList(RECORD_EXCLUSION_INFO, fixed);
        }

        void Run()
        {
            if (options.maintenance && options.defaultRoutes && !shell.SelectDefaultRoutes())
                Fail();
            WalkTree();
            SurveyExplore();
            if (!CollectServiceNeeds(lists, &memo))
                Fail();
            if (options.maintenance && options.partialRoute)
                PartialRouteClosure();
            SurveyCaches::Close(caches.activity);

            if (CheckPaths()) {
                StringList playerPaths = SortedNameList();
                if (!CheckPlayerPaths(playerServices, playerPaths, lists))
                    Fail();
                if (!CheckPathNames(lists.paths, playerPaths, *caches.path))
                    Fail();
            }
            CheckRoutes();
            SurveyCaches::Close(caches.path);
            if (lists.paths.Empty()) {
                Report(REPORT_LEVEL_ERROR, nullptr,
                    Msg("DO_NOT_ALLOWED_TAG1_1") + Msg("DO_NOT_ALLOWED_TAG1A"));
                Fail();
            }

            if (options.maintenance && options.allConsists) {
                const std::string consists = "\\TRAINS\\CONSISTS";
                ListFolderEntries(
                    lists.consists, Program().MstsFolder + consists, false, "*.CON", "0");
                ListFolderEntries(
                    lists.consists, Program().StoreFolder + consists, false, "*.CON", "0");
            }
            // The MSTS folder's stock stays where it is anyway.
            if (options.maintenance && options.allStock)
                ListStockFiles(Program().StoreFolder, lists.stockFiles);

            CheckConsists();
            SurveyCaches::Close(caches.consist);
            AddFixedObjects();
            if (!CheckStockItems(lists, *caches.stock, suppressWarnings))
                Fail();
        }
    };

} // namespace

bool SurveyItems(const SurveyOptions& options, WantedLists& lists, const EngineServices& services)
{
    BusyScope busy;
    if (!ServiceWired(services.shell, "shell"))
        return true;
    // The survey writes its caches into the data folder: a storage folder that is not the one
    // recorded is neither read nor filled.
    if (!ConfirmStoreFolder())
        return true;
    ScopedHourglass hourglass;
    StatusScope status("SURVEY");
    ClearReport(InformationPane());
    SurveyRun run { options, lists, *services.shell, services.whereUsed };
    run.Run();
    return run.error;
}

bool WriteErrorList(const StringList& errorItems)
{
    std::string text;
    for (const std::string& entry : errorItems)
        text += entry + "\r\n";
    return WriteFileAtomic(DataFolderPath(ProgramCollection()) + "\\" + ERRORS_FILE, text);
}

bool RunStoreUnstore(const SurveyOptions& options, bool silent, const std::string& tsectionFile,
    const EngineServices& services)
{
    // Every service the run may reach is checked before anything is surveyed or moved.
    if (!ServiceWired(services.shell, "shell") || !ServiceWired(services.whereUsed, "whereUsed")
        || !ServiceWired(services.duplicateQuestion, "duplicateQuestion"))
        return false;
    if (!ConfirmStoreFolder())
        return false;
    // Busy from the survey to the end of the moves, but for the boxes between them.
    std::optional<BusyScope> busy(std::in_place);
    WantedLists lists;
    const ReadFailureWatch watch;
    const bool errors = SurveyItems(options, lists, services);

    if (watch.Failed()) {
        // What could not be read may be wanted, or hold what is: any move could be wrong.
        busy.reset();
        ShowError(Msg("READ_FAILURE_STOP") + ReadFailureText(watch.First()));
        return false;
    }

    if (!lists.errorItems.Empty() && !ReadSettingBool("Suppress Where Used Analysis") && !silent) {
        WriteMemoHeading(Msg("TREE_HEADING_ERROR_ANALYSIS"), InformationPane());
        services.whereUsed->ReportWhereUsed(InformationPane(), lists.errorItems, 0);
    }

    if (!WriteErrorList(lists.errorItems)) {
        // Without its error list the run would move what nobody has checked: nothing moves.
        busy.reset();
        ShowError(Msg("ERRORS_FILE_WRITE_ERROR") + DataFolderPath(ProgramCollection()) + "\\"
            + ERRORS_FILE + Msg("ERRORS_FILE_WRITE_ERROR2"));
        return false;
    }
    Program().ErrorsChanged = true;
    lists.errorItems.Clear();

    if (errors) {
        busy.reset();
        if (silent)
            return false;
        if (!ReadSettingBool("Suppress Move Errors")) {
            std::string text = Msg("WARNING_LEG") + ": " + Msg("SURVEY_ERRORS") + "\n\n"
                + Msg("ARE_YOU_SURE_TAG");
            if (services.shell->MainPage() == 0 || Program().BatchMode)
                text += Msg("EASY_ERRORS");
            if (ShowMessage(text, MessageIcon::Question, MessageButtons::YesNo) != IDYES)
                return false;
        }
    }

    // Events ran since the survey began: the drive may have gone meanwhile.
    if (!ConfirmStoreFolder())
        return false;
    return MoveItems(
        options.maintenance, options.allConsists, options.allStock, lists, tsectionFile, services);
}

} // namespace quenby
