// The item lists of consists, stock, paths and routes, what routes need, the used-in-route marks
// and the merge of saved routes and activities, over small fixtures in both folders and over a
// generated installation.

#include "content/item_lists.h"
#include "content/route_needs.h"

#include "content/activity_reader.h"
#include "content/consist_missing_stock.h"
#include "content/consist_reader.h"
#include "content/object_tree.h"
#include "content/parse_ahead.h"
#include "content/path_reader.h"
#include "content/stock_reader.h"
#include "core/data_files.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/string_list.h"
#include "core/text.h"
#include "platform/file_system.h"
#include "tests/support/msts_files.h"
#include "tests/support/test_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace quenby::testing {
namespace {

    using ::testing::ElementsAre;
    using ::testing::IsEmpty;

    // The five headers differ only in the character after "JINX0". Consists are written with the
    // stock header as well, and the traffic file further down borrows the service header.
    const std::string STOCK_HEADER = "SIMISA@@@@@@@@@@JINX0D0t______";
    const std::string ROUTE_HEADER = "SIMISA@@@@@@@@@@JINX0r0t______";
    const std::string SERVICE_HEADER = "SIMISA@@@@@@@@@@JINX0v0t______";
    const std::string ACTIVITY_HEADER = "SIMISA@@@@@@@@@@JINX0a0t______";
    const std::string PATH_HEADER = "SIMISA@@@@@@@@@@JINX0P0t______";

    // The two roots that the builders search. In the expected rows an item found under MSTS has
    // StoreInd 1 and one found under STORE has 2, which is how the tests tell which copy of a file
    // was read.
    const std::string MSTS = TestEnvironment::Msts;
    const std::string STORE = TestEnvironment::Store;

    // The given name goes into the Engine block only. That block's own label stays "Diesel"
    // whatever the file is called, so an engine written to another file name carries a label that
    // differs from its file.
    std::string EngineBody(const std::string& name)
    {
        return "Wagon ( Diesel\n\tType ( Engine )\n)\nEngine ( Diesel\n\tType ( Diesel )\n"
               "\tCabView ( d.cvf )\n\tName ( \""
            + name + "\" )\n)";
    }
    // The default type is the one that the tests expect to see as PTYPE_FREIGHT, both on the
    // wagon's item and on a consist that contains it.
    std::string WagonBody(const std::string& name, const std::string& type = "Freight")
    {
        return "Wagon ( W\n\tType ( " + type + " )\n\tName ( \"" + name + "\" )\n)";
    }
    // The data is the stock's name followed by its folder, the reverse of a path: "Diesel Loco" is
    // looked up as Loco\Diesel.ENG. It is inserted without quotes, so a name containing a space
    // would be split into separate words.
    std::string EngineEntry(const std::string& data)
    {
        return "\t\tEngine (\n\t\t\tUiD ( 0 )\n\t\t\tEngineData ( " + data + " )\n\t\t)\n";
    }
    // The same order as in EngineEntry, with a wagon's extension: "Box Cars" stands for
    // Cars\Box.WAG. A name such as "Ghost Cars" therefore refers to a file that a test simply
    // never writes.
    std::string WagonEntry(const std::string& data)
    {
        return "\t\tWagon (\n\t\t\tUiD ( 1 )\n\t\t\tWagonData ( " + data + " )\n\t\t)\n";
    }
    // One name serves as both the TrainCfg label and the Name entry. The entries are pasted in as
    // they are, so several results of EngineEntry and WagonEntry can be joined with + to make a
    // longer train.
    std::string ConsistBody(const std::string& name, const std::string& entries)
    {
        return "Train (\n\tTrainCfg ( \"" + name + "\"\n\t\tName ( \"" + name
            + "\" )\n\t\tSerial ( 1 )\n" + entries + "\t)\n)\n";
    }
    std::string RouteBody(const std::string& name, bool electrified = false)
    {
        return "Tr_RouteFile (\n\tName ( \"" + name + "\" )\n\tElectrified ( "
            + (electrified ? "1" : "0") + " )\n)\n";
    }
    // Start and end are fixed, so the path tests can expect "East" in Extra1 and "West" in Extra2
    // whatever the path is called.
    std::string PathBody(const std::string& name)
    {
        return "Serial ( 1 )\nTrackPath (\n\tName ( \"" + name
            + "\" )\n\tTrPathStart ( East )\n\tTrPathEnd ( West )\n"
              "\tTrPathNodes ( 1\n\t\tTrPathNode ( 00000000 4294967295 4294967295 0 )\n\t)\n)\n";
    }
    // The consist is given without an extension, and "Nowhere" is later looked for as Nowhere.con.
    // It is quoted, so that a relative path with backslashes can be passed too.
    std::string ServiceBody(const std::string& consist)
    {
        return "Service_Definition (\n\tName ( S )\n\tTrain_Config ( \"" + consist
            + "\" )\n\tPathID ( P )\n)\n";
    }
    // The wagon stands in a train placed by the activity itself. It is reached without any service
    // or consist file, which makes it the way to test stock that only an activity names.
    std::string ActivityBody(const std::string& looseWagon)
    {
        return "Tr_Activity (\n\tTr_Activity_Header (\n\t\tName ( Run )\n\t)\n"
               "\tTr_Activity_File (\n\t\tActivityObjects (\n\t\t\tActivityObject (\n"
               "\t\t\t\tTrain_Config (\n\t\t\t\t\tTrainCfg ( Loose\n"
               "\t\t\t\t\t\tWagon (\n\t\t\t\t\t\t\tWagonData ( "
            + looseWagon + " )\n\t\t\t\t\t\t)\n\t\t\t\t\t)\n\t\t\t\t)\n\t\t\t)\n\t\t)\n\t)\n)\n";
    }

    // Both settings are made before the first Add, so that they govern every name that goes in.
    // Names({}) gives an empty list with the same rules to receive missing names, which is why
    // those come out sorted, with "..\Outside.con" ahead of "Gone.con".
    StringList Names(std::initializer_list<std::string> names)
    {
        StringList list;
        list.SetSorted(true);
        list.SetDuplicates(StringList::Duplicates::Ignore);
        for (const std::string& name : names)
            list.Add(name);
        return list;
    }

    // PLevel and the two extras keep their defaults here, and a test that depends on them sets
    // them afterwards. Headings in the route tree are made with a storeInd of -1, as they belong
    // to neither root.
    std::unique_ptr<ItemSet> Item(int storeInd, const std::string& description,
        const std::string& folder, const std::string& file, uint32_t type = 0)
    {
        auto item = std::make_unique<ItemSet>();
        item->PType = type;
        item->StoreInd = storeInd;
        item->Description = description;
        item->Folder = folder;
        item->FileName = file;
        return item;
    }

    // "StoreInd Description [FileName]" per item, for comparing whole lists.
    std::vector<std::string> Rows(const RecordList<ItemSet>& items)
    {
        std::vector<std::string> rows;
        for (const auto& item : items)
            rows.push_back(std::to_string(item->StoreInd) + " " + item->Description + " ["
                + item->FileName + "]");
        return rows;
    }

    // The builders that take lists of names get the three cache members below directly, so those
    // tests can look into the caches in memory. The BuildAll functions work on the cache files in
    // the data folder instead, which the tests reach through WriteCacheSections and CacheSections.
    class ItemListsTest : public EnvironmentTest {
    protected:
        // Program() is shared by the whole test process, so the options that influence ordering
        // and caching are put into a known state before each test.
        void SetUp() override
        {
            Program().ViewByFileName = false;
            Program().ExtendedActivityCache = false;
            SetProgressRefreshInterval(0);
        }
        // The settings are undone here and not at the end of a test body, because a failed ASSERT
        // leaves the body early while TearDown still runs.
        void TearDown() override
        {
            Program().ViewByFileName = false;
            Program().ExtendedActivityCache = false;
            scope.CacheRebuildRunning = false;
            SetProgressRefreshInterval(20);
        }

        // The listing cache is dropped after each write, so that a folder listing taken earlier
        // cannot hide the new file. The root may be a bare drive: "C:" and "Outside.pat" become
        // C:\Outside.pat.
        void Write(const std::string& root, const std::string& relative, const std::string& header,
            const std::string& body)
        {
            WriteMstsFile(root + "\\" + relative, header, body);
            InvalidateListingCache();
        }
        // The id is relative to TRAINSET and has the form that the stock cache uses for its
        // section names, so the same string can be written here and looked up there.
        void WriteStock(const std::string& root, const std::string& id, const std::string& body)
        {
            Write(root, "TRAINS\\TRAINSET\\" + id, STOCK_HEADER, body);
        }
        void WriteConsist(const std::string& root, const std::string& file, const std::string& body)
        {
            Write(root, "TRAINS\\CONSISTS\\" + file, STOCK_HEADER, body);
        }

        // A data file with the given sections, each holding a FileDate no file has.
        void WriteCacheSections(
            const std::string& cacheName, std::initializer_list<const char*> sections)
        {
            auto cache = OpenCacheFile(ProgramCollection(), cacheName);
            for (const char* section : sections)
                cache->Ini.WriteInteger(section, "FileDate", 5);
            // The section is written straight into Ini, so the flag is raised by hand before the
            // file is closed.
            cache->Modified = true;
            // A failed ASSERT returns from this helper only. The calling test carries on, but it
            // is still marked as failed.
            ASSERT_TRUE(CloseCacheFile(std::move(cache)));
        }
        // The file is opened anew, so the result is what a build left on disk and not what is held
        // in memory. The version section is left out, as it describes no item. Names come in the
        // order of the file, so tests that expect several compare them without regard to order.
        static std::vector<std::string> CacheSections(const std::string& cacheName)
        {
            auto cache = OpenCacheFile(ProgramCollection(), cacheName);
            std::vector<std::string> names;
            for (const std::string& name : cache->Ini.SectionNames())
                if (!SameText(name, VERSION_SECTION))
                    names.push_back(name);
            CloseCacheFile(std::move(cache));
            return names;
        }

