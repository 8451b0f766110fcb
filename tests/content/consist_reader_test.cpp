#include "content/consist_reader.h"

#include "content/stock_reader.h"
#include "core/messages.h"
#include "core/string_list.h"
#include "stock_test_fixture.h"

#include <functional>

namespace quenby::testing {
namespace {

    constexpr int32_t P(uint32_t bits) { return static_cast<int32_t>(bits); }

    std::string Engine(const std::string& data)
    {
        return "\t\tEngine (\n\t\t\tUiD ( 0 )\n\t\t\tEngineData ( " + data + " )\n\t\t)\n";
    }
    std::string Wagon(const std::string& data)
    {
        return "\t\tWagon (\n\t\t\tUiD ( 1 )\n\t\t\tWagonData ( " + data + " )\n\t\t)\n";
    }
    // An engine hauled in a wagon block.
    std::string HauledEngine(const std::string& data)
    {
        return "\t\tWagon (\n\t\t\tEngineData ( " + data + " )\n\t\t)\n";
    }
    std::string Train(const std::string& cfg, const std::string& blocks)
    {
        return "Train (\n\tTrainCfg ( \"" + cfg + "\"\n\t\tName ( \"" + cfg
            + " name\" )\n\t\tSerial ( 1 )\n\t\tMaxVelocity ( 22.35 0.5 )\n" + blocks + "\t)\n)\n";
    }

    class ConsistReaderTest : public StockTree {
    protected:
        void SetUp() override
        {
            StockTree::SetUp();
            const std::string ts = "C:\\MSTS\\TRAINS\\TRAINSET\\";
            WriteMsts(ts + "Loco\\Diesel.eng",
                "Wagon ( Diesel\n\tType ( Engine )\n)\nEngine ( Diesel\n\tType ( Diesel )\n"
                "\tCabView ( d.cvf )\n\tName ( \"Diesel loco\" )\n)");
            WriteMsts(ts + "Loco\\Railcar.eng",
                "Wagon ( Railcar\n\tType ( Engine )\n\tPassengerCapacity ( 60 )\n)\n"
                "Engine ( Railcar\n\tType ( Diesel )\n\tCabView ( r.cvf )\n\tName ( \"Railcar\" "
                ")\n)");
            WriteMsts(ts + "Loco\\Ai.eng",
                "Wagon ( Ai\n\tType ( Engine )\n)\nEngine ( Ai\n\tType ( Electric )\n\tName ( \"AI "
                "loco\" )\n)");
            // Its Engine name differs from the file name only in letter case.
            WriteMsts(ts + "Loco\\Cased.eng",
                "Wagon ( Cased\n\tType ( Engine )\n)\nEngine ( CASED\n\tType ( Steam )\n\tCabView "
                "( c.cvf )\n)");
            WriteMsts(ts + "Cars\\Tender.wag", "Wagon ( Tender\n\tType ( Tender )\n)");
            WriteMsts(ts + "Cars\\Box.wag", "Wagon ( Box\n\tType ( Freight )\n)");
            WriteMsts(ts + "Cars\\Coach.wag", "Wagon ( Coach\n\tType ( Carriage )\n)");
            // The caches as the item lists leave them: stock entered under the ids consists use.
            for (const char* id : { "LOCO\\Diesel.ENG", "LOCO\\Railcar.ENG", "LOCO\\Ai.ENG",
                     "LOCO\\Cased.ENG", "CARS\\Tender.WAG", "CARS\\Box.WAG", "CARS\\Coach.WAG" }) {
                ItemSet item;
                item.FileName = id;
                StockInfo stock;
                ASSERT_TRUE(ReadStockFile(scope, Program().MstsFolder, item, stock, stockCache))
                    << id;
            }
            stockCache.Modified = false;
        }

