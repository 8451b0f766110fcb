#include "content/item_lists.h"

#include "content/consist_missing_stock.h"
#include "content/consist_reader.h"
#include "content/content_scope.h"
#include "content/item_sort.h"
#include "content/parse_ahead.h"
#include "content/path_reader.h"
#include "content/route_readers.h"
#include "content/stock_reader.h"
#include "core/data_files.h"
#include "core/file_helpers.h"
#include "core/messages.h"
#include "core/msts_text.h"
#include "core/program_identity.h"
#include "core/reader_file.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/string_list.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "platform/case_fold.h"
#include "platform/file_system.h"
#include "platform/folder_scan.h"
#include "platform/relative_path.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace quenby {

namespace {

    const std::string CONSISTS_FOLDER = "TRAINS\\CONSISTS";
    const std::string TRAINSET_FOLDER = "TRAINS\\TRAINSET";

    void AddMissing(StringList* missing, const std::string& name)
    {
        if (missing)
            missing->Add(name);
    }

    // The first file (not folder) of the folder that matches the mask; empty when none.
    std::string FirstMatchingFile(const std::string& folder, const std::string& mask)
    {
        for (const FindEntry& entry : FindEntries(folder, mask))
            if (!entry.isFolder)
                return entry.name;
        return {};
    }

    // The route folders of the two roots for one operation: each root's Routes folder is listed
    // once, and each route folder once for its .trk files, in place of a lookup by path of each
    // route folder in each root for each question. The answers are those of the lookups: which
    // folders Routes holds (ListFolderEntries) and the first .trk of each (FirstMatchingFile).
    class RouteFolderScans {
    public:
        explicit RouteFolderScans(const Collection& roots)
            : m_roots(roots)
        {
        }
        RouteFolderScans(const RouteFolderScans&) = delete;
        RouteFolderScans& operator=(const RouteFolderScans&) = delete;

        // ListRouteFolders of one root.
        void List(StringList& list, const std::string& root, const std::string& prefix)
        {
            const bool msts = root == m_roots.MstsFolder;
            std::vector<std::string> names;
            if (msts || root == m_roots.StoreFolder) {
                Root& listed = Listed(msts ? MSTS : STORE);
                names.reserve(listed.folders.size());
                for (const auto& folder : listed.folders)
                    names.push_back(folder.name);
            } else {
                StringList folders;
                ListFolderEntries(folders, root + "\\Routes", true, "*.*", "0");
                for (const std::string& name : folders)
                    names.push_back(name);
            }
            for (const std::string& name : names) {
                if (FirstTrk(MSTS, name).empty() && FirstTrk(STORE, name).empty())
                    continue;
                list.Add(prefix == "0" ? name : prefix + "\\" + name);
            }
        }

        // The first .trk file of Routes\<name> in the MSTS folder or the storage folder, as
        // FirstMatchingFile finds it; empty when there is none.
        std::string FirstTrk(bool inMsts, const std::string& name)
        {
            const std::string folder = RootFolder(inMsts) + "\\Routes\\" + name;
            // A name that a lookup by path would take apart is left to the lookup.
            if (!IsSingleName(name))
                return FirstMatchingFile(folder, "*.trk");
            Root& root = Listed(inMsts);
            const auto it = root.byName.find(FoldCase(name));
            const FolderScan* scan = nullptr;
            if (it != root.byName.end())
                scan = it->second;
            else if (!root.whole)
                scan = root.byName[FoldCase(name)] = &m_scans.Add(folder, "*.trk");
            if (!scan || scan->Files().empty())
                return {};
            return scan->Files().front().name;
        }

    private:
        static constexpr bool MSTS = true;
        static constexpr bool STORE = false;

        struct Root {
            bool scanned = false;
            bool whole = false; // a folder not listed is one a lookup does not find
            std::vector<FolderScans::Subfolder> folders;
            std::unordered_map<std::string, const FolderScan*> byName; // by the folded name
        };

        static bool IsSingleName(std::string_view name)
        {
            if (name.empty() || name == "." || name == "..")
                return false;
            for (const char ch : name) {
                const auto c = static_cast<unsigned char>(ch);
                if (c < 0x20 || c == '\\' || c == '/' || c == '<' || c == '>' || c == '"'
                    || c == '|' || c == '?' || c == '*' || c == ':')
                    return false;
            }
            return true;
        }

        const std::string& RootFolder(bool msts) const
        {
            return msts ? m_roots.MstsFolder : m_roots.StoreFolder;
        }

        Root& Listed(bool msts)
        {
            Root& root = msts ? m_msts : m_store;
            if (!root.scanned) {
                root.scanned = true;
                const std::string routes = RootFolder(msts) + "\\Routes";
                ProcessMessagesIfBusy();
                SetStatusDetail(Msg("STATUS_TEXT_SEARCHING") + " '" + routes + "'");
                RefreshStatusBar();
                root.folders = m_scans.AddSubfolders(routes, { "*.trk" }, &root.whole);
                for (const auto& folder : root.folders)
                    root.byName.emplace(FoldCase(folder.name), folder.scan);
                SetStatusDetail("");
                RefreshStatusBar();
            }
            return root;
        }

        const Collection& m_roots;
        FolderScans m_scans;
        Root m_msts;
        Root m_store;
    };