        // The error entries of the Information pane, each as its lines joined by "\n".
        std::vector<std::string> Errors() const
        {
            std::vector<std::string> entries;
            // Tells whether the current line belongs to an error. An error's title line opens an
            // entry and is itself dropped, and a warning's or report's title closes it. Lines
            // ahead of the first title are skipped, so entries.back() is only used once an entry
            // exists.
            bool inEntry = false;
            for (const std::string& line : env.window.informationPane.LineTexts()) {
                if (StartsWithText(line, "Error: - Item No. ")) {
                    entries.emplace_back();
                    inEntry = true;
                    continue;
                }
                if (StartsWithText(line, "Warning: - Item No. ")
                    || StartsWithText(line, "Report: - Item No. ")) {
                    inEntry = false;
                    continue;
                }
                // Blank lines are dropped, and a line break is put in only where the entry already
                // has text. An error title followed by "a", an empty line and "b" gives the one
                // entry "a\nb".
                if (inEntry && !line.empty())
                    entries.back() += (entries.back().empty() ? "" : "\n") + line;
            }
            return entries;
        }

        // GoogleTest makes a new fixture object for each test, so these caches start out empty and
        // nothing read by one test can answer for another.
        CacheFileInfo consistCache;
        CacheFileInfo stockCache;
        CacheFileInfo pathCache;
    };

    // The opening of an error entry in the form that Errors() returns, so without the title line.
    // It ends in a line break, and each test appends the lines that name the file.
    const std::string CONSIST_NOT_FOUND
        = "Consist information in the following file was not found\n"
          "or the file itself was not found\n";
    const std::string STOCK_NOT_FOUND = "Stock Item information in the following file was not "
                                        "found\nor the file itself was not found\n";

    // --- Items from lists of names --------------------------------------------------------------

    TEST_F(ItemListsTest, ConsistsAreTakenFromTheStorageFolderFirstAndTheMissingOnesReported)
    {
        // The consists below name this engine. Building its stock item first puts it into
        // stockCache, from which the consist gets both its diesel bit and the "Diesel loco" in
        // Extra1.
        WriteStock(MSTS, "Loco\\Diesel.eng", EngineBody("Diesel loco"));
        RecordList<ItemSet> stock;
        ASSERT_TRUE(BuildStockItems(
            scope, stock, Names({ "Loco\\Diesel.eng" }), stockCache, false, nullptr));
        // The current lot is copied into Extra2 of each item that is built, which is checked
        // further down.
        Program().Lots.Next = "7";

        WriteConsist(STORE, "Both.con", ConsistBody("Stored both", EngineEntry("Diesel Loco")));
        WriteConsist(MSTS, "Both.con", ConsistBody("In use both", EngineEntry("Diesel Loco")));
        WriteConsist(MSTS, "Msts.con", ConsistBody("Msts only", WagonEntry("Box Cars")));
        // Below TRAINS, reachable only by climbing out of TRAINS\CONSISTS.
        Write(MSTS, "TRAINS\\Outside.con", STOCK_HEADER,
            ConsistBody("Outside", EngineEntry("Diesel Loco")));

        RecordList<ItemSet> items;
        // The list is not empty when the build starts, so the test also shows where new items go:
        // they are merged by description, with "Msts only" after "Middle", and are not just
        // appended.
        items.push_back(Item(1, "Middle", "TRAINS\\CONSISTS", "Middle.con"));
        StringList missing = Names({});
        // Two of the four names cannot be found, so the result is false. The other two still yield
        // items: a missing file does not stop the rest of the list.
        EXPECT_FALSE(BuildConsistItems(scope, items,
            Names({ "Both.con", "Msts.con", "Gone.con", "..\\Outside.con" }), consistCache,
            stockCache, false, &missing));

        EXPECT_THAT(Rows(items),
            ElementsAre(
                "1 Middle [Middle.con]", "1 Msts only [Msts.con]", "2 Stored both [Both.con]"));
        const ItemSet& both = *items[2];
        // Items built from a list of names get level 2, while those of a build over the whole
        // installation get level 3.
        EXPECT_EQ(both.PLevel, 2);
        EXPECT_EQ(both.Folder, "TRAINS\\CONSISTS");
        EXPECT_TRUE(both.PType & PTYPE_DIESEL);
        EXPECT_FALSE(both.PType & PTYPE_CONSIST); // property bits only
        EXPECT_EQ(both.Extra1, "Diesel loco");
        EXPECT_EQ(both.Extra2, "7");
        EXPECT_THAT(missing.Items(), ElementsAre("..\\Outside.con", "Gone.con"));
        EXPECT_THAT(Errors(),
            ElementsAre(
                CONSIST_NOT_FOUND + "Folder: 'TRAINS\\CONSISTS'\nFile: '..\\Outside.con'\nDesc: ''",
                CONSIST_NOT_FOUND + "Folder: 'TRAINS\\CONSISTS'\nFile: 'Gone.con'\nDesc: ''"));
        // A file that was not found must leave no section behind, or a later build could take the
        // section for a known consist.
        EXPECT_FALSE(consistCache.Ini.SectionExists("..\\Outside.con"));
        EXPECT_FALSE(consistCache.Ini.SectionExists("Gone.con"));
    }

    TEST_F(ItemListsTest, StockIsTakenFromTheStorageFolderFirstAndTheMissingOnesReported)
    {
        Program().Lots.Next = "7";
        WriteStock(STORE, "Loco\\Diesel.eng", EngineBody("Stored diesel"));
        WriteStock(MSTS, "Loco\\Diesel.eng", EngineBody("In use diesel"));
        WriteStock(MSTS, "Cars\\Box.wag", WagonBody("Box car"));
        // Below TRAINS, reachable only by climbing out of TRAINS\\TRAINSET.
        Write(MSTS, "TRAINS\\Outside.wag", STOCK_HEADER, WagonBody("Outside"));

        RecordList<ItemSet> items;
        StringList missing = Names({});
        // The same engine exists in both roots and must give one item, the stored one. The
        // climbing name points at a wagon that exists and could be read, so its rejection is due
        // to the path and not to the file.
        EXPECT_FALSE(BuildStockItems(scope, items,
            Names({ "Loco\\Diesel.eng", "Cars\\Box.wag", "Cars\\None.wag", "..\\Outside.wag" }),
            stockCache, false, &missing));

        EXPECT_THAT(Rows(items),
            ElementsAre("1 Box car [Cars\\Box.wag]", "2 Stored diesel [Loco\\Diesel.eng]"));
        for (const auto& item : items) {
            EXPECT_EQ(item->PLevel, 2);
            EXPECT_EQ(item->Folder, "TRAINS\\TRAINSET");
            // Extra1 carries the engine's name for consists and the start point for paths. For
            // stock it stays empty, while Extra2 holds the lot as it does for consists.
            EXPECT_EQ(item->Extra1, "");
            EXPECT_EQ(item->Extra2, "7");
        }
        EXPECT_TRUE(items[0]->PType & PTYPE_FREIGHT);
        EXPECT_TRUE(items[1]->PType & PTYPE_ENGINE);
        EXPECT_THAT(missing.Items(), ElementsAre("..\\Outside.wag", "Cars\\None.wag"));
        EXPECT_THAT(Errors(),
            ElementsAre(
                STOCK_NOT_FOUND + "Folder: 'TRAINS\\TRAINSET'\nFile: '..\\Outside.wag'\nDesc: ''",
                STOCK_NOT_FOUND + "Folder: 'TRAINS\\TRAINSET'\nFile: 'Cars\\None.wag'\nDesc: ''"));
        EXPECT_FALSE(stockCache.Ini.SectionExists("..\\Outside.wag"));
    }

    TEST_F(ItemListsTest, PathsAreTakenFromTheStorageFolderFirstAndTheMissingOnesReported)
    {
        Write(STORE, "Routes\\R1\\PATHS\\Both.pat", PATH_HEADER, PathBody("Stored both"));
        Write(MSTS, "Routes\\R1\\PATHS\\Both.pat", PATH_HEADER, PathBody("In use both"));
        Write(MSTS, "Routes\\R1\\PATHS\\Msts.pat", PATH_HEADER, PathBody("Msts only"));
        // Beside the MSTS folder, reachable only by climbing out of it.
        Write("C:", "Outside.pat", PATH_HEADER, PathBody("Outside"));

        RecordList<ItemSet> items;
        StringList missing = Names({});
        // Names are relative to the root here, so "..\Outside.pat" climbs out of the MSTS folder
        // itself. The file exists there and still has to be reported as missing.
        EXPECT_FALSE(BuildPathItems(scope, items,
            Names({ "Routes\\R1\\PATHS\\Both.pat", "Routes\\R1\\PATHS\\Msts.pat",
                "Routes\\R1\\PATHS\\Gone.pat", "..\\Outside.pat" }),
            pathCache, false, &missing));

        EXPECT_THAT(Rows(items), ElementsAre("1 Msts only [Msts.pat]", "2 Stored both [Both.pat]"));
        EXPECT_EQ(items[0]->PLevel, 2);
        EXPECT_EQ(items[0]->Folder, "Routes\\R1\\PATHS");
        EXPECT_EQ(items[0]->Extra1, "East");
        EXPECT_EQ(items[0]->Extra2, "West");
        EXPECT_THAT(missing.Items(), ElementsAre("..\\Outside.pat", "Routes\\R1\\PATHS\\Gone.pat"));
        // Path errors give no description line, unlike those of consists and stock. The name is
        // split at its last backslash, so "..\Outside.pat" is reported as folder ".." and file
        // "Outside.pat".
        const std::string notFound = "Path information in the following file was not found\n"
                                     "or the file itself was not found\n";
        EXPECT_THAT(Errors(),
            ElementsAre(notFound + "Folder: '..'\nFile: 'Outside.pat'",
                notFound + "Folder: 'Routes\\R1\\PATHS'\nFile: 'Gone.pat'"));
    }