        std::string ConsistPath(const std::string& root, const std::string& file)
        {
            return root + "\\TRAINS\\CONSISTS\\" + file;
        }
        void WriteConsist(
            const std::string& file, const std::string& body, const std::string& root = "C:\\MSTS")
        {
            WriteMsts(ConsistPath(root, file), body);
        }
        bool Read(const std::string& file, ConsistInfo& info, StringList* ids = nullptr)
        {
            ItemSet item;
            item.Folder = "TRAINS\\CONSISTS";
            item.FileName = file;
            return ReadConsist(scope, item, info, consistCache, stockCache, ids);
        }
        std::string Key(const std::string& section, const std::string& key)
        {
            return consistCache.Ini.ReadString(section, key, "<none>");
        }
    };

    struct ClassCase {
        const char* what;
        const char* cfg; // the file is <cfg>.con unless fileName is given
        std::string blocks;
        int32_t pType;
        const char* engineName;
        bool missing;
        const char* fileName = nullptr;
    };

    TEST_F(ConsistReaderTest, ClassifiesFromTheStockCache)
    {
        const int32_t dieselCab = P(PTYPE_DIESEL | PTYPE_DRIVEABLE);
        const ClassCase CASES[] = {
            { "engine and tender make a light engine", "Light",
                Engine("Diesel LOCO") + Wagon("Tender CARS"), dieselCab | P(PTYPE_LIGHT_ENGINE),
                "Diesel loco", false },
            { "a passenger engine is no light engine", "Railcar", Engine("Railcar LOCO"),
                dieselCab | P(PTYPE_CARRIAGE), "Railcar", false },
            { "freight outnumbers passengers", "Goods", Engine("Diesel LOCO") + Wagon("Box CARS"),
                dieselCab | P(PTYPE_FREIGHT), "Diesel loco", false },
            { "equal counts give neither", "Mixed",
                Engine("Diesel LOCO") + Wagon("Box CARS") + Wagon("Box CARS") + Wagon("Coach CARS")
                    + Wagon("Coach CARS"),
                dieselCab, "Diesel loco", false },
            { "first engine without a cab view", "Pair", Engine("Ai LOCO") + Engine("Diesel LOCO"),
                P(PTYPE_ELECTRIC | PTYPE_LIGHT_ENGINE | PTYPE_AI_LOCO) | dieselCab, "AI loco",
                false },
            { "an engine in a wagon block clears driveable", "Hauled",
                Engine("Diesel LOCO") + HauledEngine("Ai LOCO"),
                P(PTYPE_DIESEL | PTYPE_ELECTRIC | PTYPE_LIGHT_ENGINE), "Diesel loco", false },
            { "missing stock counts as a non-tender wagon", "Gone",
                Engine("Diesel LOCO") + Wagon("Vanished CARS"), dieselCab, "Diesel loco", true },
            { "quoted names and folders", "Quoted",
                Engine("\"Diesel\" \"LOCO\"") + Wagon("\"Box\" \"CARS\""),
                dieselCab | P(PTYPE_FREIGHT), "Diesel loco", false },
            { "train name differs from the file name", "Other", Engine("Diesel LOCO"),
                dieselCab | P(PTYPE_LIGHT_ENGINE | PTYPE_NAME_DIFFERS), "Diesel loco", false,
                "Renamed.con" },
            { "train name equal but for case", "lower", Engine("Diesel LOCO"),
                dieselCab | P(PTYPE_LIGHT_ENGINE), "Diesel loco", false, "LOWER.con" },
            { "engine name differs only in case", "Cased", Engine("Cased LOCO"),
                P(PTYPE_STEAM | PTYPE_DRIVEABLE | PTYPE_LIGHT_ENGINE | PTYPE_ENGINE_NAME_DIFFERS),
                "Cased", false },
            { "only wagons", "Wagons", Wagon("Box CARS"), P(PTYPE_FREIGHT), "", false },
        };
        for (const ClassCase& c : CASES) {
            SCOPED_TRACE(c.what);
            const std::string file = c.fileName ? c.fileName : std::string(c.cfg) + ".con";
            WriteConsist(file, Train(c.cfg, c.blocks));
            scope.MissingStockNames.Clear();
            ConsistInfo info;
            ASSERT_TRUE(Read(file, info));
            EXPECT_EQ(info.PType, c.pType);
            EXPECT_EQ(info.EngineName, c.engineName);
            EXPECT_EQ(info.Name, std::string(c.cfg) + " name");
            EXPECT_EQ(info.TrainCfg, c.cfg);
            EXPECT_EQ(Key(file, "PType"), std::to_string(c.pType));
            EXPECT_EQ(Key(file, "Description"), info.Name);
            EXPECT_EQ(Key(file, "EngineName"), *c.engineName ? c.engineName : "<none>");
            const int32_t age = FileDosDateTime(ConsistPath(Program().MstsFolder, file));
            EXPECT_EQ(consistCache.Ini.ReadInteger(file, "FileDate", 0), c.missing ? 1 : age);
            EXPECT_EQ(scope.MissingStockNames.Count(), c.missing ? 1 : 0);
            EXPECT_EQ(scope.MissingStockNames.Contains("CARS\\Vanished.WAG"), c.missing);
        }
    }

