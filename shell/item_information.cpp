/*
 * Writes the text shown for one item into a pane: a route, an activity, a consist, a vehicle or a
 * path. ShowItemInformation clears the pane, picks the writer by the item's type bits and puts the
 * caret back at the start. Each writer fetches the program's content scope, and all but the
 * route's open the cache files they need and close them when done. A request can also be parked in
 * the shell's shared state with SetPendingItemInfo and shown later by ShowPendingItemInformation,
 * which empties that slot before it draws.
 */
#include "shell/item_information.h"

#include "content/activity_reader.h"
#include "content/consist_reader.h"
#include "content/content_state.h"
#include "content/path_reader.h"
#include "content/route_readers.h"
#include "content/stock_reader.h"
#include "content/stock_scanners.h"
#include "core/data_files.h"
#include "core/date_text.h"
#include "core/file_helpers.h"
#include "core/messages.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/string_list.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "engine/tsection.h"
#include "engine/tsection_choice.h"
#include "platform/file_system.h"
#include "shell/classic_tree.h"
#include "shell/languages.h"
#include "shell/shell_state.h"

namespace quenby {

namespace {
    // "Caption: ", the caption in the loaded language.
    std::string Caption(const InformationCaption& caption)
    {
        return MainFormCaption(caption.control, caption.english) + ": ";
    }

    const std::string INDENT4(4, ' ');
    const std::string INDENT8(8, ' ');
    const std::string INDENT12(12, ' ');

    void Line(TextPane* pane, const std::string& text) { pane->AppendLine(text); }

    // A text that is already held is not added again, so callers can add the same service, consist
    // or vehicle repeatedly without checking. The lists come out in sorted order, not in the order
    // of adding.
    StringList SortedUnique()
    {
        StringList list;
        list.SetSorted(true);
        list.SetDuplicates(StringList::Duplicates::Ignore);
        return list;
    }

    // The default is an empty text, so when the cache lacks the section or the key, the line shows
    // its caption with nothing after it.
    std::string CacheValue(const CacheFileInfo& cache, const std::string& section, const char* key)
    {
        return cache.Ini.ReadString(section, key, "");
    }

    // Drops the last folder name, so that a caller can append the name of a sibling folder:
    // ROUTES\X\ACTIVITIES gives ROUTES\X, and with PATHS appended ROUTES\X\PATHS.
    std::string ParentFolder(const std::string& folder) { return ExtractFileDir(folder); }

    // The store folder goes first and the MSTS folder is tried only if that read fails, so a path
    // readable in both is shown from the store. The caller must have set Folder and FileName in
    // path beforehand.
    bool ReadPathEitherRoot(ContentScope& scope, PathInfo& path, CacheFileInfo& cache)
    {
        return ReadPathFile(scope, scope.Roots.StoreFolder, path, cache)
            || ReadPathFile(scope, scope.Roots.MstsFolder, path, cache);
    }

    // --- Routes ----------------------------------------------------------------------------------

    void WriteTsectionInformation(RouteInfo& routeInfo, TextPane* pane)
    {
        // Bit 0 of PType tells the system default from a file the route specifies. ShowRoute sets
        // it by hand for the default record, and the heading's wording depends on it.
        const bool systemDefault = routeInfo.PType & 0x1;
        Line(pane,
            Msg("TREE_HEADING_TSECTION_NAME") + " ("
                + Msg(systemDefault ? "TREE_HEADING_TSECTION_DEFAULT"
                                    : "TREE_HEADING_TSECTION_SPECIFIED")
                + "):");
        Line(pane, INDENT4 + Msg("TREE_HEADING_FILE_NAME") + ": " + routeInfo.TSectionFileName);
        // Build and date appear only if the check of the file succeeds. The build is optional
        // within that line: a build of 38 gives "(38) (date)", an empty one just "(date)".
        if (CheckTSectionFile(routeInfo)) {
            std::string build = INDENT4 + Msg("TREE_HEADING_TSECTION_BUILD") + ": ";
            if (!routeInfo.TSectionBuild.empty())
                build += "(" + routeInfo.TSectionBuild + ") ";
            Line(pane, build + "(" + FormatTSectionFileDate(routeInfo.TSectionFileName) + ")");
        }
        if (!routeInfo.TSectionDescription.empty())
            Line(pane,
                INDENT4 + Msg("TREE_HEADING_DESCRIPTION") + ": " + routeInfo.TSectionDescription);
        Line(pane, INDENT4 + Msg("TREE_HEADING_TSECTION_ACTION") + ":");
        Line(pane, INDENT8 + Msg("TREE_HEADING_TSECTION_ACTION_SIMULATION") + ":");
        // Simulation and maintenance each hold a line number into the same multi-line message, so
        // a translation has to keep the order of its lines.
        Line(pane,
            INDENT12 + GetTextLine(Msg("TSECTION_ACTION_STRINGS"), routeInfo.TSectionSimulation));
        Line(pane, INDENT8 + Msg("TREE_HEADING_TSECTION_ACTION_MAINTENANCE") + ":");
        Line(pane,
            INDENT12 + GetTextLine(Msg("TSECTION_ACTION_STRINGS"), routeInfo.TSectionMaintenance));
        Line(pane, "");
    }