    TEST_F(ItemListsTest, ForceParsesEveryFileAgainElseTheCacheAnswersForAnUnchangedFile)
    {
        WriteStock(MSTS, "Loco\\Diesel.eng", EngineBody("From file"));
        // Its stock is in the stock cache by the time it is read, so its section counts as current.
        WriteConsist(MSTS, "Goods.con", ConsistBody("From file", EngineEntry("Diesel Loco")));
        Write(MSTS, "Routes\\R1\\PATHS\\Yard.pat", PATH_HEADER, PathBody("From file"));

        struct Case {
            const char* builder;
            // Points into one of the fixture's caches, so a case can change a cached value behind
            // the builder's back between two builds.
            IniFile* cache;
            const char* section;
            const char* nameKey;
            std::function<std::string(bool force)> build;
        };
        // An empty list gives a marker text instead of a read past its end, so a build that finds
        // nothing shows up as a failed comparison.
        const auto first = [](RecordList<ItemSet>& items) {
            return items.empty() ? std::string("<none>") : items.front()->Description;
        };
        // The order of the cases matters. The stock case leaves Loco\Diesel.eng in stockCache, and
        // the consist case needs it there, because a consist whose stock is unknown would not be
        // answered from its section.
        const Case cases[] = {
            { "stock", &stockCache.Ini, "Loco\\Diesel.eng", "Name",
                [&](bool force) {
                    RecordList<ItemSet> items;
                    BuildStockItems(
                        scope, items, Names({ "Loco\\Diesel.eng" }), stockCache, force, nullptr);
                    return first(items);
                } },
            { "consists", &consistCache.Ini, "Goods.con", "Description",
                [&](bool force) {
                    RecordList<ItemSet> items;
                    BuildConsistItems(scope, items, Names({ "Goods.con" }), consistCache,
                        stockCache, force, nullptr);
                    return first(items);
                } },
            { "paths", &pathCache.Ini, "Routes\\R1\\PATHS\\Yard.pat", "Name",
                [&](bool force) {
                    RecordList<ItemSet> items;
                    BuildPathItems(scope, items, Names({ "Routes\\R1\\PATHS\\Yard.pat" }),
                        pathCache, force, nullptr);
                    return first(items);
                } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.builder);
            // The first build fills the section from the file. The name in the section is then
            // replaced: an unforced build must repeat the replaced name, and a forced one must
            // bring back the name from the file, which itself never changed.
            ASSERT_EQ(c.build(false), "From file");
            // Only a parse of the file can undo this.
            c.cache->WriteString(c.section, c.nameKey, "From cache");
            EXPECT_EQ(c.build(false), "From cache");
            EXPECT_EQ(c.build(true), "From file");
        }
        EXPECT_THAT(Errors(), IsEmpty());
    }

    // --- Every item of the installation ---------------------------------------------------------

    TEST_F(ItemListsTest, AllStockListsTheFirstLevelOfStockFoldersInBothRootsOnce)
    {
        WriteStock(STORE, "Loco\\Diesel.eng", EngineBody("Stored diesel"));
        // The same engine as the stored one in other letters. Both spellings must come out as one
        // item that has the storage folder's content and spelling.
        WriteStock(MSTS, "LOCO\\diesel.ENG", EngineBody("In use diesel"));
        WriteStock(MSTS, "Cars\\Box.wag", WagonBody("Box car"));
        // Stock is expected exactly one folder below TRAINSET. This file and Loose.eng lie too
        // high and Deeper.wag too deep, so none of the three may appear in the items or in the
        // cache.
        WriteStock(MSTS, "Loose.wag", WagonBody("Directly in TRAINSET"));
        WriteStock(MSTS, "Cars\\Deep\\Deeper.wag", WagonBody("Two levels down"));
        WriteStock(STORE, "Loose.eng", EngineBody("Directly in TRAINSET"));
        // A section whose file is in neither root. The build over the whole installation has to
        // remove it, without reporting it as missing.
        WriteCacheSections(STOCK_CACHE_FILE, { "Gone\\Old.wag" });

        RecordList<ItemSet> items;
        StringList missing = Names({});
        EXPECT_TRUE(BuildAllStockItems(scope, items, false, &missing));

        EXPECT_THAT(Rows(items),
            ElementsAre("1 Box car [Cars\\Box.wag]", "2 Stored diesel [Loco\\Diesel.eng]"));
        for (const auto& item : items)
            EXPECT_EQ(item->PLevel, 3);
        EXPECT_THAT(Errors(), IsEmpty());
        EXPECT_TRUE(missing.Empty());
        EXPECT_THAT(CacheSections(STOCK_CACHE_FILE),
            ::testing::UnorderedElementsAre("Loco\\Diesel.eng", "Cars\\Box.wag"));
        // Whatever the build put on the status stack must have been taken off again by the time it
        // returns.
        EXPECT_TRUE(Program().StatusStack.Empty());
    }

    struct MissingStockCase {
        const char* name;
        // Stock ids in the storage folder only, spelt as consists name them.
        std::vector<std::string> stored;
        // The text between the consist's Serial entry and its end, made with EngineEntry.
        std::string entries;
        bool diesel; // classed by the completed stock cache
        bool reported; // one entry for the ghost engine
        std::vector<std::string> missing;
        // Only a second reading of the consists names the lost stock again.
        std::vector<std::string> leftMissingStock;
    };
    // GoogleTest calls this to print a parameter. Without it the struct would be shown as a dump
    // of its bytes.
    void PrintTo(const MissingStockCase& c, std::ostream* out) { *out << c.name; }

    class MissingStockPass : public ItemListsTest,
                             public ::testing::WithParamInterface<MissingStockCase> { };

    TEST_P(MissingStockPass, StockTheCacheLacksIsLookedUpAndTheConsistsReadAgainWhenFound)
    {
        const MissingStockCase& c = GetParam();
        // These engines are on disk, but no stock list has been built, so the stock cache does not
        // know them when the consist is first read. That is what starts the lookup under test.
        for (const std::string& id : c.stored)
            WriteStock(STORE, id, EngineBody("Diesel loco"));
        WriteConsist(MSTS, "Goods.con", ConsistBody("Goods", c.entries));
        WriteCacheSections(CONSIST_CACHE_FILE, { "Old.con" });
        // A name left over from earlier work. None of the cases expects it afterwards, so the
        // build has to clear the list before it collects names of its own.
        scope.MissingStockNames.Add("Left\\From before.wag");

        RecordList<ItemSet> items;
        StringList missing = Names({});
        EXPECT_TRUE(BuildAllConsistItems(scope, items, false, &missing));

        ASSERT_THAT(Rows(items), ElementsAre("1 Goods [Goods.con]"));
        EXPECT_EQ(items[0]->PLevel, 3);
        EXPECT_EQ(static_cast<bool>(items[0]->PType & PTYPE_DIESEL), c.diesel);
        EXPECT_EQ(items[0]->Extra1, c.diesel ? "Diesel loco" : "");
        const std::string ghost
            = STOCK_NOT_FOUND + "Folder: 'TRAINS\\TRAINSET'\nFile: 'Loco\\Ghost.ENG'\nDesc: ''";
        // The ghost engine may be reported once at most, even in the case where the consists are
        // read a second time and come across it again.
        EXPECT_EQ(Errors(),
            c.reported ? std::vector<std::string> { ghost } : std::vector<std::string> {});
        EXPECT_EQ(missing.Items(), c.missing);
        EXPECT_EQ(scope.MissingStockNames.Items(), c.leftMissingStock);
        // The section written for Old.con is gone because no such file exists, while the consist
        // with missing stock has a section all the same.
        EXPECT_THAT(CacheSections(CONSIST_CACHE_FILE), ElementsAre("Goods.con"));
        for (const std::string& id : c.stored)
            EXPECT_THAT(CacheSections(STOCK_CACHE_FILE), ::testing::Contains(id));
        EXPECT_TRUE(Program().StatusStack.Empty());
    }

    // In OneOfEach the first reading finds neither engine in the cache. The lookup then finds the
    // diesel in the storage folder, so the consists are read again and classed as diesel. That
    // second reading names the ghost once more, which is why only this case leaves a name in
    // scope.MissingStockNames.
    INSTANTIATE_TEST_SUITE_P(Cases, MissingStockPass,
        ::testing::Values(MissingStockCase { "FoundInStore", { "Loco\\Diesel.ENG" },
                              EngineEntry("Diesel Loco"), true, false, {}, {} },
            MissingStockCase { "FoundNowhere", {}, EngineEntry("Ghost Loco"), false, true,
                { "Loco\\Ghost.ENG" }, {} },
            MissingStockCase { "OneOfEach", { "Loco\\Diesel.ENG" },
                EngineEntry("Diesel Loco") + EngineEntry("Ghost Loco"), true, true,
                { "Loco\\Ghost.ENG" }, { "Loco\\Ghost.ENG" } }),
        [](const ::testing::TestParamInfo<MissingStockCase>& info) { return info.param.name; });