    // ListFolderEntries of the files of a folder, through a scan kept for the operation: the same
    // names, and the folder's files dated once for the readers that follow.
    const FolderScan& ScanFolderFiles(StringList& list, FolderScans& scans,
        const std::string& folder, const std::vector<std::string>& masks, const std::string& prefix)
    {
        ProcessMessagesIfBusy();
        SetStatusDetail(Msg("STATUS_TEXT_SEARCHING") + " '" + folder + "'");
        RefreshStatusBar();
        const FolderScan& scan = scans.Add(folder, masks);
        for (const ScannedFile& file : scan.Files())
            list.Add(prefix == "0" ? file.name : prefix + "\\" + file.name);
        SetStatusDetail("");
        RefreshStatusBar();
        return scan;
    }

    // The whole-list builders deliver their items one level deeper than the name builders.
    void MoveWithLevel(RecordList<ItemSet>& from, RecordList<ItemSet>& to, int level)
    {
        to.reserve(to.size() + from.size());
        for (auto& item : from) {
            if (!item)
                continue;
            item->PLevel = level;
            to.push_back(std::move(item));
        }
        from.clear();
    }

    // The walk of MergeScenarioItems and the sort before it must agree: the file-name order, and
    // among equal keys Folder, then FileName. For routes or the activities of one route this is
    // the order by Folder and then FileName.
    int CompareForMerge(const ItemSet& a, const ItemSet& b)
    {
        if (const int c = CompareItemsByFileName(a, b))
            return c;
        if (const int c = CompareText(a.Folder, b.Folder))
            return c;
        return CompareText(a.FileName, b.FileName);
    }

    void SortForMerge(RecordList<ItemSet>& items)
    {
        std::sort(items.begin(), items.end(),
            [](const std::unique_ptr<ItemSet>& a, const std::unique_ptr<ItemSet>& b) {
                if (!a || !b)
                    return a && !b;
                return CompareForMerge(*a, *b) < 0;
            });
    }

    struct RouteFileKind {
        uint32_t kind;
        const char* mask;
        const char* subfolder;
    };
    constexpr RouteFileKind ROUTE_FILE_KINDS[] = {
        { PTYPE_ROUTE, "*.TRK", "" },
        { PTYPE_ACTIVITY, "*.ACT", "\\ACTIVITIES" },
        { PTYPE_SERVICE, "*.SRV", "\\SERVICES" },
        { PTYPE_PATH, "*.PAT", "\\PATHS" },
        { PTYPE_TRAFFIC, "*.TRF", "\\TRAFFIC" },
    };

    // Storage folder first, then the MSTS folder; a name from outside that would leave its root is
    // never opened.
    template <typename Read>
    int32_t FindInEitherRoot(const Collection& roots, const std::string& name, Read read)
    {
        if (!IsSafeRelativePath(name))
            return STORE_IND_NONE;
        if (read(roots.StoreFolder))
            return STORE_IND_IN_STORE;
        if (read(roots.MstsFolder))
            return STORE_IND_IN_USE;
        return STORE_IND_NONE;
    }

    // A builder's scans of the folders its files lie in, in the two roots, found by the folder's
    // path relative to the root: where each file lies is then known without a lookup by path,
    // and with the same answer.
    class ListedFolders {
    public:
        static constexpr int STORE = 0;
        static constexpr int MSTS = 1;

        explicit ListedFolders(FolderScans& scans)
            : m_scans(scans)
        {
        }

        void Add(int root, std::string_view folder, const FolderScan& scan)
        {
            m_byFolder[FoldCase(folder)][root] = &scan;
        }
        // Every folder of the root that can hold the builder's files was added: one not added
        // holds none.
        void SetWhole(int root) { m_whole[root] = true; }

        // Where the root's scans put folder\name: Found (with listed set), Missing, or
        // NotScanned, which leaves it to a lookup by path.
        FolderScans::Answer Locate(
            int root, std::string_view folder, std::string_view name, ListedFile& listed)
        {
            m_key.assign(folder);
            for (char& c : m_key)
                c = FoldCase(c);
            const auto it = m_byFolder.find(m_key);
            const FolderScan* scan = it == m_byFolder.end() ? nullptr : it->second[root];
            if (!scan)
                return m_whole[root] ? FolderScans::Answer::Missing
                                     : FolderScans::Answer::NotScanned;
            const FolderScans::Answer answer = FolderScans::FindIn(*scan, name, listed.file);
            listed.scans = &m_scans;
            listed.scan = scan;
            return answer;
        }

    private:
        FolderScans& m_scans;
        std::unordered_map<std::string, std::array<const FolderScan*, 2>> m_byFolder;
        bool m_whole[2] = { false, false };
        std::string m_key;
    };

    // Where each of a builder's files lies in the two roots, as ListedFolders answers, looked up
    // once for both the parse ahead and the reads.
    class ItemPlaces {
    public:
        ItemPlaces(ListedFolders* listing, size_t count)
            : m_listing(listing)
            , m_places(listing ? count : 0)
        {
        }

        FolderScans::Answer Locate(size_t item, int root, std::string_view folder,
            std::string_view name, ListedFile& listed)
        {
            Place& place = m_places[item][root];
            if (!place.located) {
                place.answer = m_listing->Locate(root, folder, name, place.listed);
                place.located = true;
            }
            listed = place.listed;
            return place.answer;
        }

    private:
        struct Place {
            bool located = false;
            FolderScans::Answer answer = FolderScans::Answer::NotScanned;
            ListedFile listed;
        };
        ListedFolders* m_listing;
        std::vector<std::array<Place, 2>> m_places;
    };