    void ShowRoute(const ItemSet& item, TextPane* pane)
    {
        ContentScope scope = ProgramContentScope();
        RouteInfo route;
        // An unreadable route writes nothing at all, not even a heading; the pane then holds just
        // the blank line that ShowItemInformation appends.
        if (!ReadRoute(scope.Roots, item.Folder, item.FileName, route))
            return;
        WriteMemoHeading(route.Name, pane);
        Line(pane, Msg("TREE_HEADING_FOLDER") + ": " + ExtractFileName(route.Folder));
        Line(pane, Msg("TREE_HEADING_ROUTE_ID") + ":  " + route.RouteID);
        Line(pane, Msg("TREE_HEADING_FILE_NAME") + ": " + route.FileName);
        Line(pane, "");
        // Copied before the route record goes to LoadTSectionSpec, so the text at the end is the
        // one ReadRoute delivered, whatever the load does to the record.
        const std::string description = route.Description;
        if (LoadTSectionSpec(route)) {
            WriteTsectionInformation(route, pane);
        } else {
            RouteInfo systemDefault;
            // Marks the empty record as the system default before it is loaded. This is the
            // fallback for a route whose own specification does not load; if the default does not
            // load either, the section is left out.
            systemDefault.PType = 1;
            if (LoadTSectionSpec(systemDefault))
                WriteTsectionInformation(systemDefault, pane);
        }
        AppendMemoText(pane, description, true);
    }

    // --- Activities ------------------------------------------------------------------------------

    struct ActivityCaches {
        // Opens the four caches an activity view needs as one unit. In ShowActivity the object is
        // declared after the scope, so it is destroyed, and the caches closed, while the scope
        // still exists.
        explicit ActivityCaches(const Collection& roots)
            : activity(OpenCacheFile(roots, ACTIVITY_CACHE_FILE))
            , consist(OpenCacheFile(roots, CONSIST_CACHE_FILE))
            , stock(OpenCacheFile(roots, STOCK_CACHE_FILE))
            , path(OpenCacheFile(roots, PATH_CACHE_FILE))
        {
        }
        std::unique_ptr<CacheFileInfo> activity;
        std::unique_ptr<CacheFileInfo> consist;
        std::unique_ptr<CacheFileInfo> stock;
        std::unique_ptr<CacheFileInfo> path;
        // Each cache is handed over to CloseCacheFile, which takes the ownership. Doing this in
        // the destructor closes all four on whatever way the view is left.
        ~ActivityCaches()
        {
            CloseCacheFile(std::move(activity));
            CloseCacheFile(std::move(consist));
            CloseCacheFile(std::move(stock));
            CloseCacheFile(std::move(path));
        }
    };

    // Returns the vehicle's name, or an empty text if the stock cannot be read; the lists then
    // still show the id in brackets. As a side effect the read can add the vehicle to the stock
    // cache, which ReadConsistWithItsStock relies on.
    std::string StockName(
        ContentScope& scope, const std::string& id, CacheFileInfo& stockCache, bool force)
    {
        ItemSet scratch;
        scratch.Folder = "TRAINS\\TRAINSET";
        scratch.FileName = id;
        StockInfo stock;
        stock.ForceRead = force;
        if (!ReadStock(scope, scratch, stock, stockCache))
            return {};
        return stock.Name;
    }

