// The item-list builders and the tree items over the whole installation, from empty caches and
// with current caches, each beside the raw read of the files it reads.

#include "bench/benches.h"

#include "content/activity_reader.h"
#include "content/consist_file.h"
#include "content/consist_reader.h"
#include "content/content_state.h"
#include "content/item_lists.h"
#include "content/path_reader.h"
#include "content/stock_reader.h"
#include "content/tree_items.h"
#include "core/data_files.h"
#include "core/msts_text.h"
#include "core/record_lists.h"
#include "core/shared_state.h"
#include "core/string_list.h"
#include "core/text.h"
#include "platform/file_system.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quenby::bench {

namespace {

    constexpr double TREE_SECONDS = 1.0; // the tree items of a large installation

    // One line of the result table. raw and floor are measured outside the build rounds;
    // BuilderPass fills the times and counts, of which the best round is kept.
    struct BuilderRow {
        const char* name;
        std::vector<FileKind> kinds; // the files it reads
        std::function<void(RecordList<ItemSet>&, StringList&)> build;
        std::vector<const InstalledFile*> files {};
        std::vector<std::string> folders {}; // those it lists on the way to its files
        double raw = 0;
        // The current-cache time is judged against this figure, the empty-cache time against raw.
        double floor = 0;
        double empty = 0;
        double current = 0;
        double emptyCpu = 0; // processor time of all threads
        double currentCpu = 0;
        size_t emptyItems = 0;
        size_t currentItems = 0;
        int missing = 0;
    };

    // One pass in the order a full build takes: stock first, so that the consists are classed
    // by it. The lists stay alive to the end of the pass, as the program keeps them.
    void BuilderPass(std::vector<BuilderRow>& rows, bool emptyPass)
    {
        // Each builder has a list of its own, and all of them are freed only on return. The memory
        // peak therefore covers the lists together, and freeing them falls in no timed stretch.
        std::vector<RecordList<ItemSet>> kept(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            StringList missing;
            missing.SetSorted(true);
            // A text added three times counts once, so the column shows distinct missing items.
            missing.SetDuplicates(StringList::Duplicates::Ignore);
            const double cpuStart = ProcessCpuNow();
            const auto start = Clock::now();
            rows[i].build(kept[i], missing);
            // Elapsed time is taken before the processor time is read. The latter can be larger:
            // four threads busy for 100 ms give 400 ms of processor time.
            const double seconds = SecondsSince(start);
            (emptyPass ? rows[i].empty : rows[i].current) = seconds;
            (emptyPass ? rows[i].emptyCpu : rows[i].currentCpu) = ProcessCpuNow() - cpuStart;
            (emptyPass ? rows[i].emptyItems : rows[i].currentItems) = kept[i].size();
            // Both passes write this field, so after a round it holds the count of the
            // current-cache pass.
            rows[i].missing = missing.Count();
        }
    }

    // Loading each cache on its own, best of the rounds, beside a plain read of its bytes: the
    // tree items open three of them for the named lists, and every builder opens its own.
    void PrintCacheLoads()
    {
        std::printf("\nCache files after the builds (loading each on its own, best of %d):\n",
            Rounds() + 2);
        for (const std::string& name :
            { STOCK_CACHE_FILE, CONSIST_CACHE_FILE, PATH_CACHE_FILE, ACTIVITY_CACHE_FILE }) {
            const std::string path = DataFolderPath(ProgramCollection()) + "\\" + name;
            double load = 0;
            double raw = 0;
            int sections = 0;
            for (int round = 0; round < Rounds() + 2; ++round) {
                // The plain read comes first, so the load that follows opens a file the system has
                // just read, and the difference is mostly the work of parsing it.
                auto start = Clock::now();
                std::string bytes;
                ReadWholeFile(path, bytes);
                const double read = SecondsSince(start);
                start = Clock::now();
                auto cache = OpenCacheFile(ProgramCollection(), name);
                const double seconds = SecondsSince(start);
                sections = cache->Ini.SectionCount();
                // Closed after the clock was read, so only the opening is timed.
                CloseCacheFile(std::move(cache));
                // The first round sets the figures outright: they start at 0, which no later
                // minimum could beat.
                raw = round == 0 ? read : std::min(raw, read);
                load = round == 0 ? seconds : std::min(load, seconds);
            }
            std::printf("  %-14s %7d sections, loaded in %6.2f ms, raw read %6.2f ms, x raw %6s\n",
                name.c_str(), sections, load * 1000.0, raw * 1000.0, Ratio(load, raw).c_str());
        }
    }