    // Reads an item from the first root whose listing has it, storage folder first: readUnlisted
    // (root) where no scan covers the root, readListed(root, file, takeParsed) where one found
    // it. What was parsed ahead is of that first root, so only its read may take it. The
    // item's StoreInd, STORE_IND_NONE when neither root gave it.
    template <typename ReadUnlisted, typename ReadListed>
    int32_t ReadFromListedRoots(ItemPlaces& places, size_t item, std::string_view folder,
        std::string_view name, ReadUnlisted readUnlisted, ReadListed readListed)
    {
        bool takeParsed = true;
        for (int root : { ListedFolders::STORE, ListedFolders::MSTS }) {
            ListedFile listed;
            bool read = false;
            switch (places.Locate(item, root, folder, name, listed)) {
            case FolderScans::Answer::Missing:
                continue;
            case FolderScans::Answer::NotScanned:
                read = readUnlisted(root);
                break;
            case FolderScans::Answer::Found:
                read = readListed(root, listed, takeParsed);
                break;
            }
            takeParsed = false;
            if (read)
                return root == ListedFolders::STORE ? STORE_IND_IN_STORE : STORE_IND_IN_USE;
        }
        return STORE_IND_NONE;
    }

    // A stock id as the builder's listing gives it: <stock folder>\<file>.
    bool SplitListedStockId(std::string_view id, std::string_view& folder, std::string_view& name)
    {
        const size_t slash = id.find('\\');
        if (slash == std::string_view::npos || id.find('\\', slash + 1) != std::string_view::npos)
            return false;
        folder = id.substr(0, slash);
        name = id.substr(slash + 1);
        return true;
    }

} // namespace

namespace item_lists {

    void ReportNotFound(const ItemSet* item, const std::string& text)
    {
        AddReportEntry(REPORT_LEVEL_ERROR, item, text, MainInformationPane());
    }

    std::string NotFoundText(const char* typeKey)
    {
        return Msg(typeKey) + " " + Msg("GENERAL_NOT_FOUND0");
    }

    StringList NameList()
    {
        StringList list;
        list.SetSorted(true);
        list.SetDuplicates(StringList::Duplicates::Ignore);
        return list;
    }

} // namespace item_lists

using namespace item_lists;

namespace {

    std::unique_ptr<ItemSet> ConsistItem(const std::string& name)
    {
        auto item = std::make_unique<ItemSet>();
        item->PLevel = 2;
        item->StoreInd = STORE_IND_NONE;
        item->Folder = CONSISTS_FOLDER;
        item->FileName = name;
        return item;
    }

    // The item of a consist read (its StoreInd set), or the report of one neither root had;
    // false then.
    bool KeepConsistItem(std::unique_ptr<ItemSet> item, const ConsistInfo& info,
        RecordList<ItemSet>& items, StringList* missing)
    {
        if (item->StoreInd == STORE_IND_NONE) {
            ReportNotFound(item.get(), NotFoundText("TYPE_CONSIST_LEG"));
            AddMissing(missing, item->FileName);
            return false;
        }
        item->PType = static_cast<uint32_t>(info.PType);
        item->Description = info.Name;
        item->Extra1 = info.EngineName;
        item->Extra2 = info.LotNumber;
        items.push_back(std::move(item));
        return true;
    }