    TEST_F(ItemListsTest, ConsistsParsedAheadAreThoseOfOneThread)
    {
        WriteStock(MSTS, "Loco\\Diesel.eng", EngineBody("Diesel loco"));
        // Its Engine name is not its file's.
        WriteStock(STORE, "Loco\\Other.eng", EngineBody("Other loco"));
        WriteStock(STORE, "Cars\\Box.wag", WagonBody("Box car"));
        // Twelve consists, C10 to C21, that mix the conditions. Those with i = 0, 4 and 8 are
        // stored and the others are in the MSTS folder. Odd ones have the second engine. Those
        // with i = 0, 3, 6 and 9 name a wagon of their own that does not exist, so C19 misses
        // Cars\Ghost9.WAG.
        for (int i = 0; i < 12; ++i) {
            const std::string name = "C" + std::to_string(10 + i);
            const std::string entries = EngineEntry(i % 2 ? "Other Loco" : "Diesel Loco")
                + WagonEntry(i % 3 ? "Box Cars" : "Ghost" + std::to_string(i) + " Cars");
            WriteConsist(i % 4 ? MSTS : STORE, name + ".con", ConsistBody(name, entries));
        }
        // C11 now exists in both roots with different content. The stored one must win with
        // several threads too, whichever copy a worker has read.
        WriteConsist(STORE, "C11.con", ConsistBody("Stored one", EngineEntry("Diesel Loco")));
        // Its full path is too long for the simulator's system to open.
        const std::string longName(240, 'L');
        WriteConsist(MSTS, longName + ".con", ConsistBody("Long", EngineEntry("Diesel Loco")));
        // Runs a complete build with the given number of threads and returns all that can be
        // observed as one text: items, missing names, the Information pane and the bytes of both
        // files. Comparing two such texts also catches differences in the order of items or
        // messages.
        const auto build = [&](int threads) {
            SetParseThreads(threads);
            // Both files have to go, or the second run would be answered by what the first one
            // wrote and would have nothing to parse. The stock cache file is kept.
            for (const std::string& file : { CONSIST_CACHE_FILE, CONSIST_MISSING_STOCK_FILE })
                DeleteFileAt(DataFolderPath(ProgramCollection()) + "\\" + file);
            env.window.informationPane.Clear();
            RecordList<ItemSet> stock, items;
            BuildAllStockItems(scope, stock, false, nullptr);
            StringList missing = Names({});
            BuildAllConsistItems(scope, items, false, &missing);
            // The thread setting is shared by the process, so it is put back before the results
            // are gathered and before another test can run with it.
            SetParseThreads(0);
            std::string text;
            for (const auto& item : items)
                text += std::to_string(item->StoreInd) + " " + item->Description + " "
                    + std::to_string(item->PType) + " " + item->Extra1 + "\n";
            for (const std::string& name : missing)
                text += "missing " + name + "\n";
            text += env.window.informationPane.Text();
            for (const std::string& file : { CONSIST_CACHE_FILE, CONSIST_MISSING_STOCK_FILE })
                text += ReadBytes(DataFolderPath(ProgramCollection()) + "\\" + file);
            return text;
        };
        const std::string alone = build(1);
        // The counter runs on from build to build, so its value is taken after the single-threaded
        // run and only the difference is checked.
        const size_t before = FilesParsedAhead();
        EXPECT_EQ(build(4), alone);
        // All consists but the first, which the builder parses before it knows that any must
        // be, and the two first engines they name.
        EXPECT_EQ(FilesParsedAhead() - before, 14u);
        EXPECT_THAT(alone, ::testing::HasSubstr("File: '" + longName + ".con'"));
        // The leading space and the final line break make the match cover the whole number and the
        // whole engine name. Rows such as C15 fit: an odd number gives the second engine, whose
        // label differs from its file, and its box car adds the freight bit.
        EXPECT_THAT(alone,
            ::testing::HasSubstr(" "
                + std::to_string(
                    PTYPE_DIESEL | PTYPE_DRIVEABLE | PTYPE_ENGINE_NAME_DIFFERS | PTYPE_FREIGHT)
                + " Other loco\n"));
        EXPECT_THAT(alone, ::testing::HasSubstr("2 Stored one "));
        EXPECT_THAT(alone, ::testing::HasSubstr("missing Cars\\Ghost9.WAG"));
    }

    // A path too long for the simulator's system to open is refused by a read; the same file
    // parsed ahead on a worker must not be taken in its place.
    TEST_F(ItemListsTest, StockAndPathsParsedAheadAreThoseOfOneThread)
    {
        Write(MSTS, "Routes\\R1\\R1.trk", ROUTE_HEADER, RouteBody("One"));
        // Wagons and paths numbered 10 to 15 alternate between the roots, the even ones in the
        // storage folder. The route's .trk above is needed as well, because paths are only listed
        // for folders that count as routes.
        for (int i = 0; i < 6; ++i) {
            const std::string n = std::to_string(10 + i);
            WriteStock(i % 2 ? MSTS : STORE, "Cars\\W" + n + ".wag", WagonBody("Wagon " + n));
            Write(i % 2 ? MSTS : STORE, "Routes\\R1\\PATHS\\P" + n + ".pat", PATH_HEADER,
                PathBody("Path " + n));
        }
        const std::string longName(240, 'L');
        WriteStock(MSTS, "Cars\\" + longName + ".wag", WagonBody("Long wagon"));
        Write(MSTS, "Routes\\R1\\PATHS\\" + longName + ".pat", PATH_HEADER, PathBody("Long path"));
        const auto build = [&](int threads) {
            SetParseThreads(threads);
            // Stock and paths are the kinds under test here, so it is their two cache files that
            // are removed before each run.
            for (const std::string& file : { STOCK_CACHE_FILE, PATH_CACHE_FILE })
                DeleteFileAt(DataFolderPath(ProgramCollection()) + "\\" + file);
            env.window.informationPane.Clear();
            RecordList<ItemSet> stock, paths;
            // One list collects the missing names of both builds, so it is compared as a whole
            // along with the items.
            StringList missing = Names({});
            BuildAllStockItems(scope, stock, false, &missing);
            BuildAllPathItems(scope, paths, false, &missing);
            SetParseThreads(0);
            std::string text;
            for (const auto* list : { &stock, &paths })
                for (const auto& item : *list)
                    text += std::to_string(item->StoreInd) + " " + item->Description + "\n";
            for (const std::string& name : missing)
                text += "missing " + name + "\n";
            text += env.window.informationPane.Text();
            for (const std::string& file : { STOCK_CACHE_FILE, PATH_CACHE_FILE })
                text += ReadBytes(DataFolderPath(ProgramCollection()) + "\\" + file);
            return text;
        };
        const std::string alone = build(1);
        // The files are called by a row of L's, so the words "Long wagon" can only come from their
        // content. Finding them would mean that a file which must be refused had been parsed after
        // all.
        EXPECT_THAT(alone, ::testing::Not(::testing::HasSubstr("Long wagon")));
        EXPECT_THAT(alone, ::testing::Not(::testing::HasSubstr("Long path")));
        EXPECT_THAT(alone, ::testing::HasSubstr("Wagon 15"));
        const size_t before = FilesParsedAhead();
        EXPECT_EQ(build(4), alone);
        // Only the fact that workers took part is checked here. Without it the comparison above
        // would also hold if both runs had used a single thread.
        EXPECT_GT(FilesParsedAhead() - before, 0u);
    }

    // --- Consists that name missing stock, from one build to the next ---------------------------

    class KnownMissingStockTest : public ItemListsTest {
    protected:
        // The date that the consist gets unless a test asks for another. Rewriting it under this
        // same date looks like an unchanged file to the builders.
        static constexpr std::time_t FIRST_TIME = 1262347200; // 2010-01-01 12:00 UTC
        static constexpr std::time_t SECOND_TIME = 1293883206; // 2011-01-01 12:00:06 UTC

        void SetUp() override
        {
            // The base class comes first, as it sets the options under which the files below are
            // read. Plain.con has all its stock and serves as the control: its item is in the
            // results beside that of Goods.con.
            ItemListsTest::SetUp();
            WriteStock(MSTS, "Loco\\Diesel.eng", EngineBody("Diesel loco"));
            WriteConsist(MSTS, "Plain.con", ConsistBody("Plain", EngineEntry("Diesel Loco")));
            WriteGoods("Goods", "Ghost");
        }

        // The diesel and a wagon of the Cars folder, which has none yet; at a fixed date, so that
        // other content under the same date shows whether the file was parsed again.
        void WriteGoods(
            const std::string& name, const std::string& wagon, std::time_t when = FIRST_TIME)
        {
            WriteConsist(MSTS, "Goods.con",
                ConsistBody(name, EngineEntry("Diesel Loco") + WagonEntry(wagon + " Cars")));
            namespace fs = std::filesystem;
            // The file clock has an epoch of its own in C++17, so a calendar time cannot be
            // assigned directly. The wanted time is taken as a distance from now on the system
            // clock, negative for these dates, and that distance is added to now on the file
            // clock.
            fs::last_write_time(env.HostPath(MSTS + "\\TRAINS\\CONSISTS\\Goods.con"),
                fs::file_time_type::clock::now()
                    + std::chrono::duration_cast<fs::file_time_type::duration>(
                        std::chrono::system_clock::from_time_t(when)
                        - std::chrono::system_clock::now()));
            // Write has already dropped the listings, but the date was changed after that, so they
            // have to be dropped once more.
            InvalidateListingCache();
        }

        // The file in which a build keeps the missing stock it found for each consist. The tests
        // compare, damage or delete it between two builds.
        static std::string KnownFile()
        {
            return DataFolderPath(ProgramCollection()) + "\\" + CONSIST_MISSING_STOCK_FILE;
        }

        // What a start shows of the consists: the stock first, then the consists' items, missing
        // list and error entries.
        std::string Build(bool stockFirst = true)
        {
            // Without this step the consists are read against whatever the stock cache file holds
            // from an earlier build. Tests use that to let stock appear that no stock list has
            // entered yet.
            if (stockFirst) {
                RecordList<ItemSet> stock;
                BuildAllStockItems(scope, stock, false, nullptr);
            }
            // Cleared after the stock has been built, so that the errors gathered below are those
            // of the consists alone.
            env.window.informationPane.Clear();
            RecordList<ItemSet> items;
            StringList missing = Names({});
            EXPECT_TRUE(BuildAllConsistItems(scope, items, false, &missing));
            std::string text;
            for (const auto& item : items)
                text += item->Description + " " + std::to_string(item->PType) + " " + item->Extra1
                    + "\n";
            for (const std::string& name : missing)
                text += "missing " + name + "\n";
            for (const std::string& error : Errors())
                text += error + "\n";
            return text;
        }
    };

    TEST_F(KnownMissingStockTest, AnUnchangedConsistIsTakenFromItsSectionAndItsStockReported)
    {
        const std::string first = Build();
        EXPECT_THAT(first, ::testing::HasSubstr("missing Cars\\Ghost.WAG\n"));
        EXPECT_THAT(first, ::testing::HasSubstr("File: 'Cars\\Ghost.WAG'"));
        const std::string known = ReadBytes(KnownFile());
        const std::string cache
            = ReadBytes(DataFolderPath(ProgramCollection()) + "\\" + CONSIST_CACHE_FILE);
        auto consists = OpenCacheFile(ProgramCollection(), CONSIST_CACHE_FILE);
        // A consist that misses stock gets 1 in place of its real date, so the date in its section
        // can never match the file. What allows the section to be used nevertheless is the
        // separate file of missing stock.
        EXPECT_EQ(consists->Ini.ReadInteger("Goods.con", "FileDate", 0), 1)
            << "as older versions keep it";
        CloseCacheFile(std::move(consists));
        const auto time = std::filesystem::last_write_time(env.HostPath(KnownFile()));

        // Only a parse would see this.
        WriteGoods("Altered", "Phantom");
        // The result has to be the same whether or not the stock list is built first, and in both
        // cases no name may stay behind for a second lookup.
        for (bool stockFirst : { true, false }) {
            EXPECT_EQ(Build(stockFirst), first);
            EXPECT_TRUE(scope.MissingStockNames.Empty());
        }
        EXPECT_EQ(ReadBytes(KnownFile()), known);
        EXPECT_EQ(
            ReadBytes(DataFolderPath(ProgramCollection()) + "\\" + CONSIST_CACHE_FILE), cache);
        // Equal bytes would also result from writing the same content again, so the modification
        // time is what shows that the file was left alone.
        EXPECT_EQ(std::filesystem::last_write_time(env.HostPath(KnownFile())), time)
            << "written again";
    }