    TEST_F(ConsistReaderTest, MissingStockIsListedOnceAndTheConsistReadAgainLater)
    {
        WriteConsist("Gone.con",
            Train("Gone", Engine("Diesel LOCO") + Wagon("Later CARS") + Wagon("Later CARS")));
        ConsistInfo info;
        ASSERT_TRUE(Read("Gone.con", info));
        ASSERT_EQ(scope.MissingStockNames.Count(), 1);
        EXPECT_EQ(scope.MissingStockNames[0], "CARS\\Later.WAG");
        EXPECT_EQ(consistCache.Ini.ReadInteger("Gone.con", "FileDate", 0), 1);
        EXPECT_EQ(info.PType, P(PTYPE_DIESEL | PTYPE_DRIVEABLE));

        // The builder reads the missing stock; the next read parses the consist again.
        WriteMsts(
            "C:\\MSTS\\TRAINS\\TRAINSET\\Cars\\Later.wag", "Wagon ( Later\n\tType ( Tender )\n)");
        ItemSet stockItem;
        stockItem.FileName = "CARS\\Later.WAG";
        StockInfo stock;
        ASSERT_TRUE(ReadStock(scope, stockItem, stock, stockCache));
        ASSERT_TRUE(Read("Gone.con", info));
        EXPECT_EQ(info.PType, P(PTYPE_DIESEL | PTYPE_DRIVEABLE | PTYPE_LIGHT_ENGINE));
        EXPECT_EQ(consistCache.Ini.ReadInteger("Gone.con", "FileDate", 0),
            FileDosDateTime(ConsistPath(Program().MstsFolder, "Gone.con")));
    }