    // BuildConsistItems of the consists the builder's scans listed, with the files that must be
    // parsed read and parsed ahead on worker threads from the first such file on: with current
    // caches none is met, and no name is looked at twice.
    void BuildListedConsistItems(ContentScope& scope, RecordList<ItemSet>& items,
        const StringList& names, FolderScans& scans, const FolderScan* const consistScans[2],
        CacheFileInfo& consistCache, CacheFileInfo& stockCache, bool force, StringList* missing)
    {
        const std::string* const roots[2] = { &scope.Roots.StoreFolder, &scope.Roots.MstsFolder };
        ConsistInfo info;
        info.ForceRead = force;
        struct Parsed {
            std::string fileName;
            ConsistFile file;
        };
        ParseAhead<Parsed> ahead([](std::string_view bytes, size_t, Parsed& parsed) {
            return ParseConsistBytes(bytes, parsed.fileName, parsed.file);
        });
        const auto count = static_cast<size_t>(names.Count());
        std::vector<int> aheadOf; // by name: the file's index in the parse ahead, or -1
        std::vector<int> aheadRoot; // and the root it lies in, as the reads try them
        // The first engines of those files, which the check of a driven consist's engine name
        // parses: each file once, ahead too, and given to the stock reader before its consist.
        ParseAhead<StockInfo> engines([](std::string_view bytes, size_t, StockInfo& parsed) {
            return ParseStockBytes(bytes, parsed);
        });
        struct EngineFile {
            std::string path; // as the stock reader reads it
            int32_t age;
        };
        std::vector<EngineFile> engineFiles; // by index in the engines' parse ahead
        std::vector<int> engineOf; // by name: the engine it is the first to name, or -1
        const auto planEngines = [&](size_t first) {
            if (!ahead.Running() || !stockCache.Scans)
                return;
            engineOf.assign(count, -1);
            std::unordered_set<std::string> paths;
            ItemSet seed;
            seed.Folder = TRAINSET_FOLDER;
            for (size_t i = first; i < count; ++i) {
                Parsed* parsed
                    = aheadOf[i] < 0 ? nullptr : ahead.Take(static_cast<size_t>(aheadOf[i]));
                if (!parsed)
                    continue;
                const auto engine
                    = std::find_if(parsed->file.Entries.begin(), parsed->file.Entries.end(),
                        [](const ConsistFile::Entry& entry) { return entry.IsEngine; });
                if (engine == parsed->file.Entries.end())
                    continue;
                const std::string& id = engine->Stock.StockId;
                const auto relative = RelativePath::Make(TRAINSET_FOLDER + "\\" + id);
                if (!relative)
                    continue;
                // As the stock reader finds it: the storage folder first.
                for (const std::string* root : roots) {
                    std::string path = JoinRoot(*root, *relative);
                    const FolderScan* scan = nullptr;
                    const ScannedFile* file = nullptr;
                    const FolderScans::Answer answer = stockCache.Scans->Find(path, scan, file);
                    if (answer == FolderScans::Answer::Missing)
                        continue;
                    // A path too long to open is the stock reader's to refuse.
                    if (answer == FolderScans::Answer::Found
                        && ReaderFile::JoinedPathChars(*root, relative->Text())
                            <= MstsTextReader::MaxPathChars
                        && paths.insert(path).second) {
                        seed.FileName = id;
                        engineOf[i]
                            = static_cast<int>(engines.Add(*scan, *file, StockParseSeed(seed)));
                        engineFiles.push_back({ std::move(path), file->dosDate });
                    }
                    break;
                }
            }
            engines.Start();
        };
        // From the name at first on, the files a read will parse: in the first root that has one.
        const auto planFrom = [&](size_t first) {
            if (!ParseAheadWorthIt(count - first))
                return;
            aheadOf.assign(count, -1);
            aheadRoot.assign(count, -1);
            for (size_t i = first; i < count; ++i) {
                const std::string& name = names[static_cast<int>(i)];
                if (!IsSafeRelativePath(name))
                    continue;
                for (int root = 0; root < 2; ++root) {
                    const ScannedFile* file = nullptr;
                    const FolderScans::Answer answer
                        = FolderScans::FindIn(*consistScans[root], name, file);
                    if (answer == FolderScans::Answer::Missing)
                        continue;
                    if (answer == FolderScans::Answer::Found
                        && !ConsistSectionAnswers(
                            scope, info, name, file->dosDate, consistCache, stockCache)) {
                        aheadOf[i] = static_cast<int>(
                            ahead.Add(*consistScans[root], *file, Parsed { name, {} }));
                        aheadRoot[i] = root;
                    }
                    break;
                }
            }
            ahead.Start();
            planEngines(first);
        };

        bool planned = false;
        for (size_t i = 0; i < count; ++i) {
            const std::string& name = names[static_cast<int>(i)];
            auto item = ConsistItem(name);
            Parsed* parsedAhead = aheadOf.empty() || aheadOf[i] < 0
                ? nullptr
                : ahead.Take(static_cast<size_t>(aheadOf[i]));
            if (!engineOf.empty() && engineOf[i] >= 0) {
                const auto e = static_cast<size_t>(engineOf[i]);
                if (const StockInfo* engine = engines.Take(e))
                    RememberStockParse(
                        stockCache, engineFiles[e].path, engineFiles[e].age, *engine);
            }
            // The storage folder first, then the MSTS folder, each asked only when its listing
            // has the file or cannot tell.
            bool parsed = false;
            const bool safe = IsSafeRelativePath(name);
            for (int root = 0; root < 2 && safe; ++root) {
                ListedFile listed { &scans, consistScans[root], nullptr };
                const FolderScans::Answer answer
                    = FolderScans::FindIn(*consistScans[root], name, listed.file);
                if (answer == FolderScans::Answer::Missing)
                    continue;
                ConsistFile* file
                    = parsedAhead && aheadRoot[i] == root ? &parsedAhead->file : nullptr;
                if (ReadConsistFileAhead(scope, *roots[root], *item, info, consistCache, stockCache,
                        answer == FolderScans::Answer::Found ? &listed : nullptr, file, parsed)) {
                    item->StoreInd = root == 0 ? STORE_IND_IN_STORE : STORE_IND_IN_USE;
                    break;
                }
            }
            if (parsed && !planned) {
                planned = true;
                planFrom(i + 1);
            }
            KeepConsistItem(std::move(item), info, items, missing);
        }
        SortItemList(items);
    }

} // namespace

bool BuildConsistItems(ContentScope& scope, RecordList<ItemSet>& items, const StringList& names,
    CacheFileInfo& consistCache, CacheFileInfo& stockCache, bool force, StringList* missing)
{
    ConsistInfo info;
    info.ForceRead = force;
    bool allFound = true;
    for (const std::string& name : names) {
        auto item = ConsistItem(name);
        item->StoreInd = FindInEitherRoot(scope.Roots, name, [&](const std::string& root) {
            return ReadConsistFile(scope, root, *item, info, consistCache, stockCache, nullptr);
        });
        allFound = KeepConsistItem(std::move(item), info, items, missing) && allFound;
    }
    SortItemList(items);
    return allFound;
}

namespace {