    // The consist builder reads the first engine of every driveable consist as well (once each,
    // for the name its file gives): those files are part of what it reads. Found after a build,
    // from the consist cache's types and each consist's own first engine.
    std::vector<const InstalledFile*> FirstEnginesOfDriveableConsists(
        const Installation& installation)
    {
        // Keyed in capitals because a consist may spell the name of its stock differently from the
        // folder. If two files share a key, the first is kept.
        std::unordered_map<std::string, const InstalledFile*> stockById;
        for (const InstalledFile& file : installation.Of(FileKind::Stock))
            stockById.emplace(UpperCase(StockId(file)), &file);
        auto cache = OpenCacheFile(ProgramCollection(), CONSIST_CACHE_FILE);
        std::vector<const InstalledFile*> engines;
        std::unordered_map<std::string, bool> seen;
        for (const InstalledFile& consist : installation.Of(FileKind::Consist)) {
            // A consist the cache does not know reads as 0 and is passed over, so this gives the
            // full list only once the consist builder has filled the cache.
            if (!(cache->Ini.ReadInteger(consist.name, "PType", 0) & PTYPE_DRIVEABLE))
                continue;
            MstsTextReader reader;
            if (!reader.OpenPath(
                    Program().MstsFolder + "\\" + consist.folder + "\\" + consist.name))
                continue;
            ConsistFile parsed;
            ParseConsistFile(reader, RemoveFileExt(consist.name), parsed);
            for (const ConsistFile::Entry& entry : parsed.Entries) {
                if (!entry.IsEngine)
                    continue;
                const auto found = stockById.find(UpperCase(entry.Stock.StockId));
                // seen lets each engine file in once: two consists led by the same engine add one
                // file to the raw read, not two.
                if (found != stockById.end() && seen.emplace(found->first, true).second)
                    engines.push_back(found->second);
                // Stops at the first engine even when its file was not found; a second engine is
                // not taken in its place.
                break;
            }
        }
        CloseCacheFile(std::move(cache));
        return engines;
    }
} // namespace