    // Makes the consist's cache section current with its vehicles known to the stock cache, so
    // that what the view reads from the section is there on fresh caches as on old ones: a
    // consist read while its stock is not yet cached is kept without its engine's name.
    void ReadConsistWithItsStock(
        ContentScope& scope, const std::string& consistFile, ActivityCaches& caches)
    {
        if (consistFile.empty())
            return;
        ItemSet consistItem;
        consistItem.Folder = "TRAINS\\CONSISTS";
        consistItem.FileName = consistFile;
        ConsistInfo consist;
        StringList stockIds;
        if (!ReadConsist(scope, consistItem, consist, *caches.consist, *caches.stock, &stockIds))
            return;
        bool stockAdded = false;
        for (int i = 0; i < stockIds.Count(); ++i) {
            if (caches.stock->Ini.SectionExists(stockIds[i]))
                continue;
            StockName(scope, stockIds[i], *caches.stock, false);
            // The section is looked up again because the read may have failed. Once true the flag
            // stays true: of three vehicles, one cached before, one newly cached and one
            // unreadable, the second is enough to have the consist read again.
            stockAdded = stockAdded || caches.stock->Ini.SectionExists(stockIds[i]);
        }
        if (stockAdded)
            ReadConsist(scope, consistItem, consist, *caches.consist, *caches.stock, nullptr);
    }