    // BuildStockItems, with the stock found through the builder's own scans where they know it,
    // and the stale files parsed ahead on worker threads.
    bool BuildStockItemsListed(ContentScope& scope, RecordList<ItemSet>& items,
        const StringList& ids, CacheFileInfo& stockCache, bool force, StringList* missing,
        ListedFolders* listing)
    {
        const std::string* const roots[2] = { &scope.Roots.StoreFolder, &scope.Roots.MstsFolder };
        StockInfo info;
        info.ForceRead = force;

        // The file each item will be parsed from, where the scans know it and its section is
        // stale: the first root that has it, as the reads below try them.
        std::vector<int> aheadOf;
        ItemPlaces places(listing, static_cast<size_t>(ids.Count()));
        ParseAhead<StockInfo> ahead([](std::string_view bytes, size_t, StockInfo& parsed) {
            return ParseStockBytes(bytes, parsed);
        });
        if (listing && ParseAheadWorthIt(static_cast<size_t>(ids.Count()))) {
            aheadOf.assign(static_cast<size_t>(ids.Count()), -1);
            ItemSet seedItem;
            seedItem.Folder = TRAINSET_FOLDER;
            for (size_t i = 0; i < aheadOf.size(); ++i) {
                const std::string& id = ids[static_cast<int>(i)];
                std::string_view folder;
                std::string_view name;
                if (!SplitListedStockId(id, folder, name) || !IsSafeRelativePath(id))
                    continue;
                for (int root : { ListedFolders::STORE, ListedFolders::MSTS }) {
                    ListedFile listed;
                    const FolderScans::Answer answer = places.Locate(i, root, folder, name, listed);
                    if (answer == FolderScans::Answer::Missing)
                        continue;
                    const IniFile::SectionRef entry = stockCache.Ini.FindSection(id);
                    if (answer == FolderScans::Answer::Found
                        && (force
                            || stockCache.Ini.ReadInteger(entry, "FileDate", -1)
                                != listed.file->dosDate)) {
                        seedItem.FileName = id;
                        aheadOf[i] = static_cast<int>(
                            ahead.Add(*listed.scan, *listed.file, StockParseSeed(seedItem)));
                    }
                    break;
                }
            }
        }
        ahead.Start();

        bool allFound = true;
        for (int i = 0; i < ids.Count(); ++i) {
            const std::string& id = ids[i];
            auto item = std::make_unique<ItemSet>();
            item->PLevel = 2;
            item->StoreInd = STORE_IND_NONE;
            item->Folder = TRAINSET_FOLDER;
            item->FileName = id;
            std::string_view folder;
            std::string_view name;
            if (!listing || !SplitListedStockId(id, folder, name)) {
                item->StoreInd = FindInEitherRoot(scope.Roots, id, [&](const std::string& root) {
                    return ReadStockFile(scope, root, *item, info, stockCache);
                });
            } else if (IsSafeRelativePath(id)) {
                StockInfo* parsedAhead = aheadOf.empty() || aheadOf[static_cast<size_t>(i)] < 0
                    ? nullptr
                    : ahead.Take(static_cast<size_t>(aheadOf[static_cast<size_t>(i)]));
                item->StoreInd = ReadFromListedRoots(
                    places, static_cast<size_t>(i), folder, name,
                    [&](int root) {
                        return ReadStockFile(scope, *roots[root], *item, info, stockCache);
                    },
                    [&](int root, const ListedFile& listed, bool takeParsed) {
                        return ReadListedStockFile(scope, *roots[root], listed, *item, info,
                            stockCache, takeParsed ? parsedAhead : nullptr);
                    });
            }
            if (item->StoreInd == STORE_IND_NONE) {
                ReportNotFound(item.get(), NotFoundText("TYPE_STOCK_ITEM_LEG"));
                AddMissing(missing, item->FileName);
                allFound = false;
                continue;
            }
            item->PType = static_cast<uint32_t>(info.PType);
            item->Description = info.Name;
            item->Extra2 = info.LotNumber;
            items.push_back(std::move(item));
        }
        SortItemList(items);
        return allFound;
    }

} // namespace

bool BuildStockItems(ContentScope& scope, RecordList<ItemSet>& items, const StringList& ids,
    CacheFileInfo& stockCache, bool force, StringList* missing)
{
    return BuildStockItemsListed(scope, items, ids, stockCache, force, missing, nullptr);
}

namespace {