bool RunItemListBench(BenchWorld& world, const Installation& installation)
{
    std::printf("\n=== Item lists ===\n");
    // The order matters: stock comes before the consists that are classed by it, and
    // BuildTreeItems must stay last because its figures are later taken with rows.back(). The name
    // "BuildAllConsistItems" is also looked up further down, so renaming it there alone would lose
    // the extra engine files.
    std::vector<BuilderRow> rows = {
        { "BuildAllStockItems", { FileKind::Stock },
            [](RecordList<ItemSet>& items, StringList& missing) {
                ContentScope scope = ProgramContentScope();
                BuildAllStockItems(scope, items, false, &missing);
            } },
        { "BuildAllConsistItems", { FileKind::Consist },
            [](RecordList<ItemSet>& items, StringList& missing) {
                ContentScope scope = ProgramContentScope();
                BuildAllConsistItems(scope, items, false, &missing);
            } },
        { "BuildAllPathItems", { FileKind::Path },
            [](RecordList<ItemSet>& items, StringList& missing) {
                ContentScope scope = ProgramContentScope();
                BuildAllPathItems(scope, items, false, &missing);
            } },
        { "BuildTreeItems", { FileKind::Route, FileKind::Activity, FileKind::Traffic },
            [](RecordList<ItemSet>& items, StringList&) {
                ContentScope scope = ProgramContentScope();
                BuildTreeItems(scope, items, LIST_MODE_BOTH, true, true);
            } },
    };
    // How many folders above its files a builder lists: the stock folders' TRAINSET, a path's or
    // an activity's route folder and ROUTES, a route file's ROUTES.
    auto parents = [](FileKind kind) {
        switch (kind) {
        case FileKind::Stock:
        case FileKind::Route:
            return 1;
        case FileKind::Path:
        case FileKind::Activity:
        case FileKind::Traffic:
            return 2;
        default:
            return 0;
        }
    };
    for (auto& row : rows)
        for (FileKind kind : row.kinds) {
            const auto files = Pointers(installation.Of(kind));
            row.files.insert(row.files.end(), files.begin(), files.end());
            // Several kinds of one row can lead to the same folder. The tree items reach ROUTES
            // from route, activity and traffic files, yet it must count once in the date floor.
            for (const std::string& folder : FoldersOf(files, parents(kind)))
                if (std::find(row.folders.begin(), row.folders.end(), folder) == row.folders.end())
                    row.folders.push_back(folder);
        }

    // An untimed read of the files beforehand, so that the timed raw reads below do not include
    // fetching them from the disk for the first time.
    for (const auto& row : rows)
        if (!Profiling())
            RawRead(row.files);
    for (auto& row : rows) {
        row.raw = BestRawRead(row.files);
        row.floor = BestDateFloor(row.folders);
    }

    // Rounds as in the reader benchmark: best figures, memory of the first round.
    const long peakBefore = PeakKib();
    // The peak never falls, so only the first round can tell the two passes apart: this is read
    // between them, and any rise after it belongs to the pass with current caches.
    long peakEmpty = 0;
    long peakCurrent = 0;
    int paneEmpty = 0;
    int paneCurrent = 0;
    // A copy, so that names, builders, files, raw and floor are carried along; round 0 then
    // overwrites the times and counts.
    std::vector<BuilderRow> best = rows;
    for (int round = 0; round < Rounds(); ++round) {
        const int paneStart = world.window.pane.lineCount;
        // Only the first pass of a round starts from empty caches. The second leaves out this call
        // and works with what the first has just written, so the two passes cannot change places.
        world.EmptyCaches();
        world.FreshStart();
        Program().ResetStartValues();
        LoadNextLotNumber(ProgramCollection(), Program().Lots);
        BuilderPass(rows, true);
        const int paneMiddle = world.window.pane.lineCount;
        if (round == 0)
            peakEmpty = PeakKib();

        world.FreshStart();
        // Repeated before the second pass so that it starts from the same program values and lot
        // number as the first, not from what the first left behind.
        Program().ResetStartValues();
        LoadNextLotNumber(ProgramCollection(), Program().Lots);
        BuilderPass(rows, false);
        if (round == 0) {
            peakCurrent = PeakKib();
            paneEmpty = paneMiddle - paneStart;
            paneCurrent = world.window.pane.lineCount - paneMiddle;
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            // The two times are chosen separately and may come from different rounds, but each
            // brings the processor time and item count of its own pass. With 900, 850 and 870 ms
            // the second round supplies all three.
            if (round == 0 || rows[i].empty < best[i].empty) {
                best[i].empty = rows[i].empty;
                best[i].emptyCpu = rows[i].emptyCpu;
                best[i].emptyItems = rows[i].emptyItems;
            }
            if (round == 0 || rows[i].current < best[i].current) {
                best[i].current = rows[i].current;
                best[i].currentCpu = rows[i].currentCpu;
                best[i].currentItems = rows[i].currentItems;
                best[i].missing = rows[i].missing;
            }
        }
    }
    rows = std::move(best);
    for (auto& row : rows)
        if (std::string(row.name) == "BuildAllConsistItems") {
            // Possible only after the rounds, since it reads the types from the consist cache they
            // wrote.
            const auto engines = FirstEnginesOfDriveableConsists(installation);
            row.files.insert(row.files.end(), engines.begin(), engines.end());
            std::printf("BuildAllConsistItems reads %zu first engines of driveable consists "
                        "too: they count in its raw read\n",
                engines.size());
            // Replaced, not compared with the old figure: that one covered fewer files, and a
            // minimum would keep it and make the builder look slower than it is.
            row.raw = BestRawRead(row.files);
        }
    // Measured again after the builds, keeping the faster, so that a disturbed first reading does
    // not flatter the builders. With 120 ms before and 100 ms now, a build of 150 ms counts as 1.5
    // times the raw read, not 1.25.
    for (auto& row : rows) {
        row.raw = std::min(row.raw, BestRawRead(row.files));
        row.floor = std::min(row.floor, BestDateFloor(row.folders));
    }

    std::printf(
        "\nTargets: with current caches <= %.1f x the date floor, from empty caches <= %.1f "
        "x the raw read\n",
        CURRENT_FLOOR_LIMIT, EMPTY_RAW_LIMIT);
    std::printf("%-21s %6s %11s %7s %8s %8s %9s %6s %6s %6s %9s %6s %6s %6s %7s\n", "builder",
        "files", "items e/c", "folders", "raw ms", "floor ms", "empty ms", "x raw", "x flr", "",
        "current", "x raw", "x flr", "", "missing");
    bool allMet = true;
    for (const auto& row : rows) {
        char items[32];
        std::snprintf(items, sizeof items, "%zu/%zu", row.emptyItems, row.currentItems);
        const char* emptyVerdict = Verdict(row.empty, row.raw, EMPTY_RAW_LIMIT);
        const char* currentVerdict = Verdict(row.current, row.floor, CURRENT_FLOOR_LIMIT);
        std::printf("%-21s %6zu %11s %7zu %8s %8s %9s %6s %6s %6s %9s %6s %6s %6s %7d\n", row.name,
            row.files.size(), items, row.folders.size(), Millis(row.raw).c_str(),
            Millis(row.floor).c_str(), Millis(row.empty).c_str(), Ratio(row.empty, row.raw).c_str(),
            Ratio(row.empty, row.floor).c_str(), emptyVerdict, Millis(row.current).c_str(),
            Ratio(row.current, row.raw).c_str(), Ratio(row.current, row.floor).c_str(),
            currentVerdict, row.missing);
        // Anything but the exact word "met" counts as a miss, and one miss in either column of a
        // row settles the result for the whole bench.
        allMet
            = allMet && std::string(emptyVerdict) == "met" && std::string(currentVerdict) == "met";
    }
    // The divisor is at least 1, so a builder without files does not divide by zero. For example,
    // 0.05 s over 10000 files is 5 us a file. The consist row includes the engine files added
    // above.
    for (const auto& row : rows)
        std::printf("growth per file, %-21s %6.2f us from empty caches, %6.2f us with current\n",
            row.name, row.empty * 1e6 / static_cast<double>(std::max<size_t>(row.files.size(), 1)),
            row.current * 1e6 / static_cast<double>(std::max<size_t>(row.files.size(), 1)));
    // The elapsed figures above count worker threads only as far as the main thread waits for
    // them; this is the whole work.
    for (const auto& row : rows)
        std::printf("processor time, all threads, %-21s %8s ms from empty caches (x raw %s), "
                    "%8s ms with current (x floor %s)\n",
            row.name, Millis(row.emptyCpu).c_str(), Ratio(row.emptyCpu, row.raw).c_str(),
            Millis(row.currentCpu).c_str(), Ratio(row.currentCpu, row.floor).c_str());
    // The tree items must also stay under a fixed time with both kinds of cache, whatever their
    // ratios say.
    const BuilderRow& tree = rows.back();
    const bool treeMet = tree.empty < TREE_SECONDS && tree.current < TREE_SECONDS;
    std::printf("tree items: %s ms from empty caches, %s ms with current caches (target: well "
                "under %.0f s): %s\n",
        Millis(tree.empty).c_str(), Millis(tree.current).c_str(), TREE_SECONDS,
        treeMet ? "met" : "MISSED");
    allMet = allMet && treeMet;

    std::printf("\nMemory (peak resident set, getrusage):\n");
    std::printf("  before the builds         %s\n", Kib(peakBefore).c_str());
    std::printf("  after empty caches        %s  (+%s, %.2f KiB a file)\n", Kib(peakEmpty).c_str(),
        Kib(peakEmpty - peakBefore).c_str(),
        static_cast<double>(peakEmpty - peakBefore)
            / static_cast<double>(installation.FileCount()));
    std::printf("  after current caches      %s  (+%s)\n", Kib(peakCurrent).c_str(),
        Kib(peakCurrent - peakEmpty).c_str());
    // The peak here covers all rounds. If it lies well above the figure after current caches,
    // memory went on growing in the later rounds or measurements.
    std::printf("  after %d rounds            %s  (%.2f KiB a file over the start)\n", Rounds(),
        Kib(PeakKib()).c_str(),
        static_cast<double>(PeakKib() - peakBefore)
            / static_cast<double>(installation.FileCount()));
    // Both counts are from the first round, while the lines printed below are the first ones the
    // pane kept.
    std::printf("Information pane lines: %d from empty caches, %d with current caches\n", paneEmpty,
        paneCurrent);
    for (const auto& line : world.window.pane.firstLines)
        std::printf("  pane: %s\n", line.c_str());
    // Comes last because it needs the cache files the final pass left behind. Its figures are for
    // information and do not change the result.
    PrintCacheLoads();
    return allMet;
}

} // namespace quenby::bench
