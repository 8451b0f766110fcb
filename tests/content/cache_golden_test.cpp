// The item caches and the builders' results over a generated installation, held against what an
// earlier, simpler build of the readers wrote for the same installation: from empty caches,
// after a start with nothing changed, and after some files were touched, altered, deleted and
// added (among them stock that consists named while it was missing). The caches are the
// program's interface with its older versions, so any difference in their bytes is a fault.
//
// QUENBY_RECORD_GOLDEN=1 writes the golden files afresh instead of comparing (only ever with a
// build whose caches are known to be right).

#include "content/activity_reader.h"
#include "content/consist_reader.h"
#include "content/item_lists.h"
#include "content/parse_ahead.h"
#include "content/path_reader.h"
#include "content/stock_reader.h"
#include "content/tree_items.h"
#include "core/data_files.h"
#include "core/shared_state.h"
#include "core/string_list.h"
#include "platform/file_system.h"
#include "tests/support/msts_files.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace quenby::testing {
namespace {

    namespace fs = std::filesystem;

    const std::string HEADER = "SIMISA@@@@@@@@@@JINX0D0t______";
    const char* const CACHES[] = { "CACHESTK.QBC", "CACHECON.QBC", "CACHEPAT.QBC", "CACHESCN.QBC" };

    // Two fixed local times, so that every FileDate is the same from run to run.
    constexpr std::time_t FIRST_TIME = 1262347200; // 2010-01-01 12:00 UTC
    constexpr std::time_t SECOND_TIME = 1293883206; // 2011-01-01 12:00:06 UTC

    std::string GoldenFolder() { return ToolsFolder() + "/../content/golden"; }

    bool Recording()
    {
        const char* record = std::getenv("QUENBY_RECORD_GOLDEN");
        return record && std::string(record) == "1";
    }