    // BuildPathItems, with the paths found through the builder's own scans where they know them,
    // and the stale files parsed ahead on worker threads.
    bool BuildPathItemsListed(ContentScope& scope, RecordList<ItemSet>& items,
        const StringList& names, CacheFileInfo& pathCache, bool force, StringList* missing,
        ListedFolders* listing)
    {
        const std::string* const roots[2] = { &scope.Roots.StoreFolder, &scope.Roots.MstsFolder };
        // The file each path will be parsed from, where the scans know it and its section is
        // stale: the first root that has it, as the reads below try them.
        std::vector<int> aheadOf;
        ItemPlaces places(listing, static_cast<size_t>(names.Count()));
        ParseAhead<PathInfo> ahead([](std::string_view bytes, size_t, PathInfo& parsed) {
            return ParsePathBytes(bytes, parsed);
        });
        if (listing && ParseAheadWorthIt(static_cast<size_t>(names.Count()))) {
            aheadOf.assign(static_cast<size_t>(names.Count()), -1);
            for (size_t i = 0; i < aheadOf.size(); ++i) {
                const std::string& name = names[static_cast<int>(i)];
                if (!IsSafeRelativePath(name))
                    continue;
                const std::string folder = ExtractFileDir(name);
                const std::string fileName = ExtractFileName(name);
                for (int root : { ListedFolders::STORE, ListedFolders::MSTS }) {
                    ListedFile listed;
                    const FolderScans::Answer answer
                        = places.Locate(i, root, folder, fileName, listed);
                    if (answer == FolderScans::Answer::Missing)
                        continue;
                    if (answer == FolderScans::Answer::Found
                        && (force
                            || pathCache.Ini.ReadInteger(
                                   pathCache.Ini.FindSection(name), "FileDate", -1)
                                != listed.file->dosDate))
                        aheadOf[i] = static_cast<int>(
                            ahead.Add(*listed.scan, *listed.file, PathParseSeed(folder, fileName)));
                    break;
                }
            }
        }
        ahead.Start();

        PathInfo info;
        info.ForceRead = force;
        bool allFound = true;
        for (int i = 0; i < names.Count(); ++i) {
            const std::string& name = names[i];
            auto item = std::make_unique<ItemSet>();
            item->PLevel = 2;
            item->StoreInd = STORE_IND_NONE;
            item->Folder = ExtractFileDir(name);
            item->FileName = ExtractFileName(name);
            item->Description = item->FileName;
            info.Folder = item->Folder;
            info.FileName = item->FileName;
            if (!listing) {
                item->StoreInd = FindInEitherRoot(scope.Roots, name, [&](const std::string& root) {
                    return ReadPathFile(scope, root, info, pathCache);
                });
            } else if (IsSafeRelativePath(name)) {
                PathInfo* parsedAhead = aheadOf.empty() || aheadOf[static_cast<size_t>(i)] < 0
                    ? nullptr
                    : ahead.Take(static_cast<size_t>(aheadOf[static_cast<size_t>(i)]));
                item->StoreInd = ReadFromListedRoots(
                    places, static_cast<size_t>(i), item->Folder, item->FileName,
                    [&](int root) { return ReadPathFile(scope, *roots[root], info, pathCache); },
                    [&](int root, const ListedFile& listed, bool takeParsed) {
                        return ReadListedPathFile(scope, *roots[root], listed, info, pathCache,
                            takeParsed ? parsedAhead : nullptr);
                    });
            }
            if (item->StoreInd == STORE_IND_NONE) {
                ReportNotFound(nullptr,
                    NotFoundText("TYPE_PATH_LEG") + Msg("GENERAL_NOT_FOUND2") + item->Folder + "'"
                        + Msg("GENERAL_NOT_FOUND3") + item->FileName + "'");
                AddMissing(missing, item->Folder + "\\" + item->FileName);
                allFound = false;
                continue;
            }
            item->PType = static_cast<uint32_t>(info.PType);
            item->Description = info.Name;
            item->Extra1 = info.PathStart;
            item->Extra2 = info.PathEnd;
            items.push_back(std::move(item));
        }
        SortItemList(items);
        return allFound;
    }

} // namespace

bool BuildPathItems(ContentScope& scope, RecordList<ItemSet>& items, const StringList& names,
    CacheFileInfo& pathCache, bool force, StringList* missing)
{
    return BuildPathItemsListed(scope, items, names, pathCache, force, missing, nullptr);
}

bool BuildAllConsistItems(
    ContentScope& scope, RecordList<ItemSet>& items, bool force, StringList* missing)
{
    StatusScope status("CONS");
    scope.MissingStockNames.Clear();

    StringList names = NameList();
    FolderScans scans;
    const FolderScan& mstsConsists = ScanFolderFiles(
        names, scans, scope.Roots.MstsFolder + "\\" + CONSISTS_FOLDER, { "*.CON" }, "0");
    const FolderScan& storeConsists = ScanFolderFiles(
        names, scans, scope.Roots.StoreFolder + "\\" + CONSISTS_FOLDER, { "*.CON" }, "0");
    const FolderScan* const consistScans[2] = { &storeConsists, &mstsConsists };
    auto consistCache = OpenCacheFileWithoutStaleSections(scope.Roots, names, CONSIST_CACHE_FILE);
    auto stockCache = OpenCacheFile(scope.Roots, STOCK_CACHE_FILE);
    // Consists that named missing stock are parsed only when their file or that stock changed.
    auto knownMissing = ConsistMissingStock::Load(scope.Roots);
    const ConsistMissingStock& known = *knownMissing;
    consistCache->ReaderMemo = std::move(knownMissing);
    // The handles go before the scans do. The stock the consists' first engines and the missing
    // stock are read from is scanned folder by folder as it is met.
    consistCache->Scans = &scans;
    FolderScans stockScans;
    for (const std::string& root : { scope.Roots.StoreFolder, scope.Roots.MstsFolder })
        stockScans.ScanSubfoldersOnDemand(root + "\\" + TRAINSET_FOLDER, { "*.WAG", "*.ENG" });
    stockCache->Scans = &stockScans;
    RecordList<ItemSet> found;
    BuildListedConsistItems(
        scope, found, names, scans, consistScans, *consistCache, *stockCache, force, missing);

    if (!scope.MissingStockNames.Empty()) {
        ItemSet stockItem;
        stockItem.PType = PTYPE_STOCK_ITEM;
        stockItem.Folder = TRAINSET_FOLDER;
        StockInfo info;
        info.ForceRead = true;
        bool anyFound = false;
        // A copy: the list may change while the stock is read.
        const std::vector<std::string> ids = scope.MissingStockNames.Items();
        for (const std::string& id : ids) {
            stockItem.FileName = id;
            if (IsSafeRelativePath(id) && ReadStock(scope, stockItem, info, *stockCache)) {
                anyFound = true;
                continue;
            }
            ReportNotFound(&stockItem, NotFoundText("TYPE_STOCK_ITEM_LEG"));
            AddMissing(missing, id);
        }
        scope.MissingStockNames.Clear();
        if (anyFound) {
            // Classed again by the completed stock cache.
            ClearRecordList(RECORD_ITEM_SET, found);
            BuildListedConsistItems(scope, found, names, scans, consistScans, *consistCache,
                *stockCache, force, missing);
        }
    }

    // Saved after the caches it is checked against, and kept until then.
    const std::unique_ptr<CacheReaderMemo> memo = std::move(consistCache->ReaderMemo);
    CloseCacheFile(std::move(stockCache));
    CloseCacheFile(std::move(consistCache));
    known.Save(scope.Roots);
    MoveWithLevel(found, items, 3);
    return true;
}

