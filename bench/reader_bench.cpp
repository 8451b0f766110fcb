// Every reader over every file of its kind: once from empty caches (the full cache build), once
// with every cache current (a start in which only dates should be looked at), each beside the raw
// read of the same files in the same run. The cached readers read as the builders make them: each
// folder of their files scanned once, and the files dated and read through the scans.

#include "bench/benches.h"

#include "content/activity_reader.h"
#include "content/consist_missing_stock.h"
#include "content/consist_reader.h"
#include "content/content_state.h"
#include "content/path_reader.h"
#include "content/route_readers.h"
#include "content/stock_reader.h"
#include "content/stock_scanners.h"
#include "core/data_files.h"
#include "core/shared_state.h"
#include "core/string_list.h"
#include "platform/file_system.h"
#include "platform/folder_scan.h"

#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quenby::bench {

namespace {

    // The per-file readers' own targets, looser than the builders' (item lists): a reader is
    // also called one file at a time, by the survey and the list editors.
    constexpr double READER_CURRENT_FLOOR_LIMIT = 1.5;
    constexpr double READER_EMPTY_RAW_LIMIT = 2.0;

    struct ReaderResult {
        double seconds = 0;
        size_t read = 0; // calls that returned true
    };

    // One reader: its name, the kind of file it takes, whether it keeps a cache (only those have
    // the target for current caches), and the timing of one pass over its files.
    struct ReaderRow {
        const char* name;
        FileKind kind;
        bool cached;
        ReaderResult empty;
        ReaderResult current;
        double raw = 0;
        double floor = 0; // the date floor of the folders that hold its files
    };

    // Opens a cache, runs the reader over its files and writes the cache back: what a build or a
    // start does, so the figures include loading and saving the cache.
    template <typename Read> ReaderResult TimeCached(const std::string& cacheName, Read read)
    {
        ReaderResult result;
        const auto start = Clock::now();
        auto cache = OpenCacheFile(ProgramCollection(), cacheName);
        result.read = read(*cache);
        CloseCacheFile(std::move(cache));
        result.seconds = SecondsSince(start);
        return result;
    }

    template <typename Read> ReaderResult TimeUncached(Read read)
    {
        ReaderResult result;
        const auto start = Clock::now();
        result.read = read();
        result.seconds = SecondsSince(start);
        return result;
    }

    // Each folder that holds the files scanned once, as the builders scan them, for the readers
    // to date and read the files by.
    void ScanFoldersOf(FolderScans& scans, const std::vector<InstalledFile>& files,
        const std::vector<std::string>& masks)
    {
        // A folder spelt in several cases is one folder, listed once as a builder lists it.
        std::set<std::string> done;
        for (const auto& file : files) {
            std::string folded = file.folder;
            for (char& c : folded)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (done.insert(folded).second)
                scans.Add(Program().MstsFolder + "\\" + file.folder, masks);
        }
    }