    std::string Lower(std::string text)
    {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

    std::string HostRead(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    void SetTime(const fs::path& path, std::time_t when)
    {
        fs::last_write_time(path,
            fs::file_time_type::clock::now()
                + std::chrono::duration_cast<fs::file_time_type::duration>(
                    std::chrono::system_clock::from_time_t(when)
                    - std::chrono::system_clock::now()));
    }

    void SetAllTimes(const fs::path& root, std::time_t when)
    {
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file())
                SetTime(entry.path(), when);
    }

    // The parameter is the threads the stale files are parsed on: one, or several ahead of the
    // builders, which must write and say the same, byte for byte.
    class CacheGoldenTest : public EnvironmentTest, public ::testing::WithParamInterface<int> {
    protected:
        void SetUp() override
        {
            SetParseThreads(GetParam());
            const char* tz = std::getenv("TZ");
            m_hadTz = tz != nullptr;
            if (tz)
                m_tz = tz;
            ::setenv("TZ", "UTC", 1);
            ::tzset();
        }
        void TearDown() override
        {
            SetParseThreads(0);
            if (m_hadTz)
                ::setenv("TZ", m_tz.c_str(), 1);
            else
                ::unsetenv("TZ");
            ::tzset();
        }

        fs::path Host(const std::string& windows) const { return env.HostPath(windows); }

        // Every builder of a start, in the start's order (stock first, so that the consists are
        // classed by it), and what each gave: items, missing names and the Information pane.
        std::string Build()
        {
            std::ostringstream out;
            auto items = [&](const char* what, const RecordList<ItemSet>& list) {
                out << "== " << what << " " << list.size() << "\n";
                for (const auto& item : list)
                    out << item->PLevel << "|" << item->PType << "|" << item->StoreInd << "|"
                        << item->Description << "|" << item->Folder << "|" << item->FileName << "|"
                        << item->Extra1 << "|" << item->Extra2 << "\n";
            };
            auto names = [&](const StringList& list) {
                for (const std::string& name : list)
                    out << "missing " << name << "\n";
            };
            StringList missing;
            missing.SetSorted(true);
            missing.SetDuplicates(StringList::Duplicates::Ignore);
            RecordList<ItemSet> stock, consists, paths, tree;
            BuildAllStockItems(scope, stock, false, &missing);
            items("stock", stock);
            names(missing);
            missing.Clear();
            BuildAllConsistItems(scope, consists, false, &missing);
            items("consists", consists);
            names(missing);
            out << "missing stock names " << scope.MissingStockNames.Count() << "\n";
            missing.Clear();
            BuildAllPathItems(scope, paths, false, &missing);
            items("paths", paths);
            names(missing);
            BuildTreeItems(scope, tree, LIST_MODE_BOTH, true, true);
            items("tree", tree);
            out << "== pane\n";
            for (const std::string& line : env.window.informationPane.LineTexts())
                out << line << "\n";
            env.window.informationPane.Clear();
            out << "== boxes\n";
            for (const std::string& text : env.messages.Texts())
                out << text << "\n";
            env.messages.shown.clear();
            return out.str();
        }

        // The caches and the results against the golden files of one stage.
        void Check(const std::string& stage, const std::string& results)
        {
            const fs::path folder = fs::path(GoldenFolder()) / stage;
            if (Recording()) {
                fs::create_directories(folder);
                for (const char* cache : CACHES)
                    std::ofstream(folder / cache, std::ios::binary)
                        << HostRead(Host(DataFolderPath(ProgramCollection()) + "\\" + cache));
                std::ofstream(folder / "results.txt", std::ios::binary) << results;
                return;
            }
            for (const char* cache : CACHES) {
                const std::string expected = HostRead(folder / cache);
                ASSERT_FALSE(expected.empty()) << "no golden " << (folder / cache);
                EXPECT_EQ(
                    HostRead(Host(DataFolderPath(ProgramCollection()) + "\\" + cache)), expected)
                    << stage << " " << cache;
            }
            EXPECT_EQ(results, HostRead(folder / "results.txt")) << stage;
        }

        fs::file_time_type CacheTime(const char* cache) const
        {
            return fs::last_write_time(Host(DataFolderPath(ProgramCollection()) + "\\" + cache));
        }

    private:
        bool m_hadTz = false;
        std::string m_tz;
    };

    TEST_P(CacheGoldenTest, CachesAreThoseOfTheFirstReadersFromEmptyAndAfterChanges)
    {
        const size_t parsedBefore = FilesParsedAhead();
        const std::string tool = ToolsFolder() + "/make-msts-tree";
        if (!fs::exists(tool))
            GTEST_SKIP() << "no generator at " << tool;
        const fs::path msts = Host(TestEnvironment::Msts);
        const fs::path store = Host(TestEnvironment::Store);
        ASSERT_EQ(std::system(("python3 '" + tool + "' --preset small --seed 5 '" + msts.string()
                      + "' > /dev/null")
                                  .c_str()),
            0);
        fs::remove(msts / "MANIFEST.txt");
        // Part of the collection is stored: a stock folder, some consists (one of them in both
        // folders), a route's paths and a whole route.
        fs::create_directories(store / "TRAINS" / "CONSISTS");
        fs::create_directories(store / "TRAINS" / "TRAINSET");
        fs::create_directories(store / "ROUTES");
        std::vector<fs::path> consists;
        for (const auto& entry : fs::directory_iterator(msts / "TRAINS" / "CONSISTS"))
            consists.push_back(entry.path());
        std::sort(consists.begin(), consists.end());
        ASSERT_GE(consists.size(), 10u);
        for (size_t i = 0; i < 6; ++i)
            fs::rename(consists[i], store / "TRAINS" / "CONSISTS" / consists[i].filename());
        fs::copy_file(store / "TRAINS" / "CONSISTS" / consists[0].filename(), consists[0]);
        std::vector<fs::path> stockFolders;
        for (const auto& entry : fs::directory_iterator(msts / "TRAINS" / "TRAINSET"))
            stockFolders.push_back(entry.path());
        std::sort(stockFolders.begin(), stockFolders.end());
        ASSERT_GE(stockFolders.size(), 3u);
        fs::rename(stockFolders[2], store / "TRAINS" / "TRAINSET" / stockFolders[2].filename());
        std::vector<fs::path> routes;
        for (const auto& entry : fs::directory_iterator(msts / "ROUTES"))
            routes.push_back(entry.path());
        std::sort(routes.begin(), routes.end());
        ASSERT_GE(routes.size(), 3u);
        fs::rename(routes[0], store / "ROUTES" / routes[0].filename());
        fs::create_directories(store / "ROUTES" / routes[1].filename());
        for (const auto& entry : fs::directory_iterator(routes[1]))
            if (entry.is_directory() && Lower(entry.path().filename().string()) == "paths")
                fs::rename(entry.path(), store / "ROUTES" / routes[1].filename() / "PATHS");
        SetAllTimes(msts, FIRST_TIME);
        SetAllTimes(store, FIRST_TIME);
        InvalidateListingCache();

        // From empty caches, as the start-up rebuild makes them: no lot numbers.
        Program().ResetStartValues();
        Check("empty", Build());

        // A start with nothing changed: lot numbers are given from now on, and no cache is
        // written again.
        LoadNextLotNumber(ProgramCollection(), Program().Lots);
        std::vector<fs::file_time_type> times;
        for (const char* cache : CACHES)
            times.push_back(CacheTime(cache));
        Check("unchanged", Build());
        for (size_t i = 0; i < std::size(CACHES); ++i)
            EXPECT_EQ(CacheTime(CACHES[i]), times[i]) << CACHES[i] << " was written again";

        // Changes behind the program's back.
        std::vector<fs::path> stock;
        for (const auto& entry : fs::recursive_directory_iterator(msts / "TRAINS" / "TRAINSET"))
            if (entry.is_regular_file())
                stock.push_back(entry.path());
        std::sort(stock.begin(), stock.end());
        ASSERT_GE(stock.size(), 4u);
        SetTime(stock[1], SECOND_TIME); // touched
        fs::remove(stock[2]); // deleted
        const auto wagonFile = std::find_if(stock.begin() + 3, stock.end(),
            [](const fs::path& path) { return Lower(path.extension().string()) == ".wag"; });
        ASSERT_NE(wagonFile, stock.end());
        // A consist altered, one deleted, one added; the added one names a stock item that exists
        // nowhere until it is added too, together with the one of the first consist's missing
        // stock that the storage folder gets.
        consists.clear();
        for (const auto& entry : fs::directory_iterator(msts / "TRAINS" / "CONSISTS"))
            consists.push_back(entry.path());
        std::sort(consists.begin(), consists.end());
        const std::string wagon = fs::path(*wagonFile).filename().replace_extension().string()
            + "\" \"" + wagonFile->parent_path().filename().string();
        WriteMstsFile(ToWindowsPath(consists[6].string()), HEADER,
            "Train (\n\tTrainCfg ( \"Altered\"\n\t\tName ( \"Altered consist\" )\n"
            "\t\tWagon (\n\t\t\tWagonData ( \""
                + wagon + "\" )\n\t\t)\n\t)\n)");
        fs::remove(consists[7]);
        WriteMstsFile(std::string(TestEnvironment::Msts) + "\\TRAINS\\CONSISTS\\Added.con", HEADER,
            "Train (\n\tTrainCfg ( Added\n\t\tEngine (\n\t\t\tEngineData ( NEWLOCO NEWSET )\n"
            "\t\t)\n\t\tWagon (\n\t\t\tWagonData ( \""
                + wagon + "\" )\n\t\t)\n\t)\n)");
        WriteMstsFile(
            std::string(TestEnvironment::Store) + "\\TRAINS\\TRAINSET\\NEWSET\\NEWLOCO.eng", HEADER,
            "Wagon ( NEWLOCO\n\tType ( Engine )\n)\nEngine ( NEWLOCO\n\tType ( Diesel )\n"
            "\tCabView ( cab.cvf )\n)");
        // Stock a consist named while it was missing: present now in the storage folder.
        const std::string empty = HostRead(fs::path(GoldenFolder()) / "empty" / "results.txt");
        const size_t at = empty.find("\nmissing ", empty.find("== consists"));
        ASSERT_NE(at, std::string::npos) << "the installation names no missing stock";
        const std::string missingId
            = empty.substr(at + 9, empty.find('\n', at + 1) - at - 9); // <folder>\<file>
        const size_t slash = missingId.find('\\');
        ASSERT_NE(slash, std::string::npos);
        WriteMstsFile(std::string(TestEnvironment::Store) + "\\TRAINS\\TRAINSET\\" + missingId,
            HEADER, "Wagon ( " + missingId.substr(slash + 1) + "\n\tType ( Freight )\n)");
        // A path and an activity deleted, an activity touched and one added.
        std::vector<fs::path> routeFiles;
        for (const auto& entry : fs::recursive_directory_iterator(msts / "ROUTES"))
            if (entry.is_regular_file())
                routeFiles.push_back(entry.path());
        std::sort(routeFiles.begin(), routeFiles.end());
        std::vector<fs::path> acts, pats;
        for (const auto& path : routeFiles) {
            const std::string ext = Lower(path.extension().string());
            if (ext == ".act")
                acts.push_back(path);
            else if (ext == ".pat")
                pats.push_back(path);
        }
        ASSERT_GE(acts.size(), 3u);
        ASSERT_GE(pats.size(), 1u);
        fs::remove(pats[0]);
        fs::remove(acts[0]);
        SetTime(acts[1], SECOND_TIME);
        fs::copy_file(acts[2], acts[2].parent_path() / "Added.act");
        for (const auto& root : { msts, store })
            for (const auto& entry : fs::recursive_directory_iterator(root))
                if (entry.is_regular_file()
                    && fs::last_write_time(entry.path())
                        > fs::file_time_type::clock::now() - std::chrono::hours(1))
                    SetTime(entry.path(), SECOND_TIME);
        InvalidateListingCache();
        Check("changed", Build());

        // And a start after those changes, with nothing changed since.
        for (size_t i = 0; i < std::size(CACHES); ++i)
            times[i] = CacheTime(CACHES[i]);
        Check("changed-unchanged", Build());
        for (size_t i = 0; i < std::size(CACHES); ++i)
            EXPECT_EQ(CacheTime(CACHES[i]), times[i]) << CACHES[i] << " was written again";
        if (GetParam() == 1)
            EXPECT_EQ(FilesParsedAhead(), parsedBefore);
        else
            EXPECT_GT(FilesParsedAhead(), parsedBefore) << "nothing was parsed ahead";
    }

    INSTANTIATE_TEST_SUITE_P(Threads, CacheGoldenTest, ::testing::Values(1, 4),
        [](const ::testing::TestParamInfo<int>& info) {
            return info.param == 1 ? std::string("OneThread") : std::string("Threaded");
        });

} // namespace
} // namespace quenby::testing