    TEST_F(ConsistReaderTest, CacheShortCutStockIdsAndRewrites)
    {
        WriteConsist("Goods.con", Train("Goods", Engine("Diesel LOCO") + Wagon("Box CARS")));
        ConsistInfo info;
        ASSERT_TRUE(Read("Goods.con", info));
        EXPECT_EQ(Detail(), Msg("STATUS_TEXT_LOADING_CONSIST") + " 'Goods name'");
        consistCache.Ini.WriteString("Goods.con", "Description", "From the cache");
        consistCache.Ini.WriteString("Goods.con", "LotNumber", "4");
        consistCache.Modified = false;

        ConsistInfo cached;
        ASSERT_TRUE(Read("Goods.con", cached));
        EXPECT_EQ(cached.Name, "From the cache");
        EXPECT_EQ(cached.EngineName, "Diesel loco");
        EXPECT_EQ(cached.LotNumber, "4");
        EXPECT_EQ(cached.PType, info.PType);
        EXPECT_EQ(cached.FirstEngine, "") << "filled only by a parse";
        EXPECT_FALSE(consistCache.Modified);

        // A stock-id list forces the parse and receives every entry in file order.
        StringList ids;
        ConsistInfo listed;
        ASSERT_TRUE(Read("Goods.con", listed, &ids));
        EXPECT_EQ(ids.Items(), (std::vector<std::string> { "LOCO\\Diesel.ENG", "CARS\\Box.WAG" }));
        EXPECT_EQ(listed.Name, "Goods name");
        EXPECT_EQ(listed.FirstEngine, "LOCO\\Diesel.ENG");
        EXPECT_EQ(listed.LotNumber, "4");
        EXPECT_FALSE(consistCache.Modified) << "nothing changed that the cache keeps";

        // Forced with an unchanged file: rewritten only when the classification changed...
        ConsistInfo forced;
        forced.ForceRead = true;
        stockCache.Ini.WriteInteger("CARS\\Box.WAG", "PType", P(PTYPE_CARRIAGE));
        ASSERT_TRUE(Read("Goods.con", forced));
        EXPECT_EQ(forced.PType, P(PTYPE_DIESEL | PTYPE_DRIVEABLE | PTYPE_CARRIAGE));
        EXPECT_TRUE(consistCache.Modified);
        EXPECT_EQ(Key("Goods.con", "Description"), "Goods name");
        EXPECT_EQ(Key("Goods.con", "LotNumber"), "4");

        // ...or a rebuild runs.
        consistCache.Modified = false;
        ASSERT_TRUE(Read("Goods.con", forced));
        EXPECT_FALSE(consistCache.Modified);
        scope.CacheRebuildRunning = true;
        ASSERT_TRUE(Read("Goods.con", forced));
        EXPECT_TRUE(consistCache.Modified);
    }

    TEST_F(ConsistReaderTest, EngineNameKeyGoesWhenTheConsistLosesItsEngine)
    {
        WriteConsist("Goods.con", Train("Goods", Engine("Diesel LOCO") + Wagon("Box CARS")));
        ConsistInfo info;
        ASSERT_TRUE(Read("Goods.con", info));
        EXPECT_EQ(Key("Goods.con", "EngineName"), "Diesel loco");
        WriteConsist("Goods.con", Train("Goods", Wagon("Box CARS")));
        Touch(ConsistPath(Program().MstsFolder, "Goods.con"), 5);
        ASSERT_TRUE(Read("Goods.con", info));
        EXPECT_EQ(Key("Goods.con", "EngineName"), "<none>");
    }

    // Consists that share their first engine read it once while the stock cache is open. Whatever
    // happens to the engine or its cache section between two such consists, the second must come
    // out as it would after a fresh read.
    struct EngineChangeCase {
        const char* what;
        std::function<void(CacheFileInfo&)> change;
        bool namesDiffer; // PTYPE_ENGINE_NAME_DIFFERS of the second consist
        bool stockModified;
    };