    // Works in two passes. The first writes the activity and its traffic and collects the service
    // names; the second goes through those services, writes their details and collects the
    // consists, whose vehicles are listed last. The parts therefore depend on this order.
    void ShowActivity(const ItemSet& item, TextPane* pane)
    {
        ContentScope scope = ProgramContentScope();
        ActivityCaches caches(scope.Roots);
        StringList services = SortedUnique();
        StringList consists = SortedUnique();
        StringList looseStock = SortedUnique();
        ActivityInfo activity;
        activity.ForceParse = true;
        // This one read also fills looseStock, which is not printed until the very end of the
        // view.
        if (ReadActivity(scope.Roots, item, *caches.activity, activity, nullptr, &looseStock)) {
            WriteMemoHeading(activity.Name, pane);
            Line(pane, Msg("TREE_HEADING_FILE_NAME") + ": " + activity.FileName);
            Line(pane, "");
            Line(pane, Msg("TREE_HEADING_DESCRIPTION") + ":");
            AppendMemoText(pane, activity.Description, true);
            Line(pane, "");
            ServiceInfo player;
            ReadService(scope.Roots, activity.PlayerSrv, player);
            if (!activity.PlayerSrv.empty())
                services.Add(activity.PlayerSrv);
            // Has to come before the two CacheValue calls below: they take the engine name and the
            // description straight from the consist cache, in the section named after the player's
            // consist file, and do not read the consist themselves.
            ReadConsistWithItsStock(scope, player.TrainConfig, caches);
            Line(pane,
                Caption(INFO_LOCOMOTIVE)
                    + CacheValue(*caches.consist, player.TrainConfig, "EngineName"));
            Line(pane,
                Caption(INFO_CONSIST)
                    + CacheValue(*caches.consist, player.TrainConfig, "Description"));
            PathInfo path;
            // Activities and paths lie side by side below the route's folder, so the path's folder
            // is derived from the activity's. The activity gives only the file name of the path.
            path.Folder = ParentFolder(activity.Folder) + "\\PATHS";
            path.FileName = activity.PathID;
            ReadPathEitherRoot(scope, path, *caches.path);
            Line(pane, Caption(INFO_STARTING_AT) + path.PathStart);
            Line(pane, Caption(INFO_STARTING) + FormatDayTime(activity.StartTime));
            Line(pane, Caption(INFO_HEADING_TOWARDS) + path.PathEnd);
            Line(pane,
                Caption(INFO_SEASON) + GetTextLine(Msg("SEASONS_LEG_STRINGS"), activity.Season));
            Line(pane,
                Caption(INFO_WEATHER) + GetTextLine(Msg("WEATHER_LEG_STRINGS"), activity.Weather));
            Line(pane,
                Caption(INFO_DIFFICULTY)
                    + GetTextLine(Msg("DIFFICULTY_STRINGS"), activity.Difficulty));
            Line(pane, Caption(INFO_DURATION) + FormatDayTime(activity.Duration));
            Line(pane, "");
            Line(pane, Msg("TREE_HEADING_BRIEFING") + ":");
            AppendMemoText(pane, activity.Briefing, true);
            Line(pane, "");
            Line(pane, Msg("TREE_HEADING_PLAYER_SERVICE") + ":");
            Line(pane, INDENT4 + FormatNameWithFile(player.Name, player.FileName));
            Line(pane, "");

            // An empty name means the activity has no traffic, and the whole section is left out.
            // The name carries no extension, so .trf is added for the read.
            if (!activity.Traffic.empty()) {
                Line(pane, Msg("TREE_HEADING_TRAFFIC") + ":");
                TrafficInfo traffic;
                StringList trafficServices;
                ReadTrafficFile(Program().MstsFolder,
                    ParentFolder(activity.Folder) + "\\TRAFFIC\\" + activity.Traffic + ".trf",
                    traffic, &trafficServices);
                Line(pane, INDENT4 + FormatNameWithFile(traffic.Name, traffic.FileName));
                Line(pane, INDENT8 + Msg("TREE_HEADING_SERVICE_PATTERN") + ":");
                for (int i = 0; i < trafficServices.Count(); ++i) {
                    // Joins the player's service in one list, so a service used by both gets its
                    // details written once below. The pattern printed here is separate from that
                    // list.
                    services.Add(trafficServices[i]);
                    ServiceInfo service;
                    ReadService(scope.Roots, trafficServices[i], service);
                    Line(pane, INDENT12 + FormatNameWithFile(service.Name, service.FileName));
                }
                Line(pane, "");
            }
        }

        Line(pane, Msg("TREE_HEADING_SERVICE_DETAILS") + ":");
        // The service is read a second time here because the first pass kept just the names. Fresh
        // records are made in each turn, so nothing of one service shows up under the next if a
        // read fails.
        for (int i = 0; i < services.Count(); ++i) {
            ServiceInfo service;
            ReadService(scope.Roots, services[i], service);
            // Two services with the same train add the same file name, and the consist's vehicles
            // are then listed once.
            consists.Add(service.TrainConfig);
            Line(pane, INDENT4 + FormatNameWithFile(service.Name, service.FileName));
            ItemSet consistItem;
            consistItem.Folder = "TRAINS\\CONSISTS";
            consistItem.FileName = service.TrainConfig;
            ConsistInfo consist;
            // No list is passed for the vehicles, as only the consist's name is needed here; the
            // loop over the consists below asks for them.
            ReadConsist(scope, consistItem, consist, *caches.consist, *caches.stock, nullptr);
            Line(pane,
                INDENT8 + Msg("TYPE_CONSIST_LEG") + ": "
                    + FormatNameWithFile(consist.Name, consist.FileName));
            PathInfo path;
            path.Folder = ParentFolder(service.Folder) + "\\PATHS";
            path.FileName = service.PathID;
            ReadPathEitherRoot(scope, path, *caches.path);
            Line(pane,
                INDENT8 + Msg("TREE_HEADING_PATH") + ": "
                    + FormatNameWithFile(path.Name, path.FileName));
            Line(pane, INDENT12 + "(" + path.PathStart + " --> " + path.PathEnd + ")");
            Line(pane, "");
        }
        Line(pane, "");

        if (!consists.Empty()) {
            Line(pane, Msg("TREE_HEADING_CONSIST_DETAILS") + ":");
            for (int i = 0; i < consists.Count(); ++i) {
                StringList stockIds;
                ItemSet consistItem;
                consistItem.Folder = "TRAINS\\CONSISTS";
                consistItem.FileName = consists[i];
                ConsistInfo consist;
                ReadConsist(scope, consistItem, consist, *caches.consist, *caches.stock, &stockIds);
                Line(pane, INDENT4 + FormatNameWithFile(consist.Name, consist.FileName));
                for (int v = 0; v < stockIds.Count(); ++v)
                    Line(pane,
                        INDENT8 + StockName(scope, stockIds[v], *caches.stock, false) + "     ("
                            + stockIds[v] + ")");
                Line(pane, "");
            }
            Line(pane, "");
        }
        if (!looseStock.Empty()) {
            Line(pane, Msg("TREE_HEADING_LOOSE_STOCK") + ":");
            for (int i = 0; i < looseStock.Count(); ++i)
                Line(pane,
                    INDENT4 + StockName(scope, looseStock[i], *caches.stock, false) + "     ("
                        + looseStock[i] + ")");
        }
    }

    // --- Consists, stock and paths
    // ----------------------------------------------------------------

