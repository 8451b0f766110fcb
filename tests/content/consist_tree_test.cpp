// The stock and consist readers and the stock scanners over a whole generated installation.

#include "content/consist_reader.h"
#include "content/stock_reader.h"
#include "content/stock_scanners.h"
#include "core/string_list.h"
#include "core/text.h"
#include "stock_test_fixture.h"
#include "tests/support/msts_files.h"

#include <map>

namespace quenby::testing {
namespace {

    class GeneratedTree : public StockTree {
    protected:
        void SetUp() override
        {
            StockTree::SetUp();
            const std::string tool = ToolsFolder() + "/make-msts-tree";
            if (!std::filesystem::exists(tool))
                GTEST_SKIP() << "no generator at " << tool;
            const std::string command = "python3 '" + tool + "' --preset small --seed 7 '"
                + DriveC() + "/GEN' > /dev/null";
            ASSERT_EQ(std::system(command.c_str()), 0);
            Program().MstsFolder = "C:\\GEN";
            scope.Roots = ProgramCollection();
            InvalidateListingCache();
            std::ifstream manifest(DriveC() + "/GEN/MANIFEST.txt");
            // Lines such as "missing stock references 3" and "wagons 40 (plus ...)".
            for (std::string line; std::getline(manifest, line);) {
                std::string key;
                for (const std::string& word : SplitText(line, ' ')) {
                    if (StrToIntDef(word, -1) >= 0) {
                        counts[key] = StrToIntDef(word, -1);
                        break;
                    }
                    key += (key.empty() ? "" : " ") + word;
                }
            }
        }

        // Stock ids as the folders hold them (on-disk case).
        std::vector<std::string> StockIds() const
        {
            std::vector<std::string> ids;
            for (const auto& folder : FindEntries("C:\\GEN\\TRAINS\\TRAINSET"))
                if (folder.isFolder)
                    for (const auto& file :
                        FindEntries("C:\\GEN\\TRAINS\\TRAINSET\\" + folder.name))
                        if (!file.isFolder)
                            ids.push_back(folder.name + "\\" + file.name);
            return ids;
        }

        std::map<std::string, int> counts;
    };

    TEST_F(GeneratedTree, EveryStockItemAndConsistReadsAndASecondPassUsesTheCaches)
    {
        const std::vector<std::string> stockIds = StockIds();
        ASSERT_EQ(static_cast<int>(stockIds.size()), counts["engines"] + counts["wagons"] + 1);

        int engines = 0;
        for (const std::string& id : stockIds) {
            SCOPED_TRACE(id);
            ItemSet item;
            item.Folder = "TRAINS\\TRAINSET";
            item.FileName = id;
            StockInfo info;
            ASSERT_TRUE(ReadStock(scope, item, info, stockCache));
            EXPECT_GT(info.Size, 0);
            EXPECT_FALSE(info.Name.empty());
            EXPECT_FALSE(
                info.PType & static_cast<int32_t>(PTYPE_NAME_DIFFERS | PTYPE_ENGINE_NAME_DIFFERS));
            if (info.PType & static_cast<int32_t>(PTYPE_ENGINE)) {
                ++engines;
                EXPECT_EQ(info.EngineName, RemoveFileExt(ExtractFileName(id)));
                const int32_t kind = info.PType
                    & static_cast<int32_t>(PTYPE_STEAM | PTYPE_DIESEL | PTYPE_ELECTRIC);
                EXPECT_TRUE(kind == static_cast<int32_t>(PTYPE_STEAM)
                    || kind == static_cast<int32_t>(PTYPE_DIESEL)
                    || kind == static_cast<int32_t>(PTYPE_ELECTRIC));
                // The generated engines name their sound file only; none lies in their folder.
                StringList files;
                StringList aliases;
                EXPECT_TRUE(ScanStockReferences(ProgramCollection(), Program().MstsFolder,
                    "TRAINS\\TRAINSET\\" + id, Program().StoreFolder, files, aliases, true));
                EXPECT_TRUE(files.Empty());
                EXPECT_TRUE(aliases.Empty());
            }
        }
        EXPECT_EQ(engines, counts["engines"]);
        EXPECT_EQ(Pane().LineCount(), 0) << Pane().Text();

        const auto consists = FindEntries("C:\\GEN\\TRAINS\\CONSISTS", "*.con");
        ASSERT_EQ(static_cast<int>(consists.size()), counts["consists"]);
        for (const auto& file : consists) {
            SCOPED_TRACE(file.name);
            ItemSet item;
            item.Folder = "TRAINS\\CONSISTS";
            item.FileName = file.name;
            ConsistInfo info;
            StringList ids;
            ASSERT_TRUE(ReadConsist(scope, item, info, consistCache, stockCache, &ids));
            EXPECT_EQ(info.Name, RemoveFileExt(file.name));
            EXPECT_FALSE(info.PType & static_cast<int32_t>(PTYPE_NAME_DIFFERS));
            StringList contents;
            EXPECT_EQ(
                ReadConsistContents("C:\\GEN\\TRAINS\\CONSISTS\\" + file.name, &contents, nullptr),
                ids.Count() > 0);
            EXPECT_EQ(contents.Items(), ids.Items());
        }
        EXPECT_EQ(scope.MissingStockNames.Count(), counts["missing stock references"]);

        stockCache.Modified = false;
        consistCache.Modified = false;
        for (const std::string& id : stockIds) {
            ItemSet item;
            item.FileName = id;
            StockInfo info;
            ASSERT_TRUE(ReadStockFile(scope, Program().MstsFolder, item, info, stockCache));
        }
        for (const auto& file : consists) {
            ItemSet item;
            item.FileName = file.name;
            ConsistInfo info;
            ASSERT_TRUE(ReadConsistFile(
                scope, Program().MstsFolder, item, info, consistCache, stockCache, nullptr));
        }
        EXPECT_FALSE(stockCache.Modified);
        EXPECT_FALSE(consistCache.Modified);
    }

} // namespace
} // namespace quenby::testing
