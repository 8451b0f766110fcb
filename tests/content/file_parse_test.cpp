// The parses of one file take bytes to a record and touch nothing else: no cache, no status bar.

#include "content/activity_file.h"
#include "content/consist_file.h"
#include "core/msts_text.h"
#include "stock_test_fixture.h"

namespace quenby::testing {
namespace {

    // Tests call Detail() before a parse and compare it afterwards, so a parse that reported
    // progress there would fail.
    class FileParseTest : public StockTree {
    protected:
        // Each call loads a new body into the one reader and returns a reference to that member,
        // so a parse has to finish before the next Open.
        MstsTextReader& Open(const std::string& body)
        {
            m_reader.OpenMemory(MstsFileBytes(ENGINE_HEADER, body));
            return m_reader;
        }
        MstsTextReader m_reader;
    };

    TEST_F(FileParseTest, ConsistEntriesComeInFileOrderWithTheirBlock)
    {
        const std::string before = Detail();
        ConsistFile file;
        // The third argument is the consist's own name. TrainCfg says "Other" where "coal" was
        // passed, so TrainCfgDiffers is set. The last wagon block holds EngineData: IsEngine
        // follows the data and InEngineBlock the enclosing block, so that entry gets true and
        // false.
        ParseConsistFile(Open("Train (\n TrainCfg ( Other\n"
                              " Name ( \"Coal train\" )\n"
                              " Engine (\n  EngineData ( Dash9 DASH9 )\n )\n"
                              " Wagon (\n  WagonData ( \"Hopper 1\" \"COAL CARS\" )\n )\n"
                              " Wagon (\n  EngineData ( Dash9 DASH9 )\n )\n"
                              ")"),
            "coal", file);
        EXPECT_EQ(file.Name, "Coal train");
        EXPECT_TRUE(file.HasName);
        EXPECT_EQ(file.TrainCfg, "Other");
        EXPECT_TRUE(file.TrainCfgDiffers);
        ASSERT_EQ(file.Entries.size(), 3u);
        EXPECT_EQ(file.Entries[0].Stock.StockId, "DASH9\\Dash9.ENG");
        EXPECT_TRUE(file.Entries[0].IsEngine);
        EXPECT_TRUE(file.Entries[0].InEngineBlock);
        EXPECT_EQ(file.Entries[1].Stock.StockId, "COAL CARS\\Hopper 1.WAG");
        // NameStart is the offset of the file name inside StockId. "COAL CARS\" takes 10
        // characters, so the name starts at 10.
        EXPECT_EQ(
            file.Entries[1].Stock.StockId.substr(file.Entries[1].Stock.NameStart), "Hopper 1.WAG");
        EXPECT_FALSE(file.Entries[1].IsEngine);
        EXPECT_TRUE(file.Entries[2].IsEngine);
        EXPECT_FALSE(file.Entries[2].InEngineBlock);
        EXPECT_EQ(Detail(), before);
        EXPECT_FALSE(stockCache.Modified);

        // A reused record starts afresh.
        ParseConsistFile(Open("TrainCfg ( coal\n)"), "coal", file);
        EXPECT_FALSE(file.HasName);
        EXPECT_FALSE(file.TrainCfgDiffers);
        EXPECT_TRUE(file.Entries.empty());
    }

    TEST_F(FileParseTest, ActivityListsKeepFileOrderAndDuplicates)
    {
        const std::string before = Detail();
        ActivityInfo info;
        ActivityFileLists lists;
        // B is named twice around A, so a list that sorted or dropped duplicates could not give B,
        // A, B. The player's service goes to info.PlayerSrv and stays out of lists.Services. Of
        // the two Name entries the first one wins.
        ParseActivityFile(Open("Tr_Activity (\n Player_Service_Definition ( Player\n"
                               " Service_Definition ( \"B\" 0 )\n"
                               " Service_Definition ( A 0 )\n"
                               " Service_Definition ( B 0 )\n"
                               " WagonData ( Box BOXES )\n"
                               " Name ( First )\n Name ( Second )\n)"),
            "Routes\\R", info, lists);
        EXPECT_EQ(info.Name, "First");
        EXPECT_EQ(info.PlayerSrv, "Routes\\R\\SERVICES\\Player.srv");
        EXPECT_EQ(lists.Services.Items(),
            (std::vector<std::string> { "Routes\\R\\SERVICES\\B.srv", "Routes\\R\\SERVICES\\A.srv",
                "Routes\\R\\SERVICES\\B.srv" }));
        ASSERT_EQ(lists.Stock.size(), 1u);
        EXPECT_EQ(lists.Stock[0].StockId, "BOXES\\Box.WAG");
        EXPECT_EQ(Detail(), before);
    }

} // namespace
} // namespace quenby::testing