    TEST_F(KnownMissingStockTest, ANewDateReadsTheConsistAgain)
    {
        Build();
        WriteGoods("Altered", "Phantom", SECOND_TIME);
        const std::string second = Build();
        EXPECT_THAT(second, ::testing::HasSubstr("Altered "));
        EXPECT_THAT(second, ::testing::HasSubstr("missing Cars\\Phantom.WAG\n"));
        EXPECT_THAT(second, ::testing::Not(::testing::HasSubstr("Ghost")));
        // And what that read found is known from then on.
        WriteGoods("Third", "Spectre", SECOND_TIME);
        // "Third" carries the date that the previous build has already seen, so it must stay
        // unnoticed. The consist's new missing wagon was therefore recorded together with the new
        // date.
        EXPECT_EQ(Build(), second);
    }

    struct AppearingStockCase {
        const char* name;
        std::string root;
        bool stockFirst; // the stock cache holds it before the consists are read
    };
    void PrintTo(const AppearingStockCase& c, std::ostream* out) { *out << c.name; }

    class AppearingStock : public KnownMissingStockTest,
                           public ::testing::WithParamInterface<AppearingStockCase> { };

    TEST_P(AppearingStock, StockThatAppearsInEitherRootReadsTheConsistAgain)
    {
        const AppearingStockCase& c = GetParam();
        // This build records the ghost wagon as missing. Only then is its file written, so the
        // next build has to notice that a recorded name can now be found, although the consist
        // itself has not changed.
        const std::string before = Build();
        WriteStock(c.root, "Cars\\Ghost.wag", WagonBody("Ghost car"));
        const std::string after = Build(c.stockFirst);

        const std::string diesel = std::to_string(PTYPE_DIESEL | PTYPE_DRIVEABLE);
        EXPECT_THAT(before, ::testing::HasSubstr("Goods " + diesel + " Diesel loco\n"));
        // The whole text is compared, so the lines for the missing wagon and its error must be
        // gone as well. Goods gains the freight bit from the wagon that was found. Plain consists
        // of an engine alone and has the light engine bit.
        EXPECT_EQ(after,
            "Goods " + std::to_string(PTYPE_DIESEL | PTYPE_DRIVEABLE | PTYPE_FREIGHT)
                + " Diesel loco\nPlain "
                + std::to_string(PTYPE_DIESEL | PTYPE_DRIVEABLE | PTYPE_LIGHT_ENGINE)
                + " Diesel loco\n");
        auto consists = OpenCacheFile(ProgramCollection(), CONSIST_CACHE_FILE);
        // With all its stock found, the section now holds the file's real date instead of 1 and
        // can be checked by date like that of any other consist.
        EXPECT_EQ(consists->Ini.ReadInteger("Goods.con", "FileDate", 0),
            FileDosDateTime(MSTS + "\\TRAINS\\CONSISTS\\Goods.con"));
        CloseCacheFile(std::move(consists));
        EXPECT_EQ(Build(), after);
    }

    // The first two cases leave it to the consist build to find the wagon on disk. In the third
    // the stock list has already put it into the cache, so the recorded name has to be checked
    // against the cache as well.
    INSTANTIATE_TEST_SUITE_P(Cases, AppearingStock,
        ::testing::Values(AppearingStockCase { "InTheStorageFolder", STORE, false },
            AppearingStockCase { "InTheMstsFolder", MSTS, false },
            AppearingStockCase { "EnteredByTheStockList", STORE, true }),
        [](const ::testing::TestParamInfo<AppearingStockCase>& info) { return info.param.name; });

    struct UnknownMissingCase {
        const char* name;
        // Receives the path of the file of missing stock after a first build has written it, and
        // changes something that the second build relies on.
        std::function<void(const std::string& file)> spoil;
    };
    void PrintTo(const UnknownMissingCase& c, std::ostream* out) { *out << c.name; }

    class UnknownMissing : public KnownMissingStockTest,
                           public ::testing::WithParamInterface<UnknownMissingCase> { };

    // Whatever the file cannot vouch for is parsed, as without the file.
    TEST_P(UnknownMissing, AFileThatCannotAnswerLeavesTheConsistToBeParsed)
    {
        Build();
        // Since the date stays the same, "Altered" can only show up if the spoilt file led to a
        // parse. That is the opposite of what happens when the file is intact.
        WriteGoods("Altered", "Phantom");
        GetParam().spoil(KnownFile());
        const std::string second = Build();
        EXPECT_THAT(second, ::testing::HasSubstr("Altered "));
        EXPECT_THAT(second, ::testing::HasSubstr("missing Cars\\Phantom.WAG\n"));
        EXPECT_THAT(second, ::testing::Not(::testing::HasSubstr("Ghost")));
        // A whole file again.
        WriteGoods("Third", "Spectre");
        // The build after the damage must have written a usable file again, so this third content
        // under the same date goes unseen.
        EXPECT_EQ(Build(), second);
    }

    INSTANTIATE_TEST_SUITE_P(Cases, UnknownMissing,
        ::testing::Values(UnknownMissingCase { "Absent",
                              [](const std::string& file) { ASSERT_TRUE(DeleteFileAt(file)); } },
            UnknownMissingCase { "CutShort",
                [](const std::string& file) {
                    const std::string bytes = ReadBytes(file);
                    // Only the last two bytes are cut off, so the part about the consist may still
                    // look complete. The file must be rejected as a whole.
                    WriteBytes(file, bytes.substr(0, bytes.size() - 2));
                } },
            UnknownMissingCase { "Damaged",
                [](const std::string& file) {
                    std::string bytes = ReadBytes(file);
                    // Overwrites the first letter, so that "Ghost" becomes "hhost". The length
                    // stays the same, which means that checking the size alone would not reveal
                    // the damage. The first build has put the name there, so the search finds it.
                    bytes[bytes.find("Ghost")] = 'h'; // a missing id no consist names
                    WriteBytes(file, bytes);
                } },
            UnknownMissingCase { "NotOurs",
                [](const std::string& file) {
                    // Readable text with a section for the right consist, but not in the layout of
                    // this file. It must not be accepted because the names look familiar.
                    WriteBytes(file, "[Goods.con]\r\nFileDate=1\r\n");
                } },
            // As an older version could leave it: the same date, other values.
            UnknownMissingCase { "SectionWrittenElsewhere",
                [](const std::string&) {
                    // Here the file of missing stock stays intact and the consist's section is
                    // changed instead. The two no longer belong together, as the record is tied to
                    // the section's values and not only to its date.
                    auto consists = OpenCacheFile(ProgramCollection(), CONSIST_CACHE_FILE);
                    consists->Ini.WriteString("Goods.con", "Description", "Elsewhere");
                    consists->Modified = true;
                    ASSERT_TRUE(CloseCacheFile(std::move(consists)));
                } }),
        [](const ::testing::TestParamInfo<UnknownMissingCase>& info) { return info.param.name; });

    TEST_F(KnownMissingStockTest, AFileThatCannotBeReadAnswersNothing)
    {
        Build();
        auto consists = OpenCacheFile(ProgramCollection(), CONSIST_CACHE_FILE);
        // A reference into the open cache, so the values have to be worked out before the cache is
        // moved away and closed below.
        const IniFile& ini = consists->Ini;
        // Computed from the same three entries of the section that the record was made with. Find
        // needs these values as well as the name and the date, or it returns nothing.
        const uint64_t values
            = ConsistMissingStock::Values(ini.ReadInteger("Goods.con", "PType", -1),
                ini.ReadString("Goods.con", "Description", ""),
                ini.ReadString("Goods.con", "EngineName", ""));
        CloseCacheFile(std::move(consists));
        const int32_t age = FileDosDateTime(MSTS + "\\TRAINS\\CONSISTS\\Goods.con");
        // Loads the file from disk on every call, so that each armed fault meets a complete read.
        const auto answers = [&] {
            return ConsistMissingStock::Load(ProgramCollection())->Find("Goods.con", age, values)
                != nullptr;
        };
        ASSERT_TRUE(answers());

        FaultSwitch& faults = ProgramFileSystem().Faults();
        for (const FsOp kind : { FsOp::Open, FsOp::Read }) {
            // A run in which no operation is made to fail. It only counts how many operations of
            // this kind a load performs.
            faults.Arm(kind, 0, 0);
            answers();
            const uint64_t count = faults.Seen(kind);
            faults.Disarm();
            // With a count of zero the loop below would check nothing and the test would pass
            // without having tried a single fault.
            ASSERT_GT(count, 0u);
            for (uint64_t nth = 1; nth <= count; ++nth) {
                // Fails each operation in turn, from the first to the last one counted. Whichever
                // it is, no answer may be given from a partial read, and Fired confirms that the
                // fault was really reached.
                faults.Arm(kind, nth, EIO);
                EXPECT_FALSE(answers()) << static_cast<int>(kind) << " " << nth;
                EXPECT_TRUE(faults.Fired());
                faults.Disarm();
            }
        }
        // With the faults removed the same file answers again, so a failed read neither changes
        // nor deletes it.
        EXPECT_TRUE(answers());
    }