    // One pass of every reader, in the order a build needs them: stock before the consists that
    // are classed by it.
    std::vector<ReaderResult> ReaderPass(
        ContentScope& scope, const Installation& installation, QuietPane& pane)
    {
        const auto& stockFiles = installation.Of(FileKind::Stock);
        std::vector<ReaderResult> results;

        // The stock cache stays open while the consists are read, as a build keeps it.
        ReaderResult stock;
        FolderScans stockScans;
        const auto stockStart = Clock::now();
        auto stockCache = OpenCacheFile(ProgramCollection(), STOCK_CACHE_FILE);
        ScanFoldersOf(stockScans, stockFiles, { "*.ENG", "*.WAG" });
        stockCache->Scans = &stockScans;
        for (const auto& file : stockFiles) {
            ItemSet item;
            item.Folder = "TRAINS\\TRAINSET";
            item.FileName = StockId(file);
            StockInfo info;
            stock.read += ReadStockFile(scope, Program().MstsFolder, item, info, *stockCache);
        }
        stock.seconds = SecondsSince(stockStart);

        // As the consist builder reads them: the stock of their first engines found through
        // scans of both roots (the storage folder's made as they are met), and the consists
        // that named missing stock taken from what their last parse found.
        FolderScans consistScans;
        stockScans.ScanSubfoldersOnDemand(
            Program().StoreFolder + "\\TRAINS\\TRAINSET", { "*.WAG", "*.ENG" });
        ReaderResult consists = TimeCached(CONSIST_CACHE_FILE, [&](CacheFileInfo& cache) {
            ScanFoldersOf(consistScans, installation.Of(FileKind::Consist), { "*.CON" });
            cache.Scans = &consistScans;
            auto knownMissing = ConsistMissingStock::Load(ProgramCollection());
            const ConsistMissingStock& known = *knownMissing;
            cache.ReaderMemo = std::move(knownMissing);
            size_t read = 0;
            for (const auto& file : installation.Of(FileKind::Consist)) {
                ItemSet item;
                item.Folder = "TRAINS\\CONSISTS";
                item.FileName = file.name;
                ConsistInfo info;
                read += ReadConsistFile(
                    scope, Program().MstsFolder, item, info, cache, *stockCache, nullptr);
            }
            known.Save(ProgramCollection());
            return read;
        });
        const auto closeStart = Clock::now();
        CloseCacheFile(std::move(stockCache));
        stock.seconds += SecondsSince(closeStart);
        results.push_back(stock);
        results.push_back(consists);

        FolderScans pathScans;
        results.push_back(TimeCached(PATH_CACHE_FILE, [&](CacheFileInfo& cache) {
            ScanFoldersOf(pathScans, installation.Of(FileKind::Path), { "*.PAT" });
            cache.Scans = &pathScans;
            size_t read = 0;
            for (const auto& file : installation.Of(FileKind::Path)) {
                PathInfo info;
                info.Folder = file.folder;
                info.FileName = file.name;
                read += ReadPathFile(scope, Program().MstsFolder, info, cache);
            }
            return read;
        }));
        FolderScans activityScans;
        results.push_back(TimeCached(ACTIVITY_CACHE_FILE, [&](CacheFileInfo& cache) {
            ScanFoldersOf(activityScans, installation.Of(FileKind::Activity), { "*.ACT" });
            cache.Scans = &activityScans;
            size_t read = 0;
            for (const auto& file : installation.Of(FileKind::Activity)) {
                ItemSet item;
                item.Folder = file.folder;
                item.FileName = file.name;
                ActivityInfo info;
                read += ReadActivityFile(
                    scope.Roots, Program().MstsFolder, item, cache, info, nullptr, nullptr);
            }
            return read;
        }));
        results.push_back(TimeUncached([&] {
            size_t read = 0;
            for (const auto& file : installation.Of(FileKind::Route)) {
                RouteInfo info;
                read += ReadRouteFile(Program().MstsFolder, file.folder, file.name, info);
            }
            return read;
        }));
        results.push_back(TimeUncached([&] {
            size_t read = 0;
            for (const auto& file : installation.Of(FileKind::Service)) {
                ServiceInfo info;
                read += ReadServiceFile(Program().MstsFolder, file.folder + "\\" + file.name, info);
            }
            return read;
        }));
        results.push_back(TimeUncached([&] {
            size_t read = 0;
            for (const auto& file : installation.Of(FileKind::Traffic)) {
                TrafficInfo info;
                StringList services;
                read += ReadTrafficFile(
                    Program().MstsFolder, file.folder + "\\" + file.name, info, &services);
            }
            return read;
        }));
        // The scanners open the same files as the stock reader and look up what they name.
        results.push_back(TimeUncached([&] {
            size_t read = 0;
            for (const auto& file : stockFiles) {
                StringList files;
                StringList aliases;
                aliases.SetSorted(true);
                aliases.SetDuplicates(StringList::Duplicates::Ignore);
                ScanStockReferences(ProgramCollection(), Program().MstsFolder,
                    file.folder + "\\" + file.name, Program().StoreFolder, files, aliases, false,
                    &pane);
                ++read;
            }
            return read;
        }));
        return results;
    }

    // How the stock files' Windows paths resolve: a folder spelt in several letter cases makes
    // every file below it ambiguous, and such files are never read.
    void PrintResolution(const Installation& installation)
    {
        std::printf("\nPath resolution (each file's Windows path under %s):\n",
            Program().MstsFolder.c_str());
        bool mostStockFails = false;
        for (int k = 0; k < static_cast<int>(FileKind::Count); ++k) {
            const auto kind = static_cast<FileKind>(k);
            std::map<ResolveStatus, size_t> counts;
            for (const auto& file : installation.Of(kind)) {
                const ResolvedPath resolved
                    = ResolvePath(Program().MstsFolder + "\\" + file.folder + "\\" + file.name);
                ++counts[resolved.status == ResolveStatus::Ok && !resolved.exists
                        ? ResolveStatus::BadPath
                        : resolved.status];
            }
            const size_t total = installation.Of(kind).size();
            std::printf("  %-10s %7zu files: %7zu resolve, %7zu ambiguous, %7zu other\n",
                KindName(kind), total, counts[ResolveStatus::Ok], counts[ResolveStatus::Ambiguous],
                counts[ResolveStatus::BadPath] + counts[ResolveStatus::NoDrive]);
            if (kind == FileKind::Stock && counts[ResolveStatus::Ambiguous] * 2 > total)
                mostStockFails = true;
        }
        if (mostStockFails)
            std::printf("  !!! MOST STOCK FILES DO NOT RESOLVE: their folder exists in several "
                        "letter cases, so the\n  !!! stock and consist figures below measure "
                        "failed lookups, not reading.\n");
        InvalidateListingCache();
    }