bool BuildAllStockItems(
    ContentScope& scope, RecordList<ItemSet>& items, bool force, StringList* missing)
{
    StatusScope status("FSTK");
    StringList ids = NameList();
    FolderScans scans;
    ListedFolders listing(scans);
    for (const int rootIndex : { ListedFolders::STORE, ListedFolders::MSTS }) {
        const std::string& root
            = rootIndex == ListedFolders::STORE ? scope.Roots.StoreFolder : scope.Roots.MstsFolder;
        const std::string trainset = root + "\\" + TRAINSET_FOLDER;
        // ListFolderEntries of TRAINSET and of each stock folder, from one listing of TRAINSET
        // and one of each stock folder.
        ProcessMessagesIfBusy();
        SetStatusDetail(Msg("STATUS_TEXT_SEARCHING") + " '" + trainset + "'");
        RefreshStatusBar();
        bool whole = false;
        for (const auto& folder : scans.AddSubfolders(trainset, { "*.WAG", "*.ENG" }, &whole)) {
            SetStatusDetail(
                Msg("STATUS_TEXT_SEARCHING") + " '" + trainset + "\\" + folder.name + "'");
            RefreshStatusBar();
            listing.Add(rootIndex, folder.name, *folder.scan);
            for (const ScannedFile& file : folder.scan->Files())
                ids.Add(folder.name + "\\" + file.name);
        }
        if (whole)
            listing.SetWhole(rootIndex);
        SetStatusDetail("");
        RefreshStatusBar();
        // The other root's folders that this one lacks, so that their stock is known to be
        // missing here without a lookup for each item.
        scans.ScanSubfoldersOnDemand(trainset, { "*.WAG", "*.ENG" });
    }
    auto stockCache = OpenCacheFileWithoutStaleSections(scope.Roots, ids, STOCK_CACHE_FILE);
    stockCache->Scans = &scans;
    RecordList<ItemSet> found;
    BuildStockItemsListed(scope, found, ids, *stockCache, force, missing, &listing);
    CloseCacheFile(std::move(stockCache));
    MoveWithLevel(found, items, 3);
    return true;
}

bool BuildAllPathItems(
    ContentScope& scope, RecordList<ItemSet>& items, bool force, StringList* missing)
{
    StatusScope status("PATH");
    StringList names = NameList();
    FolderScans scans;
    ListedFolders listing(scans);
    const auto rootOf = [&](int rootIndex) -> const std::string& {
        return rootIndex == ListedFolders::STORE ? scope.Roots.StoreFolder : scope.Roots.MstsFolder;
    };
    // ListRouteFilesByType of the paths, with each PATHS folder scanned on the way.
    StringList allRoutes = NameList();
    RouteFolderScans routeFolders(scope.Roots);
    for (const int rootIndex : { ListedFolders::MSTS, ListedFolders::STORE }) {
        const std::string& root = rootOf(rootIndex);
        StringList routes = NameList();
        routeFolders.List(routes, root, "0");
        for (const std::string& route : routes) {
            const std::string relative = "Routes\\" + route + "\\PATHS";
            listing.Add(rootIndex, relative,
                ScanFolderFiles(names, scans, root + "\\" + relative, { "*.PAT" }, relative));
            allRoutes.Add(route);
        }
    }
    // A route that one root lacks has no paths there: scanned too, so that the readers know it
    // without a failed lookup for each path.
    for (const int rootIndex : { ListedFolders::MSTS, ListedFolders::STORE })
        for (const std::string& route : allRoutes) {
            const std::string relative = "Routes\\" + route + "\\PATHS";
            const std::string folder = rootOf(rootIndex) + "\\" + relative;
            if (!scans.Holds(folder))
                listing.Add(rootIndex, relative, scans.Add(folder, "*.PAT"));
        }
    auto pathCache = OpenCacheFileWithoutStaleSections(scope.Roots, names, PATH_CACHE_FILE);
    pathCache->Scans = &scans;
    BuildPathItemsListed(scope, items, names, *pathCache, force, missing, &listing);
    CloseCacheFile(std::move(pathCache));
    return true;
}