    TEST_F(ItemListsTest, AllPathsComeFromTheRoutesOfBothRootsAtLevelTwo)
    {
        Write(MSTS, "Routes\\R1\\R1.trk", ROUTE_HEADER, RouteBody("One"));
        Write(MSTS, "Routes\\R1\\PATHS\\a.pat", PATH_HEADER, PathBody("A"));
        Write(MSTS, "Routes\\R1\\PATHS\\b.pat", PATH_HEADER, PathBody("B in use"));
        // Names the same path as b.pat in the MSTS folder. The item takes its content from the
        // storage folder but keeps the MSTS spelling of the file name, hence "2 B stored [b.pat]".
        Write(STORE, "Routes\\R1\\PATHS\\B.PAT", PATH_HEADER, PathBody("B stored"));
        Write(STORE, "Routes\\R2\\R2.trk", ROUTE_HEADER, RouteBody("Two"));
        Write(STORE, "Routes\\R2\\PATHS\\c.pat", PATH_HEADER, PathBody("C"));
        // No .trk in either root: no route, so its paths are nobody's.
        Write(MSTS, "Routes\\NoRoute\\PATHS\\x.pat", PATH_HEADER, PathBody("X"));
        WriteCacheSections(PATH_CACHE_FILE, { "Routes\\Gone\\PATHS\\old.pat" });

        RecordList<ItemSet> all;
        EXPECT_TRUE(BuildAllPathItems(scope, all, false, nullptr));
        EXPECT_THAT(Rows(all), ElementsAre("1 A [a.pat]", "2 B stored [b.pat]", "2 C [c.pat]"));
        for (const auto& item : all)
            EXPECT_EQ(item->PLevel, 2);
        // The path of the folder without a .trk gets no section, and the section for the route
        // that no longer exists has been removed.
        EXPECT_THAT(CacheSections(PATH_CACHE_FILE),
            ::testing::UnorderedElementsAre("Routes\\R1\\PATHS\\a.pat", "Routes\\R1\\PATHS\\b.pat",
                "Routes\\R2\\PATHS\\c.pat"));

        RecordList<ItemSet> one;
        // The build for one route gives the same items as the full one, limited to that route's
        // folder.
        EXPECT_TRUE(BuildRoutePathItems(scope, one, "Routes\\R1", false, nullptr));
        EXPECT_THAT(Rows(one), ElementsAre("1 A [a.pat]", "2 B stored [b.pat]"));
        EXPECT_EQ(one[0]->Folder, "Routes\\R1\\PATHS");
        EXPECT_THAT(Errors(), IsEmpty());
        EXPECT_TRUE(Program().StatusStack.Empty());
    }

    // --- Routes ---------------------------------------------------------------------------------

    TEST_F(ItemListsTest, RoutesAskTheMstsFolderFirstAndNeedATrkInOneRoot)
    {
        Write(MSTS, "Routes\\Both\\both.trk", ROUTE_HEADER, RouteBody("Both in use", true));
        Write(STORE, "Routes\\Both\\both.trk", ROUTE_HEADER, RouteBody("Both stored"));
        Write(STORE, "Routes\\Stored\\stored.trk", ROUTE_HEADER, RouteBody("Stored only"));
        // Its MSTS folder holds paths only; the storage folder has the .trk.
        Write(MSTS, "Routes\\Split\\PATHS\\a.pat", PATH_HEADER, PathBody("A"));
        Write(STORE, "Routes\\Split\\split.trk", ROUTE_HEADER, RouteBody("Split"));
        // No .trk in either root.
        Write(STORE, "Routes\\Empty\\PATHS\\a.pat", PATH_HEADER, PathBody("A"));
        // A .trk in the MSTS folder that cannot be opened: the storage copy is not tried.
        Write(STORE, "Routes\\Broken\\broken.trk", ROUTE_HEADER, RouteBody("Broken stored"));
        ASSERT_TRUE(CreateFolders(MSTS + "\\Routes\\Broken"));
        // The link points to a file that does not exist. A listing shows the .trk, so the folder
        // counts as a route, but opening it fails.
        std::filesystem::create_symlink(
            "nowhere.trk", env.HostPath(MSTS + "\\Routes\\Broken") + "/broken.trk");
        InvalidateListingCache();

        StringList folders = Names({});
        // With "0" as the last argument the folder names come back bare, and with "Routes" they
        // are prefixed by it, as in the second list. Split is listed for the MSTS folder although
        // its .trk is only in the storage folder: the folder and the .trk may come from different
        // roots.
        EXPECT_TRUE(ListRouteFolders(ProgramCollection(), folders, MSTS, "0"));
        EXPECT_THAT(folders.Items(), ElementsAre("Both", "Broken", "Split"));
        StringList prefixed;
        EXPECT_TRUE(ListRouteFolders(ProgramCollection(), prefixed, STORE, "Routes"));
        EXPECT_THAT(prefixed.Items(),
            ElementsAre("Routes\\Both", "Routes\\Broken", "Routes\\Split", "Routes\\Stored"));

        RecordList<ItemSet> routes;
        BuildRouteItems(ProgramCollection(), routes);
        // For routes the MSTS copy wins, the reverse of stock, consists and paths. Split has no
        // .trk there, so the stored one is used and the item counts as stored.
        EXPECT_THAT(Rows(routes),
            ElementsAre(
                "1 Both in use [both.trk]", "2 Split [split.trk]", "2 Stored only [stored.trk]"));
        EXPECT_EQ(routes[0]->Folder, "Routes\\Both");
        EXPECT_EQ(routes[0]->PType, PTYPE_ROUTE | PTYPE_ELECTRIFIED);
        EXPECT_EQ(routes[1]->PType, PTYPE_ROUTE);
        // The failed route produces no item. Its entry has neither folder nor file, and the
        // folder's name stands in the description.
        EXPECT_THAT(Errors(),
            ElementsAre("Route information in the following file was not found\n"
                        "or the file itself was not found\nFolder: ''\nFile: ''\nDesc: 'Broken'"));
    }

    TEST_F(ItemListsTest, RouteFoldersAreOneFolderWhateverTheirCaseInEitherRoot)
    {
        ASSERT_TRUE(CreateFolders(MSTS + "\\Routes"));
        ASSERT_TRUE(CreateFolders(STORE + "\\Routes"));
        const std::string msts = env.HostPath(MSTS + "\\Routes");
        const std::string store = env.HostPath(STORE + "\\Routes");
        // Writes through the host's file system and not through Write, so that the spelling of
        // each folder is exactly the one given. Two spellings of one folder can only exist side by
        // side on a host that distinguishes case.
        const auto host = [](const std::string& path, const std::string& name) {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            std::ofstream(path, std::ios::binary) << MstsFileBytes(ROUTE_HEADER, RouteBody(name));
        };
        // Two spellings of one folder, the .trk in the second only.
        std::filesystem::create_directories(msts + "/case/PATHS");
        host(msts + "/CASE/case.trk", "Case");
        // The first .trk by the fold, not by the bytes.
        host(msts + "/Fold/B.trk", "Bee");
        // Compared by bytes, "B.trk" would come first, since B is 66 and a is 97. With case folded
        // a.trk leads, so the route is called "Ay".
        host(msts + "/Fold/a.trk", "Ay");
        // The MSTS folder of another spelling holds no .trk: the storage folder's decides.
        std::filesystem::create_directories(msts + "/ONLY/PATHS");
        host(store + "/only/only.trk", "Only stored");
        // A storage spelling of an MSTS route does not make it stored.
        host(msts + "/Twice/twice.trk", "Twice in use");
        host(store + "/TWICE/twice.trk", "Twice stored");
        // The files were written behind the listing cache's back, so it is dropped once here,
        // after the last of them.
        InvalidateListingCache();

        StringList folders = Names({});
        EXPECT_TRUE(ListRouteFolders(ProgramCollection(), folders, MSTS, "0"));
        EXPECT_THAT(folders.Items(), ElementsAre("CASE", "Fold", "ONLY", "Twice"));
        StringList stored = Names({});
        EXPECT_TRUE(ListRouteFolders(ProgramCollection(), stored, STORE, "0"));
        // Asked for the storage folder, the list uses that folder's own spelling, while the same
        // routes appear as "ONLY" and "Twice" for the MSTS folder.
        EXPECT_THAT(stored.Items(), ElementsAre("only", "TWICE"));

        RecordList<ItemSet> routes;
        BuildRouteItems(ProgramCollection(), routes);
        // The rows follow the folder names CASE, Fold, ONLY and Twice. By description "Ay" would
        // have come first.
        EXPECT_THAT(Rows(routes),
            ElementsAre("1 Case [case.trk]", "1 Ay [a.trk]", "2 Only stored [only.trk]",
                "1 Twice in use [twice.trk]"));
        EXPECT_EQ(routes[0]->Folder, "Routes\\CASE");
        // The .trk comes from the storage folder, but the item's folder is spelt as in the MSTS
        // folder.
        EXPECT_EQ(routes[2]->Folder, "Routes\\ONLY");
        EXPECT_THAT(Errors(), IsEmpty());

        StringList paths;
        ListRouteFilesByType(ProgramCollection(), PTYPE_ROUTE, paths, STORE);
        EXPECT_THAT(
            paths.Items(), ElementsAre("Routes\\only\\only.trk", "Routes\\TWICE\\twice.trk"));
    }

