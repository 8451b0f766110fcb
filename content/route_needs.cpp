/*
 * Follows a chain of files from route nodes down to stock. Activities give loose stock ids, and
 * service files give consist names; the consists so named then add their own stock ids. Those two
 * growing lists are shared by every route, so the item lists are built only after the route loop
 * has ended. A file that cannot be read turns the result false, but the walk goes on, so the
 * caller still gets whatever could be found.
 */
#include "content/route_needs.h"

#include "content/activity_reader.h"
#include "content/consist_reader.h"
#include "content/content_scope.h"
#include "content/item_lists.h"
#include "content/object_tree.h"
#include "content/route_readers.h"
#include "content/stock_reader.h"
#include "core/data_files.h"
#include "core/file_helpers.h"
#include "core/messages.h"
#include "core/shared_state.h"
#include "core/string_list.h"
#include "core/user_interface.h"
#include "platform/file_system.h"
#include "platform/relative_path.h"

namespace quenby {

namespace {

    const std::string CONSISTS_FOLDER = "TRAINS\\CONSISTS";

} // namespace

using namespace item_lists;

bool CollectRouteNeeds(ContentScope& scope, const std::vector<ObjectTreeNode*>& routes,
    RecordList<ItemSet>* consists, RecordList<ItemSet>* stock)
{
    ScopedHourglass hourglass;
    // This list holds one route's service paths at a time, while consistNames and stockIds gather
    // over all routes.
    StringList services = NameList();
    StringList consistNames = NameList();
    StringList stockIds = NameList();
    bool allRead = true;

    ActivityInfo activity;
    // Without the extended cache the loose stock is only in the activity file itself.
    activity.ForceParse = !Program().ExtendedActivityCache;
    ServiceInfo service;
    auto activityCache = OpenCacheFile(scope.Roots, ACTIVITY_CACHE_FILE);
    for (ObjectTreeNode* route : routes) {
        if (!route || !route->Data())
            continue;
        const std::string routeFolder = route->Data()->Folder;
        for (int i = 0; i < route->ChildCount(); ++i) {
            const ObjectTreeNode* heading = route->Child(i);
            if (!heading || !heading->Data() || !(heading->Data()->PType & PTYPE_ACTIVITY))
                continue;
            for (int j = 0; j < heading->ChildCount(); ++j) {
                const ObjectTreeNode* node = heading->Child(j);
                if (!node || !node->Data())
                    continue;
                // The one activity record is reused for every node; what lasts beyond the call is
                // what it adds to stockIds. A failure is only remembered, and the next activity is
                // still read.
                if (!ReadActivity(
                        scope.Roots, *node->Data(), *activityCache, activity, nullptr, &stockIds))
                    allRead = false;
            }
        }

        // The folder may come from a scenario file: outside its root nothing is listed.
        const auto serviceFolder = RelativePath::Make(routeFolder + "\\SERVICES");
        // Stock ids already taken from this route's activities stay in the result; only its
        // services are left out.
        if (!serviceFolder) {
            allRead = false;
            continue;
        }
        const std::string& relative = serviceFolder->Text();
        // Both roots are listed into one list with the same relative folder, because ReadService
        // takes a path relative to a root and tries both roots itself.
        ListFolderEntries(
            services, JoinRoot(scope.Roots.MstsFolder, *serviceFolder), false, "*.SRV", relative);
        ListFolderEntries(
            services, JoinRoot(scope.Roots.StoreFolder, *serviceFolder), false, "*.SRV", relative);
        for (const std::string& path : services) {
            // The consist name is taken only from a complete service: one with a Train_Config but
            // no PathID is reported, and its consist is not added.
            if (ReadService(scope.Roots, path, service)) {
                consistNames.Add(service.TrainConfig);
                continue;
            }
            ReportNotFound(
                nullptr, NotFoundText("TYPE_SERVICE_LEG") + Msg("GENERAL_NOT_FOUND3") + path + "'");
            allRead = false;
        }
        // Without this the next route would read this route's services a second time.
        services.Clear();
    }
    CloseCacheFile(std::move(activityCache));

    auto consistCache = OpenCacheFile(scope.Roots, CONSIST_CACHE_FILE);
    // Opened this early because building the consists takes the stock cache as well; it stays open
    // until the stock has been built.
    auto stockCache = OpenCacheFile(scope.Roots, STOCK_CACHE_FILE);
    if (consists) {
        BuildConsistItems(
            scope, *consists, consistNames, *consistCache, *stockCache, true, nullptr);
        for (auto& item : *consists) {
            if (!item)
                continue;
            item->PLevel = 3;
            // The flag is added with OR so that the type bits already set are kept.
            item->PType |= PTYPE_MAINTENANCE_CONSIST;
        }
    }
    if (stock) {
        // This loop does not depend on the consists list, so a caller may ask for stock alone. The
        // names already end in .con, which ReadServiceFile added, and the MSTS copy is tried only
        // when the stored one fails.
        for (const std::string& name : consistNames) {
            // A name from a service that would leave TRAINS\CONSISTS is never opened.
            const auto consist = RelativePath::Make(CONSISTS_FOLDER + "\\" + name);
            const bool read = consist
                && (ReadConsistContents(
                        JoinRoot(scope.Roots.StoreFolder, *consist), &stockIds, nullptr)
                    || ReadConsistContents(
                        JoinRoot(scope.Roots.MstsFolder, *consist), &stockIds, nullptr));
            if (read)
                continue;
            ReportNotFound(nullptr,
                NotFoundText("TYPE_STOCK_ITEM_LEG") + Msg("GENERAL_NOT_FOUND3") + name + "'");
            allRead = false;
        }
    }
    CloseCacheFile(std::move(consistCache));

    if (stock) {
        // Must follow the loop above, which completes stockIds.
        BuildStockItems(scope, *stock, stockIds, *stockCache, true, nullptr);
        for (auto& item : *stock)
            if (item)
                item->PType |= PTYPE_MAINTENANCE_STOCK;
    }
    CloseCacheFile(std::move(stockCache));
    return allRead;
}

} // namespace quenby