    struct TypeWord {
        uint32_t bit;
        const char* consistKey; // nullptr: not listed for a consist
        const char* stockKey;
    };
    // The order of the rows is the order of the words in the type line. A row with a null key for
    // the wanted view is skipped even when its bit is set.
    constexpr TypeWord TYPE_WORDS[] = {
        { PTYPE_ENGINE, "TYPE_LIGHT_ENGINE_LEG", "TYPE_ENGINE_LEG" },
        { PTYPE_TENDER, nullptr, "TYPE_TENDER_LEG" },
        { PTYPE_CARRIAGE, "TYPE_CARRIAGE_LEG", "TYPE_CARRIAGE_LEG" },
        { PTYPE_FREIGHT, "TYPE_FREIGHT_LEG", "TYPE_FREIGHT_LEG" },
        { PTYPE_STEAM, "TYPE_STEAM_LEG", "TYPE_STEAM_LEG" },
        { PTYPE_DIESEL, "TYPE_DIESEL_LEG", "TYPE_DIESEL_LEG" },
        { PTYPE_ELECTRIC, "TYPE_ELECTRIC_LEG", "TYPE_ELECTRIC_LEG" },
    };

    // Builds the line by appending each matching word with a trailing comma and blank. For stock
    // with the engine and steam bits but not the driveable one, the words are those of
    // TYPE_ENGINE_LEG, TYPE_STEAM_LEG and TYPE_AI_LEG.
    std::string TypeLine(uint32_t type, bool stock)
    {
        std::string line = Msg("TREE_HEADING_TYPE") + ": ";
        for (const TypeWord& word : TYPE_WORDS) {
            const char* key = stock ? word.stockKey : word.consistKey;
            if (key && (type & word.bit))
                line += Msg(key) + ", ";
        }
        // The AI word is given to engines in the stock view only; a consist that is not driveable
        // simply gets no word here.
        if (type & PTYPE_DRIVEABLE)
            line += Msg("TYPE_DRIVEABLE_LEG") + ", ";
        else if (stock && (type & PTYPE_ENGINE))
            line += Msg("TYPE_AI_LEG") + ", ";
        // Cuts the last two characters: the final ", " or, if no word matched, the ": " after the
        // heading, which then stands alone. Either way the line is long enough for the cut, and
        // each separator above must stay two characters long.
        return line.substr(0, line.size() - 2);
    }

    void ShowConsist(const ItemSet& item, TextPane* pane)
    {
        ContentScope scope = ProgramContentScope();
        auto consistCache = OpenCacheFile(scope.Roots, CONSIST_CACHE_FILE);
        auto stockCache = OpenCacheFile(scope.Roots, STOCK_CACHE_FILE);
        ConsistInfo consist;
        consist.ForceRead = true;
        StringList stockIds;
        const bool found = ReadConsist(scope, item, consist, *consistCache, *stockCache, &stockIds);
        // If the consist cannot be read, the heading falls back to the item's own description. The
        // file name below is taken from the item too, so both are there even without a consist.
        WriteMemoHeading(found ? consist.Name : item.Description, pane);
        Line(pane, Msg("TREE_HEADING_FILE_NAME") + ": " + item.FileName);
        Line(pane, "");
        if (found) {
            Line(pane, TypeLine(consist.PType, false));
            Line(pane, "");
            if (!consist.EngineName.empty()) {
                // Stays empty for a consist that is not driveable. Both tags need the driveable
                // bit, and when both causes apply the missing cab view wins, since its test comes
                // first.
                std::string marker;
                const uint32_t type = consist.PType;
                if ((type & PTYPE_AI_LOCO) && (type & PTYPE_DRIVEABLE))
                    marker = " (** " + Msg("NO_CABVIEW_TAG") + " **)";
                else if ((type & PTYPE_NAME_DIFFERS) && (type & PTYPE_DRIVEABLE))
                    marker = " (** 'TrainCfg' " + Msg("ERROR_LEG") + " **)";
                Line(pane, Msg("LOCOMOTIVE_NAME_TAG") + ": " + consist.EngineName + marker);
                Line(pane, "");
            }
            if (!consist.LotNumber.empty()) {
                Line(pane, "Q.B. " + Msg("TREE_HEADING_LOT_NUMBER") + ": " + consist.LotNumber);
                Line(pane, "");
            }
            Line(pane, Msg("TREE_HEADING_CONTENTS") + ":");
            for (int i = 0; i < stockIds.Count(); ++i) {
                ItemSet scratch;
                scratch.Folder = "TRAINS\\TRAINSET";
                scratch.FileName = stockIds[i];
                StockInfo stock;
                stock.ForceRead = true;
                // A vehicle that cannot be read is still listed, with the word for unknown in
                // place of its name, so the number of lines matches the consist's vehicles.
                const std::string name = ReadStock(scope, scratch, stock, *stockCache)
                    ? stock.Name
                    : Msg("TYPE_UNKNOWN_LEG");
                Line(pane, INDENT4 + name + "     (" + stockIds[i] + ")");
            }
        }
        CloseCacheFile(std::move(consistCache));
        CloseCacheFile(std::move(stockCache));
    }