    TEST_F(ItemListsTest, RouteFilesOfOneKindAreListedBelowEachRoute)
    {
        Write(MSTS, "Routes\\R1\\R1.trk", ROUTE_HEADER, RouteBody("One"));
        Write(MSTS, "Routes\\R1\\ACTIVITIES\\a.act", ACTIVITY_HEADER, ActivityBody("Box Cars"));
        Write(MSTS, "Routes\\R1\\SERVICES\\s.srv", SERVICE_HEADER, ServiceBody("Goods"));
        Write(MSTS, "Routes\\R1\\PATHS\\p.pat", PATH_HEADER, PathBody("P"));
        Write(MSTS, "Routes\\R1\\TRAFFIC\\t.trf", SERVICE_HEADER, "Traffic_Definition ( T\n)\n");
        Write(MSTS, "Routes\\R2\\PATHS\\q.pat", PATH_HEADER, PathBody("Q"));
        // The .trk of R2 is only in the storage folder while its path is in the MSTS folder.
        // Listing the MSTS folder therefore gives the path of R2 but no .trk for it.
        Write(STORE, "Routes\\R2\\R2.trk", ROUTE_HEADER, RouteBody("Two"));

        struct Case {
            uint32_t kind;
            std::vector<std::string> files;
        };
        const Case cases[] = {
            { PTYPE_ROUTE, { "Routes\\R1\\R1.trk" } },
            { PTYPE_ACTIVITY, { "Routes\\R1\\ACTIVITIES\\a.act" } },
            { PTYPE_SERVICE, { "Routes\\R1\\SERVICES\\s.srv" } },
            { PTYPE_PATH, { "Routes\\R1\\PATHS\\p.pat", "Routes\\R2\\PATHS\\q.pat" } },
            { PTYPE_TRAFFIC, { "Routes\\R1\\TRAFFIC\\t.trf" } },
            { PTYPE_EXPLORE_MODE_CONSIST, {} },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.kind);
            StringList files;
            ListRouteFilesByType(ProgramCollection(), c.kind, files, MSTS);
            EXPECT_EQ(files.Items(), c.files);
        }
        // The last kind in the table is not one that can be listed. It leaves the list empty and
        // shows one message, and since there is only one in all, the other kinds were listed
        // without any.
        ASSERT_EQ(env.messages.shown.size(), 1u);
        EXPECT_EQ(env.messages.shown[0].text,
            "Error: Unexpected result at Module: 'ListProcess'  Line No.: 3735\n - 8");
        EXPECT_EQ(env.messages.shown[0].icon, MessageIcon::Error);
    }

    // --- What routes need -----------------------------------------------------------------------

    class RouteNeedsTest : public ItemListsTest {
    protected:
        // The first route is sound and spread over both roots: a stored service names a stored
        // consist, whose engine is stored and whose coach is in the MSTS folder. Its activity adds
        // the box car, which no consist of this route contains.
        void SetUp() override
        {
            ItemListsTest::SetUp();
            WriteStock(STORE, "Loco\\Diesel.eng", EngineBody("Diesel loco"));
            WriteStock(MSTS, "Cars\\Coach.wag", WagonBody("Coach", "Carriage"));
            WriteStock(MSTS, "Cars\\Box.wag", WagonBody("Box car"));
            WriteConsist(STORE, "Express.con",
                ConsistBody("Express", EngineEntry("Diesel Loco") + WagonEntry("Coach Cars")));

            Write(MSTS, "Routes\\R1\\R1.trk", ROUTE_HEADER, RouteBody("One"));
            Write(
                MSTS, "Routes\\R1\\ACTIVITIES\\run.act", ACTIVITY_HEADER, ActivityBody("Box Cars"));
            Write(
                STORE, "Routes\\R1\\SERVICES\\express.srv", SERVICE_HEADER, ServiceBody("Express"));

            // The faults of the second route.
            Write(MSTS, "Routes\\R2\\R2.trk", ROUTE_HEADER, RouteBody("Two"));
            // The service itself can be read. The fault lies one step further on, as there is no
            // Nowhere.con in either root.
            Write(MSTS, "Routes\\R2\\SERVICES\\lost.srv", SERVICE_HEADER, ServiceBody("Nowhere"));
            // Two steps up from TRAINS\CONSISTS is the root, so this name leads to the R2.con
            // written below. It exists, so only a check of the path can keep it out.
            Write(MSTS, "Routes\\R2\\SERVICES\\climbing.srv", SERVICE_HEADER,
                ServiceBody("..\\..\\Routes\\R2\\R2"));
            // The PathID is left out, and the service is reported as not found because of it. The
            // consist it names is the good one, so this error is not followed by others.
            Write(MSTS, "Routes\\R2\\SERVICES\\nopath.srv", SERVICE_HEADER,
                "Service_Definition (\n\tName ( S )\n\tTrain_Config ( Express )\n)\n");
            // It would be a readable consist if it were ever opened.
            Write(MSTS, "Routes\\R2\\R2.con", STOCK_HEADER,
                ConsistBody("Climbed", WagonEntry("Box Cars")));

            RouteTree("Routes\\R1", { "run.act" });
            // No such activity file is written. The cases below expect no error entry for it.
            RouteTree("Routes\\R2", { "missing.act" });
        }

        // Builds one route as the object tree holds it, with a heading below the route and the
        // activities below that heading. The activities to read come from these nodes, while
        // services are found in the route's folder. The .trk name is a filler that no check looks
        // at.
        void RouteTree(const std::string& folder, std::vector<std::string> activities)
        {
            auto route = Item(1, folder, folder, "x.trk", PTYPE_ROUTE);
            route->PLevel = 1;
            ItemTree::Node* node = tree.AddTopLevel(std::move(route));
            auto heading = Item(
                -1, "Activities", folder + "\\ACTIVITIES", "", PTYPE_ACTIVITY | PTYPE_HEADING);
            ItemTree::Node* activityHeading = node->AddChild(std::move(heading));
            for (const std::string& file : activities)
                activityHeading->AddChild(
                    Item(1, file, folder + "\\ACTIVITIES", file, PTYPE_ACTIVITY));
            // A list heading beside it is not read for activities.
            node->AddChild(Item(-1, "Lists", folder, "", PTYPE_MAINTENANCE_STOCK | PTYPE_HEADING));
        }
        // Gives pointers to the first routes of the tree, which keeps owning them. With a count of
        // 1 only the sound route is included, with 2 the faulty one as well.
        std::vector<ObjectTreeNode*> Routes(int count) const
        {
            std::vector<ObjectTreeNode*> nodes;
            for (int i = 0; i < count; ++i)
                nodes.push_back(tree.TopLevel(i));
            return nodes;
        }

        ItemTree tree;
    };

    TEST_F(RouteNeedsTest, ConsistsOfTheServicesAndStockOfConsistsAndActivities)
    {
        struct Case {
            const char* name;
            int routes;
            bool consists;
            bool stock;
            // False as soon as anything was reported, even when both lists are complete as far as
            // the files allow.
            bool result;
            std::vector<std::string> consistRows;
            std::vector<std::string> stockRows;
            std::vector<std::string> errorStarts;
        };
        const std::string noService = "Service information in the following file was not found\n"
                                      "or the file itself was not found\n"
                                      "File: 'Routes\\R2\\SERVICES\\nopath.srv'";
        const std::string lostConsist
            = CONSIST_NOT_FOUND + "Folder: 'TRAINS\\CONSISTS'\nFile: 'Nowhere.con'\nDesc: ''";
        const std::string climbingConsist = CONSIST_NOT_FOUND
            + "Folder: 'TRAINS\\CONSISTS'\nFile: '..\\..\\Routes\\R2\\R2.con'\nDesc: ''";
        // The same lost consist is reported a second time when the stock is wanted, because its
        // contents could not be read. This form names the file alone, without folder or
        // description.
        const std::string lostContents = STOCK_NOT_FOUND + "File: 'Nowhere.con'";
        const std::string climbingContents = STOCK_NOT_FOUND + "File: '..\\..\\Routes\\R2\\R2.con'";
        // Spelt as the consist and activity files name them.
        const std::vector<std::string> allStock = { "1 Box car [Cars\\Box.WAG]",
            "1 Coach [Cars\\Coach.WAG]", "2 Diesel loco [Loco\\Diesel.ENG]" };
        // An error appears only where the list concerned is asked for: the consist errors with the
        // consist list, the contents errors with the stock list. The services are read in every
        // case, so the broken one is reported even when neither list is wanted.
        const Case cases[] = {
            { "sound route, both lists", 1, true, true, true, { "2 Express [Express.con]" },
                allStock, {} },
            { "both routes, both lists", 2, true, true, false, { "2 Express [Express.con]" },
                allStock,
                { noService, climbingConsist, lostConsist, climbingContents, lostContents } },
            { "stock only", 2, false, true, false, {}, allStock,
                { noService, climbingContents, lostContents } },
            { "consists only", 2, true, false, false, { "2 Express [Express.con]" }, {},
                { noService, climbingConsist, lostConsist } },
            { "neither list", 2, false, false, false, {}, {}, { noService } },
        };
        // A caller's hourglass is given back as it was found.
        env.window.hourglass = true;
        CollectRouteNeeds(scope, Routes(cases[0].routes), nullptr, nullptr);
        EXPECT_TRUE(env.window.hourglass);
        env.window.hourglass = false;

        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            env.window.informationPane.Clear();
            Program().ReportEntryCount = 0;
            // New lists for each case, as the function adds to the lists it is given. A list that
            // is not wanted is passed as null and has to stay empty here.
            RecordList<ItemSet> consists;
            RecordList<ItemSet> stock;
            EXPECT_EQ(CollectRouteNeeds(scope, Routes(c.routes), c.consists ? &consists : nullptr,
                          c.stock ? &stock : nullptr),
                c.result);
            EXPECT_FALSE(env.window.hourglass);

            EXPECT_EQ(Rows(consists), c.consistRows);
            for (const auto& item : consists) {
                // The items are prepared for the maintenance lists: each has the bit of its list,
                // and consists are at level 3 while stock is at level 2.
                EXPECT_EQ(item->PLevel, 3);
                EXPECT_TRUE(item->PType & PTYPE_MAINTENANCE_CONSIST);
            }
            EXPECT_EQ(Rows(stock), c.stockRows);
            for (const auto& item : stock) {
                EXPECT_EQ(item->PLevel, 2);
                EXPECT_TRUE(item->PType & PTYPE_MAINTENANCE_STOCK);
            }
            EXPECT_EQ(Errors(), c.errorStarts);
        }
    }

    // --- Walks over sorted lists ----------------------------------------------------------------

    TEST(MarkItemsInList, MarksTargetItemsTheReferenceHoldsOneToOneAndClearsTheRest)
    {
        struct Case {
            const char* name;
            // Selects the key of the walk: the file name if true, the description if false. Both
            // lists are given in ascending order of that key, which the walk relies on.
            bool byFileName;
            std::vector<std::string> reference;
            std::vector<std::string> target;
            std::vector<bool> marked;
        };
        // The "one to one" case shows how the pairs are used up. The reference a marks the first a
        // of the target and is then spent, so the second a is cleared, and b goes the same way. In
        // "reference only ahead" x and y sort after a and b, so the target ends before anything
        // matches.
        const Case cases[] = {
            { "empty reference clears every mark", false, {}, { "a", "b" }, { false, false } },
            { "empty target", false, { "a" }, {}, {} },
            { "ignoring case", false, { "APPLE", "cherry" },
                { "apple", "banana", "Cherry", "date" }, { true, false, true, false } },
            { "one to one", false, { "a", "b" }, { "a", "a", "b", "b" },
                { true, false, true, false } },
            { "reference runs out", false, { "a" }, { "a", "b", "c" }, { true, false, false } },
            { "reference only ahead", false, { "x", "y" }, { "a", "b" }, { false, false } },
            { "by file name", true, { "a", "c" }, { "a", "b", "c" }, { true, false, true } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Program().ViewByFileName = c.byFileName;
            // The key not in use is one text throughout, which would pair everything.
            const auto build = [&](const std::vector<std::string>& keys, bool preMarked) {
                RecordList<ItemSet> items;
                for (const std::string& key : keys) {
                    auto item = c.byFileName ? Item(1, "same", "", key) : Item(1, key, "", "same");
                    // The target starts with every mark set, so a missing mark in the result
                    // proves that it was cleared. The diesel bit stands for all other properties,
                    // which must not be touched.
                    item->PType = PTYPE_DIESEL | (preMarked ? PTYPE_USED_IN_ROUTE : 0);
                    items.push_back(std::move(item));
                }
                return items;
            };
            const RecordList<ItemSet> reference = build(c.reference, false);
            RecordList<ItemSet> target = build(c.target, true);
            EXPECT_TRUE(MarkItemsInList(reference, target));
            std::vector<bool> marked;
            for (const auto& item : target) {
                marked.push_back(item->PType & PTYPE_USED_IN_ROUTE);
                EXPECT_TRUE(item->PType & PTYPE_DIESEL);
            }
            EXPECT_EQ(marked, c.marked);
        }
        // This test has no fixture to restore the option, so it is reset here for the tests that
        // follow.
        Program().ViewByFileName = false;
    }

    TEST(MergeScenarioItems, TheSavedListEndsWithTheCurrentItemsAndKeepsTheSavedWantedState)
    {
        const std::string acts = "Routes\\R1\\ACTIVITIES";
        struct Entry {
            std::string file;
            int storeInd;
            // If left empty, the file name is used as the description, so that only cases about
            // names need to give one.
            std::string description = "";
            uint32_t type = PTYPE_ACTIVITY;
        };
        struct Case {
            const char* name;
            std::vector<Entry> saved;
            std::vector<Entry> current;
            // Whether the saved list differs from the current one in anything but order, stored
            // state or the spelling of file names.
            bool changed;
            std::vector<std::string> rows;
        };
        // The saved StoreInd is the user's wanted state and is kept, while description and type
        // come from the current item. In "gone and new", a.act stays at 2 although it is now found
        // with 1, b.act goes, and c.act comes in with its own 1. Descriptions are compared with
        // case, file names without.
        const Case cases[] = {
            { "gone and new", { { "a.act", 2 }, { "b.act", 1 } },
                { { "c.act", 1 }, { "a.act", 1 } }, true,
                { "2 a.act [a.act]", "1 c.act [c.act]" } },
            { "equal", { { "b.act", 2 }, { "a.act", 1 } }, { { "a.act", 2 }, { "b.act", 1 } },
                false, { "1 a.act [a.act]", "2 b.act [b.act]" } },
            { "file name in other letters", { { "A.ACT", 2, "Run" } }, { { "a.act", 1, "Run" } },
                false, { "2 Run [A.ACT]" } },
            { "new name", { { "a.act", 2, "Old" } }, { { "a.act", 1, "New" } }, true,
                { "2 New [a.act]" } },
            { "name differs in case only", { { "a.act", 2, "run" } }, { { "a.act", 1, "Run" } },
                true, { "2 Run [a.act]" } },
            { "new type", { { "a.act", 2, "", PTYPE_ACTIVITY } },
                { { "a.act", 1, "", PTYPE_ACTIVITY | PTYPE_NAME_DIFFERS } }, true,
                { "2 a.act [a.act]" } },
            { "new before, between and after", { { "b.act", 2 }, { "d.act", 2 } },
                { { "a.act", 1 }, { "b.act", 1 }, { "c.act", 1 }, { "d.act", 1 }, { "e.act", 1 } },
                true,
                { "1 a.act [a.act]", "2 b.act [b.act]", "1 c.act [c.act]", "2 d.act [d.act]",
                    "1 e.act [e.act]" } },
            { "all gone", { { "a.act", 2 }, { "b.act", 2 } }, {}, true, {} },
            { "nothing saved", {}, { { "a.act", 1 } }, true, { "1 a.act [a.act]" } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const auto build
                = [&](const std::vector<Entry>& entries, int level, const char* extra) {
                      RecordList<ItemSet> items;
                      for (const Entry& e : entries) {
                          auto item = Item(e.storeInd,
                              e.description.empty() ? e.file : e.description, acts, e.file, e.type);
                          item->PLevel = level;
                          item->Extra1 = extra;
                          items.push_back(std::move(item));
                      }
                      return items;
                  };
            // Saved and current items get different levels and extras, so each item of the result
            // shows which list it came from.
            RecordList<ItemSet> saved = build(c.saved, 3, "saved");
            RecordList<ItemSet> current = build(c.current, 4, "current");
            EXPECT_EQ(MergeScenarioItems(saved, current), c.changed);
            EXPECT_EQ(Rows(saved), c.rows);
            for (const auto& item : saved) {
                // A saved item keeps its own level and extras; a new one comes whole.
                const bool wasSaved = std::any_of(c.saved.begin(), c.saved.end(),
                    [&](const Entry& e) { return SameText(e.file, item->FileName); });
                EXPECT_EQ(item->PLevel, wasSaved ? 3 : 4) << item->FileName;
                EXPECT_EQ(item->Extra1, wasSaved ? "saved" : "current") << item->FileName;
                const auto now = std::find_if(c.current.begin(), c.current.end(),
                    [&](const Entry& e) { return SameText(e.file, item->FileName); });
                // Checked before the iterator is used. It also fails the test if an item stays in
                // the saved list that the current one no longer has.
                ASSERT_NE(now, c.current.end());
                EXPECT_EQ(item->PType, now->type);
            }
        }
    }

    TEST(MergeScenarioItems, RoutesMatchByFolderAndTrkFile)
    {
        RecordList<ItemSet> saved;
        saved.push_back(Item(2, "Marias Pass", "Routes\\USA1", "usa1.trk", PTYPE_ROUTE));
        // The folder matches but the .trk file does not, so this counts as one route gone and
        // another one come. The new item brings its own StoreInd of 1, where a match would have
        // kept the 2.
        saved.push_back(Item(2, "Settle", "Routes\\EUROPE1", "old.trk", PTYPE_ROUTE));
        RecordList<ItemSet> current;
        current.push_back(Item(1, "Marias Pass", "ROUTES\\usa1", "USA1.TRK", PTYPE_ROUTE));
        current.push_back(Item(1, "Settle", "Routes\\EUROPE1", "europe1.trk", PTYPE_ROUTE));
        EXPECT_TRUE(MergeScenarioItems(saved, current));
        // Marias Pass matches despite the other letters and keeps its saved state and spelling.
        // The order is that of the folders, EUROPE1 before USA1, as the descriptions would put
        // Marias Pass first.
        EXPECT_THAT(Rows(saved), ElementsAre("1 Settle [europe1.trk]", "2 Marias Pass [usa1.trk]"));
    }

    // --- A generated installation ---------------------------------------------------------------

    TEST_F(ItemListsTest, AGeneratedInstallationBuildsWholeAndASecondBuildLeavesTheCachesAlone)
    {
        const std::string tool = ToolsFolder() + "/make-msts-tree";
        if (!std::filesystem::exists(tool))
            GTEST_SKIP() << "no generator at " << tool;
        const std::string host = env.HostPath(MSTS);
        ASSERT_EQ(std::system(
                      ("python3 '" + tool + "' --preset tiny '" + host + "' > /dev/null").c_str()),
            0);
        InvalidateListingCache();
        std::map<std::string, int> counts;
        std::ifstream manifest(host + "/MANIFEST.txt");
        // Lines that start with a word and a number are kept and all others are passed over. A key
        // that is not in the manifest reads as 0 later on, so an absent manifest makes the
        // comparison of the sizes fail.
        for (std::string line; std::getline(manifest, line);) {
            std::istringstream words(line);
            std::string key;
            int count = 0;
            if (words >> key >> count)
                counts[key] = count;
        }
        // The generator spells one stock folder in several cases, which the simulator's system sees
        // as one folder. The start-up order: stock first, so that the consists are classed by it.
        const auto build = [&] {
            RecordList<ItemSet> stock, consists, paths, routes;
            BuildAllStockItems(scope, stock, false, nullptr);
            BuildAllConsistItems(scope, consists, false, nullptr);
            BuildAllPathItems(scope, paths, false, nullptr);
            BuildRouteItems(ProgramCollection(), routes);
            return std::vector<size_t> { stock.size(), consists.size(), paths.size(),
                routes.size() };
        };
        const std::vector<size_t> expected = { size_t(counts["engines"] + counts["wagons"] + 1),
            size_t(counts["consists"]), size_t(counts["paths"]), size_t(counts["routes"]) };
        EXPECT_EQ(build(), expected);
        EXPECT_THAT(Errors(), IsEmpty());
        EXPECT_TRUE(scope.MissingStockNames.Empty());

        // The cache files as the first build wrote them. The second build over an unchanged
        // installation must arrive at the same sizes and leave each of these files the same byte
        // for byte.
        std::map<std::string, std::string> bytes;
        for (const std::string& name : { STOCK_CACHE_FILE, CONSIST_CACHE_FILE, PATH_CACHE_FILE }) {
            bytes[name] = ReadBytes(DataFolderPath(ProgramCollection()) + "\\" + name);
            EXPECT_FALSE(bytes[name].empty()) << name;
        }
        const auto mtime = [&](const std::string& name) {
            return std::filesystem::last_write_time(
                env.HostPath(DataFolderPath(ProgramCollection()) + "\\" + name));
        };
        const auto stockTime = mtime(STOCK_CACHE_FILE);
        EXPECT_EQ(build(), expected);
        for (const auto& [name, content] : bytes)
            EXPECT_EQ(ReadBytes(DataFolderPath(ProgramCollection()) + "\\" + name), content)
                << name;
        // For the stock cache the time is compared too, so the second build may not even write the
        // same content again.
        EXPECT_EQ(mtime(STOCK_CACHE_FILE), stockTime);
        EXPECT_THAT(Errors(), IsEmpty());
    }

} // namespace
} // namespace quenby::testing