    TEST_F(ConsistReaderTest, SharedFirstEngineReadsAsFreshAfterAnyChange)
    {
        const std::string cased = "C:\\MSTS\\TRAINS\\TRAINSET\\Loco\\Cased.eng";
        const std::string casedBody = "Wagon ( Cased\n\tType ( Engine )\n)\nEngine ( CASED\n\tType "
                                      "( Steam )\n\tCabView ( c.cvf )\n)";
        const std::string renamedBody
            = "Wagon ( Cased\n\tType ( Engine )\n)\nEngine ( Cased\n\tType "
              "( Steam )\n\tCabView ( c.cvf )\n)";
        // Each round writes the engine afresh at dates fixed from the one the stock cache was made
        // with, or a round that crosses a two-second step would see a change nobody made.
        const auto casedTime = std::filesystem::last_write_time(Host(cased));
        const std::vector<EngineChangeCase> cases = {
            { "nothing changes", [](CacheFileInfo&) {}, true, false },
            { "the engine file gets another Engine name and a new date",
                [&](CacheFileInfo&) {
                    WriteMsts(cased, renamedBody);
                    std::filesystem::last_write_time(Host(cased), casedTime);
                    Touch(cased, 3);
                },
                false, true },
            { "the engine appears in the storage folder with the same date",
                [&](CacheFileInfo&) {
                    const std::string stored = "C:\\STORE\\TRAINS\\TRAINSET\\Loco\\Cased.eng";
                    WriteMsts(stored, renamedBody);
                    std::filesystem::last_write_time(
                        Host(stored), std::filesystem::last_write_time(Host(cased)));
                    InvalidateListingCache();
                },
                false, false },
            { "the engine file goes", [&](CacheFileInfo&) { ASSERT_TRUE(DeleteFileAt(cased)); },
                false, false },
            { "the engine's cache section counts as stale",
                [](CacheFileInfo& stock) {
                    stock.Ini.WriteInteger("LOCO\\Cased.ENG", "FileDate", 7);
                    stock.Ini.WriteString("LOCO\\Cased.ENG", "Name", "damaged");
                },
                true, true },
            { "a rebuild starts", [this](CacheFileInfo&) { scope.CacheRebuildRunning = true; },
                true, true },
        };
        WriteConsist("First.con", Train("First", Engine("Cased LOCO") + Wagon("Coach CARS")));
        WriteConsist("Second.con", Train("Second", Engine("Cased LOCO") + Wagon("Box CARS")));
        const std::string stockText = stockCache.Ini.Text();
        for (const EngineChangeCase& c : cases) {
            SCOPED_TRACE(c.what);
            // Once as it runs, once with what the first consist left behind forgotten.
            struct Outcome {
                bool found = false;
                ConsistInfo info;
                std::string stockText;
                bool stockModified = false;
            };
            Outcome outcomes[2];
            for (const bool forget : { false, true }) {
                WriteMsts(cased, casedBody);
                std::filesystem::last_write_time(Host(cased), casedTime);
                DeleteFileAt("C:\\STORE\\TRAINS\\TRAINSET\\Loco\\Cased.eng");
                InvalidateListingCache();
                scope.CacheRebuildRunning = false;
                CacheFileInfo stock;
                stock.Ini.SetText(stockText);
                CacheFileInfo consists;
                ItemSet item;
                item.Folder = "TRAINS\\CONSISTS";
                item.FileName = "First.con";
                ConsistInfo first;
                ASSERT_TRUE(ReadConsist(scope, item, first, consists, stock, nullptr));
                ASSERT_TRUE(first.PType & P(PTYPE_ENGINE_NAME_DIFFERS));
                stock.Modified = false;
                c.change(stock);
                if (forget)
                    stock.ReaderMemo.reset();
                Outcome& outcome = outcomes[forget];
                item.FileName = "Second.con";
                outcome.found = ReadConsist(scope, item, outcome.info, consists, stock, nullptr);
                outcome.stockText = stock.Ini.Text();
                outcome.stockModified = stock.Modified;
            }
            const Outcome& kept = outcomes[0];
            const Outcome& fresh = outcomes[1];
            ASSERT_TRUE(kept.found);
            EXPECT_EQ(bool(kept.info.PType & P(PTYPE_ENGINE_NAME_DIFFERS)), c.namesDiffer);
            EXPECT_EQ(kept.stockModified, c.stockModified);
            EXPECT_EQ(kept.found, fresh.found);
            EXPECT_EQ(kept.info.PType, fresh.info.PType);
            EXPECT_EQ(kept.info.EngineName, fresh.info.EngineName);
            EXPECT_EQ(kept.stockText, fresh.stockText);
            EXPECT_EQ(kept.stockModified, fresh.stockModified);
        }
        scope.CacheRebuildRunning = false;
    }

    struct ConsistLotCase {
        const char* what;
        const char* nextLot;
        bool rebuild;
        const char* lotKey;
        const char* lastLot;
        bool assigned;
    };
    const ConsistLotCase CONSIST_LOT_CASES[] = {
        { "lot numbers given", "5", false, "5", "5", true },
        { "no lot numbers", "0", false, "<none>", "<none>", false },
        { "rebuild with lot numbers", "5", true, "<none>", "5", true },
    };