    // What one look at a file costs through the Windows-form file system, beside the host's own
    // stat and the raw read: with current caches a reader should do little more than one look.
    void PrintLookupCosts(const Installation& installation)
    {
        std::vector<const InstalledFile*> files;
        std::vector<std::string> windows;
        for (int k = 0; k < static_cast<int>(FileKind::Count); ++k)
            for (const auto& file : installation.Of(static_cast<FileKind>(k))) {
                files.push_back(&file);
                windows.push_back(Program().MstsFolder + "\\" + file.folder + "\\" + file.name);
            }
        const double n = static_cast<double>(files.size());
        const double raw = RawRead(files);

        auto time = [&](auto look) {
            const auto start = Clock::now();
            long found = 0;
            for (size_t i = 0; i < files.size(); ++i)
                found += look(i);
            return std::make_pair(SecondsSince(start), found);
        };
        const auto hostStat = time([&](size_t i) {
            struct stat st;
            return ::stat(files[i]->native.c_str(), &st) == 0;
        });
        // The least a date check can cost: the folder held open, one component walked.
        std::map<std::string, int> folders;
        const auto inFolder = time([&](size_t i) {
            const std::string& native = files[i]->native;
            const size_t slash = native.rfind('/');
            auto [it, added] = folders.emplace(native.substr(0, slash), -1);
            if (added)
                it->second = ::open(it->first.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            struct stat st;
            return ::fstatat(it->second, native.c_str() + slash + 1, &st, 0) == 0;
        });
        for (const auto& [folder, fd] : folders)
            if (fd >= 0)
                ::close(fd);
        InvalidateListingCache();
        const auto coldDates = time([&](size_t i) { return FileDosDateTime(windows[i]) != -1; });
        const auto warmDates = time([&](size_t i) { return FileDosDateTime(windows[i]) != -1; });
        const auto opens = time([&](size_t i) {
            FILE* file = OpenFile(windows[i], "rb");
            if (file)
                std::fclose(file);
            return file != nullptr;
        });
        InvalidateListingCache();

        std::printf("\nLookups over all %zu files (us a file, x raw read of %s ms):\n",
            files.size(), Millis(raw).c_str());
        auto line = [&](const char* what, const std::pair<double, long>& t) {
            std::printf("  %-44s %7.2f us %6s x raw  (%ld found)\n", what, t.first * 1e6 / n,
                Ratio(t.first, raw).c_str(), t.second);
        };
        std::printf("  %-44s %7.2f us\n", "raw read (open, read all, close)", raw * 1e6 / n);
        line("host stat of the native path", hostStat);
        line("host fstatat in the open folder", inFolder);
        line("FileDosDateTime, listings read afresh", coldDates);
        line("FileDosDateTime, listings cached", warmDates);
        line("OpenFile + fclose, listings cached", opens);
    }

    // Consists that name stock the stock cache lacks get a date no file has; they are taken
    // from what their last parse found (CACHECON.QBM) while that stock stays missing, and parsed
    // only when the file or the stock changed. Driveable ones read their first engine's file
    // again when parsed.
    void PrintConsistCacheState()
    {
        auto cache = OpenCacheFile(ProgramCollection(), CONSIST_CACHE_FILE);
        auto known = ConsistMissingStock::Load(ProgramCollection());
        int sections = 0, missing = 0, knownMissing = 0, driveable = 0;
        for (const std::string& section : cache->Ini.SectionNames()) {
            if (!cache->Ini.ValueExists(section, "FileDate"))
                continue;
            ++sections;
            if (cache->Ini.ReadInteger(section, "FileDate", 0) == 1) {
                ++missing;
                const std::string path = Program().MstsFolder + "\\TRAINS\\CONSISTS\\" + section;
                knownMissing
                    += known->Find(section, FileDosDateTime(path),
                           ConsistMissingStock::Values(cache->Ini.ReadInteger(section, "PType", -1),
                               cache->Ini.ReadStringView(section, "Description", ""),
                               cache->Ini.ReadStringView(section, "EngineName", "")))
                    != nullptr;
            }
            driveable += (cache->Ini.ReadInteger(section, "PType", 0) & PTYPE_DRIVEABLE) != 0;
        }
        InvalidateListingCache();
        std::printf("Consist cache: %d consists, %d name missing stock (%d of them known from "
                    "their last parse, not parsed again), %d driveable (each reads its first "
                    "engine again when parsed)\n",
            sections, missing, knownMissing, driveable);
    }

    template <typename Rows>
    size_t CachedFileCount(const Installation& installation, const Rows& rows)
    {
        size_t count = 0;
        for (const auto& row : rows)
            if (row.cached)
                count += installation.Of(row.kind).size();
        return count ? count : 1;
    }

} // namespace

bool RunReaderBench(BenchWorld& world, const Installation& installation)
{
    std::printf("\n=== Readers ===\n");
    PrintResolution(installation);

    std::vector<ReaderRow> rows = {
        { "stock (CACHESTK.QBC)", FileKind::Stock, true, {}, {} },
        { "consists (CACHECON.QBC)", FileKind::Consist, true, {}, {} },
        { "paths (CACHEPAT.QBC)", FileKind::Path, true, {}, {} },
        { "activities (CACHESCN.QBC)", FileKind::Activity, true, {}, {} },
        { "routes", FileKind::Route, false, {}, {} },
        { "services", FileKind::Service, false, {}, {} },
        { "traffic", FileKind::Traffic, false, {}, {} },
        { "stock scanners", FileKind::Stock, false, {}, {} },
    };

    // Once to bring every file into the page cache, so that no figure pays for the disk.
    for (const auto& row : rows)
        if (!Profiling())
            RawRead(Pointers(installation.Of(row.kind)));
    for (auto& row : rows) {
        row.raw = BestRawRead(Pointers(installation.Of(row.kind)));
        row.floor = BestDateFloor(FoldersOf(Pointers(installation.Of(row.kind))));
    }

    // Each round builds the caches from empty and then starts with them current; every figure
    // is the best of the rounds, so that a busy machine disturbs it less. The memory figures are
    // those of the first round, and the peak after the last shows whether a round leaks.
    const long peakBefore = PeakKib();
    long peakEmpty = 0;
    long peakCurrent = 0;
    int paneEmpty = 0;
    int paneCurrent = 0;
    double rawBefore = 0;
    for (const auto& row : rows)
        rawBefore += row.raw;
    ContentScope scope = ProgramContentScope();
    for (int round = 0; round < Rounds(); ++round) {
        const int paneStart = world.window.pane.lineCount;
        world.EmptyCaches();
        world.FreshStart();
        scope.MissingStockNames.Clear();
        LoadNextLotNumber(ProgramCollection(), Program().Lots);
        const std::vector<ReaderResult> empty = ReaderPass(scope, installation, world.window.pane);
        const int paneMiddle = world.window.pane.lineCount;
        if (round == 0)
            peakEmpty = PeakKib();

        world.FreshStart();
        scope.MissingStockNames.Clear();
        LoadNextLotNumber(ProgramCollection(), Program().Lots);
        const std::vector<ReaderResult> current
            = ReaderPass(scope, installation, world.window.pane);
        if (round == 0) {
            peakCurrent = PeakKib();
            paneEmpty = paneMiddle - paneStart;
            paneCurrent = world.window.pane.lineCount - paneMiddle;
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            if (round == 0 || empty[i].seconds < rows[i].empty.seconds)
                rows[i].empty = empty[i];
            if (round == 0 || current[i].seconds < rows[i].current.seconds)
                rows[i].current = current[i];
        }
    }
    // Both limits once more, after the passes, so that a machine that slowed down shows.
    double rawAfter = 0;
    for (auto& row : rows) {
        const double again = BestRawRead(Pointers(installation.Of(row.kind)));
        rawAfter += again;
        row.raw = std::min(row.raw, again);
        row.floor
            = std::min(row.floor, BestDateFloor(FoldersOf(Pointers(installation.Of(row.kind)))));
    }

    std::printf(
        "\nTargets: with current caches <= %.1f x the date floor, from empty caches <= %.1f "
        "x the raw read\n",
        READER_CURRENT_FLOOR_LIMIT, READER_EMPTY_RAW_LIMIT);
    std::printf("%-26s %7s %11s %8s %8s %9s %6s %6s %6s %9s %6s %6s %6s\n", "reader", "files",
        "read ok e/c", "raw ms", "floor ms", "empty ms", "x raw", "x flr", "", "current", "x raw",
        "x flr", "");
    bool allMet = true;
    double rawCached = 0, floorCached = 0, emptyCached = 0, currentCached = 0;
    double rawAll = 0, floorAll = 0, emptyAll = 0, currentAll = 0;
    auto printRow = [](const char* name, const std::string& files, const std::string& ok,
                        double raw, double floor, double empty, double current, bool targets) {
        const char* emptyVerdict = targets ? Verdict(empty, raw, READER_EMPTY_RAW_LIMIT) : "";
        const char* currentVerdict
            = targets ? Verdict(current, floor, READER_CURRENT_FLOOR_LIMIT) : "";
        std::printf("%-26s %7s %11s %8s %8s %9s %6s %6s %6s %9s %6s %6s %6s\n", name, files.c_str(),
            ok.c_str(), Millis(raw).c_str(), Millis(floor).c_str(), Millis(empty).c_str(),
            Ratio(empty, raw).c_str(), Ratio(empty, floor).c_str(), emptyVerdict,
            Millis(current).c_str(), Ratio(current, raw).c_str(), Ratio(current, floor).c_str(),
            currentVerdict);
        return std::string(emptyVerdict) != "MISSED" && std::string(currentVerdict) != "MISSED";
    };
    for (const auto& row : rows) {
        const size_t files = installation.Of(row.kind).size();
        char ok[32];
        std::snprintf(ok, sizeof ok, "%zu/%zu", row.empty.read, row.current.read);
        // Only the cached readers have targets; the others are shown for comparison.
        allMet = printRow(row.name, std::to_string(files), ok, row.raw, row.floor,
                     row.empty.seconds, row.current.seconds, row.cached)
            && allMet;
        if (row.cached) {
            rawCached += row.raw;
            floorCached += row.floor;
            emptyCached += row.empty.seconds;
            currentCached += row.current.seconds;
        }
        rawAll += row.raw;
        floorAll += row.floor;
        emptyAll += row.empty.seconds;
        currentAll += row.current.seconds;
    }
    allMet = printRow(
                 "cached readers", "", "", rawCached, floorCached, emptyCached, currentCached, true)
        && allMet;
    printRow("all readers", std::to_string(installation.FileCount()), "", rawAll, floorAll,
        emptyAll, currentAll, false);
    std::printf("raw read of every file: %s ms before the passes, %s ms after\n",
        Millis(rawBefore).c_str(), Millis(rawAfter).c_str());
    std::printf("growth per file: %.2f us from empty caches, %.2f us with current caches "
                "(cached readers)\n",
        emptyCached * 1e6 / static_cast<double>(CachedFileCount(installation, rows)),
        currentCached * 1e6 / static_cast<double>(CachedFileCount(installation, rows)));

    std::printf("\nMemory (peak resident set, getrusage):\n");
    std::printf("  before the passes         %s\n", Kib(peakBefore).c_str());
    std::printf("  after empty caches        %s  (+%s, %.2f KiB a file)\n", Kib(peakEmpty).c_str(),
        Kib(peakEmpty - peakBefore).c_str(),
        static_cast<double>(peakEmpty - peakBefore)
            / static_cast<double>(installation.FileCount()));
    std::printf("  after current caches      %s  (+%s)\n", Kib(peakCurrent).c_str(),
        Kib(peakCurrent - peakEmpty).c_str());
    std::printf("  after %d rounds            %s  (%.2f KiB a file over the start)\n", Rounds(),
        Kib(PeakKib()).c_str(),
        static_cast<double>(PeakKib() - peakBefore)
            / static_cast<double>(installation.FileCount()));
    std::printf("Information pane lines: %d from empty caches, %d with current caches; message "
                "boxes %d\n",
        paneEmpty, paneCurrent, world.messages.count);
    for (const auto& line : world.window.pane.firstLines)
        std::printf("  pane: %s\n", line.c_str());
    for (const auto& text : world.messages.first)
        std::printf("  box: %s\n", text.c_str());
    std::printf("Missing stock names after both passes: %d\n", scope.MissingStockNames.Count());
    PrintConsistCacheState();
    if (!Profiling())
        PrintLookupCosts(installation);
    return allMet;
}

} // namespace quenby::bench