bool BuildRoutePathItems(ContentScope& scope, RecordList<ItemSet>& items,
    const std::string& routeFolder, bool force, StringList* missing)
{
    StatusScope status("PATH");
    StringList names = NameList();
    // The folder may come from a scenario file.
    if (const auto paths = RelativePath::Make(routeFolder + "\\PATHS")) {
        const std::string& prefix = paths->Text();
        ListFolderEntries(names, JoinRoot(scope.Roots.MstsFolder, *paths), false, "*.PAT", prefix);
        ListFolderEntries(names, JoinRoot(scope.Roots.StoreFolder, *paths), false, "*.PAT", prefix);
    }
    auto pathCache = OpenCacheFile(scope.Roots, PATH_CACHE_FILE);
    BuildPathItems(scope, items, names, *pathCache, force, missing);
    CloseCacheFile(std::move(pathCache));
    return true;
}

void BuildRouteItems(const Collection& roots, RecordList<ItemSet>& items)
{
    RouteFolderScans routeFolders(roots);
    StringList names = NameList();
    routeFolders.List(names, roots.MstsFolder, "0");
    routeFolders.List(names, roots.StoreFolder, "0");
    RouteInfo info;
    for (const std::string& name : names) {
        auto item = std::make_unique<ItemSet>();
        item->Description = name;
        item->StoreInd = STORE_IND_NONE;
        const std::string folder = "Routes\\" + name;
        // A .trk in the MSTS folder decides, even when it cannot be read.
        const std::string mstsTrk = routeFolders.FirstTrk(true, name);
        if (!mstsTrk.empty()) {
            if (ReadRouteFile(roots.MstsFolder, folder, mstsTrk, info))
                item->StoreInd = STORE_IND_IN_USE;
        } else {
            const std::string storeTrk = routeFolders.FirstTrk(false, name);
            if (!storeTrk.empty() && ReadRouteFile(roots.StoreFolder, folder, storeTrk, info))
                item->StoreInd = STORE_IND_IN_STORE;
        }
        if (item->StoreInd == STORE_IND_NONE) {
            ReportNotFound(item.get(), NotFoundText("TYPE_ROUTE_LEG"));
            continue;
        }
        item->PType = static_cast<uint32_t>(info.PType);
        item->Description = info.Name;
        item->Folder = info.Folder;
        item->FileName = info.FileName;
        items.push_back(std::move(item));
    }
}

bool ListRouteFolders(
    const Collection& roots, StringList& list, const std::string& root, const std::string& prefix)
{
    RouteFolderScans routeFolders(roots);
    routeFolders.List(list, root, prefix);
    return true;
}

void ListRouteFilesByType(
    const Collection& roots, uint32_t kind, StringList& list, const std::string& root)
{
    const auto fileKind = std::find_if(std::begin(ROUTE_FILE_KINDS), std::end(ROUTE_FILE_KINDS),
        [kind](const RouteFileKind& k) { return k.kind == kind; });
    if (fileKind == std::end(ROUTE_FILE_KINDS)) {
        ShowInternalError("ListProcess", 3735, IntToStr(kind));
        return;
    }
    StringList routes = NameList();
    ListRouteFolders(roots, routes, root, "0");
    for (const std::string& route : routes) {
        const std::string relative = "Routes\\" + route + fileKind->subfolder;
        ListFolderEntries(list, root + "\\" + relative, false, fileKind->mask, relative);
    }
}

bool MarkItemsInList(const RecordList<ItemSet>& reference, RecordList<ItemSet>& target)
{
    const bool byFileName = Program().ViewByFileName;
    const auto key = [byFileName](const ItemSet& item) -> const std::string& {
        return byFileName ? item.FileName : item.Description;
    };
    size_t r = 0;
    for (auto& targetItem : target) {
        if (!targetItem)
            continue;
        while (r < reference.size()
            && (!reference[r] || CompareText(key(*reference[r]), key(*targetItem)) < 0))
            ++r;
        if (r < reference.size() && CompareText(key(*reference[r]), key(*targetItem)) == 0) {
            targetItem->PType |= PTYPE_USED_IN_ROUTE;
            ++r;
        } else {
            targetItem->PType &= ~PTYPE_USED_IN_ROUTE;
        }
    }
    return true;
}

bool MergeScenarioItems(RecordList<ItemSet>& saved, RecordList<ItemSet>& current)
{
    SortForMerge(saved);
    SortForMerge(current);
    // Built anew rather than inserted into: inserting one by one would move the rest each time.
    RecordList<ItemSet> merged;
    merged.reserve(current.size());
    bool changed = false;
    size_t s = 0;
    size_t c = 0;
    const auto savedLeft = [&] { return s < saved.size() && saved[s]; };
    const auto currentLeft = [&] { return c < current.size() && current[c]; };
    while (savedLeft() && currentLeft()) {
        ItemSet& was = *saved[s];
        const ItemSet& now = *current[c];
        const int order = CompareForMerge(was, now);
        if (order < 0) {
            changed = true; // gone: freed with the old list
            ++s;
            continue;
        }
        if (order > 0) {
            merged.push_back(std::make_unique<ItemSet>(now));
            changed = true;
            ++c;
            continue;
        }
        if (was.Description != now.Description) {
            was.Description = now.Description;
            changed = true;
        }
        if (was.PType != now.PType) {
            was.PType = now.PType;
            changed = true;
        }
        merged.push_back(std::move(saved[s]));
        ++s;
        ++c;
    }
    for (; currentLeft(); ++c) {
        merged.push_back(std::make_unique<ItemSet>(*current[c]));
        changed = true;
    }
    if (savedLeft())
        changed = true;
    saved.swap(merged);
    return changed;
}

} // namespace quenby