    TEST_F(ConsistReaderTest, LotNumbersOfNewConsistsGoIntoTheStockCache)
    {
        WriteConsist("Goods.con", Train("Goods", Engine("Diesel LOCO")));
        for (const ConsistLotCase& c : CONSIST_LOT_CASES) {
            SCOPED_TRACE(c.what);
            consistCache.Ini.Clear();
            stockCache.Ini.DeleteKey(VERSION_SECTION, "LastLotNumber");
            stockCache.Modified = false;
            Program().Lots.Next = c.nextLot;
            scope.CacheRebuildRunning = c.rebuild;
            Program().Lots.NewConsistLotsAssigned = false;
            ConsistInfo info;
            ASSERT_TRUE(Read("Goods.con", info));
            EXPECT_EQ(info.LotNumber, c.nextLot);
            EXPECT_EQ(Key("Goods.con", "LotNumber"), c.lotKey);
            EXPECT_EQ(
                stockCache.Ini.ReadString(VERSION_SECTION, "LastLotNumber", "<none>"), c.lastLot);
            EXPECT_EQ(Program().Lots.NewConsistLotsAssigned, c.assigned);
            // Reading the first engine enters nothing new, so only the lot number touches it.
            EXPECT_EQ(stockCache.Modified, c.assigned);
        }
    }

    TEST_F(ConsistReaderTest, StorageFolderFirstAndNoNameGivesTheFileName)
    {
        WriteConsist("Both.con", Train("Both", Wagon("Box CARS")), "C:\\MSTS");
        WriteConsist("BOTH.CON",
            "Train (\n\tTrainCfg ( \"Both\"\n\t\tWagonData ( Coach CARS )\n\t)\n)", "C:\\STORE");
        ConsistInfo info;
        ASSERT_TRUE(Read("both.con", info));
        EXPECT_EQ(info.Name, "both.con");
        EXPECT_EQ(Key("both.con", "Description"), "both.con");
        EXPECT_EQ(info.PType, P(PTYPE_CARRIAGE));
        EXPECT_FALSE(Read("Nowhere.con", info));
        EXPECT_FALSE(consistCache.Ini.SectionExists("Nowhere.con"));
    }

    TEST_F(ConsistReaderTest, NamesThatLeaveTheirRootAreNotFoundAndNeverOpened)
    {
        WriteMsts("C:\\MSTS\\TRAINS\\evil.con", Train("evil", Engine("Diesel LOCO")));
        WriteMsts("C:\\MSTS\\evil.eng", "Wagon ( evil\n\tType ( Engine )\n\tCabView ( x )\n)");
        for (const char* name : { "..\\evil.con", "\\evil.con", "C:\\MSTS\\TRAINS\\evil.con" }) {
            SCOPED_TRACE(name);
            ConsistInfo info;
            EXPECT_FALSE(Read(name, info));
            EXPECT_FALSE(consistCache.Ini.SectionExists(name));
        }

        // Stock that would be looked for outside TRAINSET counts as missing even when a cache
        // section of that name claims otherwise; reading it later finds nothing.
        stockCache.Ini.WriteInteger("..\\..\\evil.ENG", "PType", P(PTYPE_DRIVEABLE));
        WriteConsist("Escape.con", Train("Escape", Engine("evil \"..\\..\"")));
        ConsistInfo info;
        ASSERT_TRUE(Read("Escape.con", info));
        EXPECT_TRUE(scope.MissingStockNames.Contains("..\\..\\evil.ENG"));
        EXPECT_FALSE(info.PType & P(PTYPE_DRIVEABLE));
        ItemSet item;
        item.FileName = "..\\..\\evil.ENG";
        StockInfo stock;
        EXPECT_FALSE(ReadStock(scope, item, stock, stockCache));
    }