    // Follows one file that a vehicle refers to and adds the aliases found in it to the caller's
    // list. The MSTS folder is searched first, and the other root is passed on as the second one.
    // A file in neither root is passed over without a message.
    void ScanReferencedFile(const std::string& file, StringList& aliases, TextPane* pane)
    {
        std::string root;
        std::string second;
        if (FileExists(Program().MstsFolder + "\\" + file)) {
            root = Program().MstsFolder;
            second = Program().StoreFolder;
        } else if (FileExists(Program().StoreFolder + "\\" + file)) {
            root = Program().StoreFolder;
            second = Program().MstsFolder;
        } else {
            return;
        }
        // The extension decides the kind of scan: .SMS, in upper or lower case, is a sound file,
        // and everything else is taken as a cab view.
        if (SameText(ExtractFileExt(file), ".SMS"))
            ScanSoundReferences(
                ProgramCollection(), root, file, second, aliases, false, true, pane);
        else
            ScanCabViewReferences(ProgramCollection(), root, file, second, aliases, true, pane);
    }

    // Shows a vehicle and, for an engine, the aliases its files use. The references are gathered
    // in stages: the scan of the vehicle fills files and aliases, then each of those files may add
    // more aliases, so the alias list can be printed only after the last scan.
    void ShowStock(const ItemSet& item, TextPane* pane)
    {
        ContentScope scope = ProgramContentScope();
        auto stockCache = OpenCacheFile(scope.Roots, STOCK_CACHE_FILE);
        ItemSet scratch;
        scratch.Folder = item.Folder;
        scratch.FileName = item.FileName;
        StockInfo stock;
        stock.ForceRead = true;
        std::string root = Program().StoreFolder;
        std::string second = Program().MstsFolder;
        bool found = ReadStockFile(scope, Program().StoreFolder, scratch, stock, *stockCache);
        if (!found) {
            // Keeps root naming the folder that is read next, so that after a success the
            // reference scan starts where the vehicle was found and has the other folder as its
            // second choice.
            std::swap(root, second);
            found = ReadStockFile(scope, Program().MstsFolder, scratch, stock, *stockCache);
        }
        StringList files = SortedUnique();
        StringList aliases = SortedUnique();
        // Problems of the references are reported to the main window's pane.
        TextPane* reports = MainWindow() ? MainWindow()->InformationPane() : pane;
        if (found && (stock.PType & PTYPE_ENGINE))
            ScanStockReferences(scope.Roots, root, "TRAINS\\TRAINSET\\" + stock.FileName, second,
                files, aliases, true, reports);
        WriteMemoHeading(found ? stock.Name : item.Description, pane);
        Line(pane, Msg("TREE_HEADING_FOLDER") + ":   " + ExtractFileDir(item.FileName));
        Line(pane, "");
        Line(pane, Msg("TREE_HEADING_FILE_NAME") + ": " + ExtractFileName(item.FileName));
        Line(pane, "");
        if (found) {
            Line(pane, TypeLine(stock.PType, true));
            Line(pane, "");
            if (!stock.LotNumber.empty()) {
                Line(pane, "Q.B. " + Msg("TREE_HEADING_LOT_NUMBER") + ": " + stock.LotNumber);
                Line(pane, "");
            }
            AppendMemoText(pane, Msg("TREE_HEADING_DESCRIPTION") + ": " + stock.Description, true);
            Line(pane, "");
        }
        // For anything but a readable engine no references were collected, so the loop does
        // nothing and the alias section is left out.
        for (int i = 0; i < files.Count(); ++i)
            ScanReferencedFile(files[i], aliases, reports);
        if (!aliases.Empty()) {
            Line(pane, Msg("TREE_HEADING_ALIASES") + ":");
            Line(pane, "");
            for (int i = 0; i < aliases.Count(); ++i)
                Line(pane, INDENT4 + aliases[i]);
        }
        CloseCacheFile(std::move(stockCache));
    }

    // The folder and file name are written whether or not the path can be read. Only the two ends
    // and the driveable mark depend on a successful read; the heading falls back to the item's
    // description.
    void ShowPath(const ItemSet& item, TextPane* pane)
    {
        ContentScope scope = ProgramContentScope();
        auto pathCache = OpenCacheFile(scope.Roots, PATH_CACHE_FILE);
        PathInfo path;
        path.Folder = item.Folder;
        path.FileName = item.FileName;
        const bool found = ReadPathEitherRoot(scope, path, *pathCache);
        WriteMemoHeading(found ? path.Name : item.Description, pane);
        Line(pane, Msg("TREE_HEADING_FOLDER") + ":   " + path.Folder);
        Line(pane, "");
        Line(pane, Msg("TREE_HEADING_FILE_NAME") + ": " + path.FileName);
        Line(pane, "");
        if (found) {
            Line(pane, Msg("TREE_HEADING_FROM") + ": " + path.PathStart);
            Line(pane, Msg("TREE_HEADING_TO") + ": " + path.PathEnd);
            Line(pane, "");
            if (path.PType & PTYPE_DRIVEABLE) {
                Line(pane, Msg("TYPE_DRIVEABLE_LEG"));
                Line(pane, "");
            }
        }
        CloseCacheFile(std::move(pathCache));
    }
} // namespace

// There is one slot, so a new request replaces the one before. The item is stored with the
// request, but the pane is only pointed to: it has to outlive the request, or ClearPendingItemInfo
// must be called before it goes.
void SetPendingItemInfo(const ItemSet& item, TextPane* pane)
{
    ShellProgram().PendingInfo = { item, pane };
}

void ClearPendingItemInfo() { ShellProgram().PendingInfo = {}; }

void ShowPendingItemInformation()
{
    // A reference into the shared state, not a copy. The item and the pane are therefore taken out
    // before the slot is cleared below, and pending must not be used for them afterwards.
    PendingItemInfo& pending = ShellProgram().PendingInfo;
    if (!pending.Item || !pending.Pane)
        return;
    // The view forgets the request when it is written; the copy it shows is its own.
    const ItemSet item = std::move(*pending.Item);
    TextPane* pane = pending.Pane;
    ClearPendingItemInfo();
    ShowItemInformation(item, pane);
}

// A null pane is ignored and leaves a pending request in place. Otherwise the old text is removed
// first, so an item that no writer handles does not keep showing the previous one.
void ShowItemInformation(const ItemSet& item, TextPane* pane)
{
    if (!pane)
        return;
    pane->Clear();
    {
        StatusScope status("INFO");
        const uint32_t type = item.PType;
        // Headings get no text of their own. For other items the first matching test wins, so an
        // item with both the route and the activity bit is shown as a route; the order of the
        // tests matters.
        if (!(type & PTYPE_HEADING)) {
            if (type & PTYPE_ROUTE)
                ShowRoute(item, pane);
            else if (type & PTYPE_ACTIVITY)
                ShowActivity(item, pane);
            else if (type
                & (PTYPE_CONSIST | PTYPE_EXPLORE_MODE_CONSIST | PTYPE_MAINTENANCE_CONSIST))
                ShowConsist(item, pane);
            else if (type & (PTYPE_MAINTENANCE_STOCK | PTYPE_STOCK_ITEM))
                ShowStock(item, pane);
            else if (type & (PTYPE_PATH | PTYPE_EXPLORE_MODE_PATH | PTYPE_MAINTENANCE_PATH))
                ShowPath(item, pane);
        }
        pane->AppendLine("");
        // Done after the last append, so that a long text is presented from its beginning and not
        // from its end.
        MoveMemoCaret(pane, 0);
        // Drops whatever request is pending, without comparing it to the item just shown. A direct
        // call thus cancels an earlier parked request, which would otherwise overwrite this text
        // later.
        ClearPendingItemInfo();
    }
}

} // namespace quenby