    TEST(StockIdFromData, NameThenFolderBareOrQuoted)
    {
        struct Case {
            const char* value;
            bool engine;
            const char* id;
        };
        const Case CASES[] = {
            { "\"dash9\" \"DASH9\"", true, "DASH9\\dash9.ENG" },
            { "dash9 DASH9", true, "DASH9\\dash9.ENG" },
            { "\"Box Car\" \"US BOX\"", false, "US BOX\\Box Car.WAG" },
            { "Box \"US BOX\"", false, "US BOX\\Box.WAG" },
            { "\"Box Car\" USBOX", false, "USBOX\\Box Car.WAG" },
            { "lonely", true, "lonely\\.ENG" },
            { "", false, "\\.WAG" },
            // Quotes and blanks where they seldom stand.
            { "\"a\"b\" \"F F\"", true, "F F\\a\"b.ENG" },
            { "\"  lead\" \"  fold\"", false, "fold\\lead.WAG" },
            { "name   \"  spaced folder\"  ", true, "  spaced folder\\name.ENG" },
            { "\"unterminated DASH9", false, "\"unterminated DASH9\\.WAG" },
            { "\"\" F", true, "F\\.ENG" },
            { "\"x\" ", true, "\\x.ENG" },
        };
        for (const Case& c : CASES) {
            SCOPED_TRACE(c.value);
            EXPECT_EQ(GetStockIdFromData(c.value, c.engine), c.id);
        }
    }

    TEST_F(ConsistReaderTest, ContentsListVehiclesInTrainOrderWithTheirFlips)
    {
        const std::string body
            = "Train (\n\tTrainCfg ( \"T\"\n"
              "\t\tEngine (\n\t\t\tFlip ( )\n\t\t\tEngineData ( Diesel LOCO )\n\t\t)\n"
              "\t\tWagon (\n\t\t\tWagonData ( Box CARS )\n\t\t\tFlip ( )\n\t\t)\n"
              "\t\tWagon (\n\t\t\tFlip ( )\n\t\t)\n"
              "\t\tWagon (\n\t\t\tWagonData ( \"Coach\" \"CARS\" )\n\t\t)\n\t)\n)\n";
        WriteConsist("T.con", body);
        StringList ids;
        RecordList<SVIEWModelInfo> vehicles;
        ASSERT_TRUE(
            ReadConsistContents(ConsistPath(Program().MstsFolder, "t.con"), &ids, &vehicles));
        EXPECT_EQ(ids.Items(),
            (std::vector<std::string> { "LOCO\\Diesel.ENG", "CARS\\Box.WAG", "CARS\\Coach.WAG" }));
        EXPECT_EQ(Detail(), Msg("STATUS_TEXT_FOUND_STOCK") + " 'Coach.WAG'");
        ASSERT_EQ(vehicles.size(), 3u);
        EXPECT_TRUE(vehicles[0]->Flip);
        EXPECT_TRUE(vehicles[1]->Flip) << "a Flip after the data line flips its block's vehicle";
        EXPECT_FALSE(vehicles[2]->Flip) << "a Flip in a block without data does not carry over";
        EXPECT_EQ(vehicles[2]->ShapePath, "");
        EXPECT_EQ(vehicles[2]->Length, 0);

        EXPECT_TRUE(
            ReadConsistContents(ConsistPath(Program().MstsFolder, "T.con"), nullptr, nullptr));
        WriteConsist("Empty.con", "Train (\n\tTrainCfg ( \"Empty\"\n\t)\n)");
        EXPECT_FALSE(
            ReadConsistContents(ConsistPath(Program().MstsFolder, "Empty.con"), &ids, &vehicles));
        EXPECT_FALSE(
            ReadConsistContents(ConsistPath(Program().MstsFolder, "None.con"), &ids, &vehicles));
        EXPECT_EQ(ids.Count(), 3);
        EXPECT_EQ(vehicles.size(), 3u);
    }

} // namespace
} // namespace quenby::testing
