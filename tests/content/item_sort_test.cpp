// The order of item lists by shown name or by file name.

#include "content/item_sort.h"

#include "core/shared_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace quenby::testing {
namespace {

    std::unique_ptr<ItemSet> Item(uint32_t type, const std::string& description,
        const std::string& folder, const std::string& file)
    {
        auto item = std::make_unique<ItemSet>();
        item->PType = type;
        item->Description = description;
        item->Folder = folder;
        item->FileName = file;
        return item;
    }

    std::vector<std::string> Descriptions(const RecordList<ItemSet>& items)
    {
        std::vector<std::string> texts;
        for (const auto& item : items)
            texts.push_back(item ? item->Description : "<null>");
        return texts;
    }

    class ItemSortTest : public ::testing::Test {
    protected:
        void TearDown() override { Program().ViewByFileName = false; }
    };

    TEST_F(ItemSortTest, TheViewSettingChoosesNameOrFileNameIgnoringCase)
    {
        // Names and file names run in opposite orders, and letter case would reverse both.
        const auto fill = [](RecordList<ItemSet>& items) {
            items.push_back(Item(PTYPE_CONSIST, "banana", "TRAINS\\CONSISTS", "a.con"));
            items.push_back(Item(PTYPE_CONSIST, "Cherry", "TRAINS\\CONSISTS", "B.con"));
            items.push_back(Item(PTYPE_CONSIST, "apple", "TRAINS\\CONSISTS", "c.con"));
        };
        struct Case {
            bool byFileName;
            std::vector<std::string> order;
        };
        for (const Case& c : { Case { false, { "apple", "banana", "Cherry" } },
                 Case { true, { "banana", "Cherry", "apple" } } }) {
            SCOPED_TRACE(c.byFileName);
            Program().ViewByFileName = c.byFileName;
            RecordList<ItemSet> items;
            fill(items);
            SortItemList(items);
            EXPECT_EQ(Descriptions(items), c.order);
        }
    }

    TEST_F(ItemSortTest, RoutesGoByTheirFolderNameOtherItemsByFileName)
    {
        Program().ViewByFileName = true;
        RecordList<ItemSet> routes;
        routes.push_back(Item(PTYPE_ROUTE, "First", "Routes\\ZULU", "aaa.trk"));
        routes.push_back(
            Item(PTYPE_ROUTE | PTYPE_ELECTRIFIED, "Second", "Routes\\alpha", "zzz.trk"));
        routes.push_back(Item(PTYPE_ROUTE, "Third", "ROUTES\\Mike", "mmm.trk"));
        SortItemList(routes);
        EXPECT_EQ(Descriptions(routes), (std::vector<std::string> { "Second", "Third", "First" }));

        struct Case {
            ItemSet a;
            ItemSet b;
            int sign;
        };
        const Case cases[] = {
            { { 0, PTYPE_ROUTE, 1, "x", "Routes\\USA1", "b.trk" },
                { 0, PTYPE_ROUTE, 1, "y", "Routes\\usa1", "a.trk" }, 0 },
            { { 0, PTYPE_ROUTE, 1, "x", "Routes\\A", "z.trk" },
                { 0, PTYPE_ROUTE, 1, "y", "Routes\\B", "a.trk" }, -1 },
            { { 0, PTYPE_PATH, 1, "x", "Routes\\B\\PATHS", "a.pat" },
                { 0, PTYPE_PATH, 1, "y", "Routes\\A\\PATHS", "B.PAT" }, -1 },
            { { 0, 0, 1, "x", "", "Same.wag" }, { 0, 0, 1, "y", "", "SAME.WAG" }, 0 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.a.Folder + " " + c.a.FileName);
            const int forward = CompareItemsByFileName(c.a, c.b);
            EXPECT_EQ((forward > 0) - (forward < 0), c.sign);
            const int backward = CompareItemsByFileName(c.b, c.a);
            EXPECT_EQ((backward > 0) - (backward < 0), -c.sign);
        }
        EXPECT_EQ(
            CompareItemsByName({ 0, 0, 1, "Coal Drag", "", "" }, { 0, 0, 1, "COAL DRAG", "", "" }),
            0);
        EXPECT_LT(CompareItemsByName({ 0, 0, 1, "a", "", "z" }, { 0, 0, 1, "B", "", "a" }), 0);
    }

    TEST_F(ItemSortTest, AnyListSortsCompletelyEmptyAndNullEntriesIncluded)
    {
        RecordList<ItemSet> empty;
        SortItemList(empty);
        EXPECT_TRUE(empty.empty());

        // Many equal keys and a mix of kinds, where a comparator that is no true ordering makes
        // the sort run off the list or leave it unsorted.
        std::mt19937 random(5);
        const char* names[] = { "a", "A", "b", "B", "c", "" };
        for (const bool byFileName : { false, true }) {
            SCOPED_TRACE(byFileName);
            Program().ViewByFileName = byFileName;
            RecordList<ItemSet> items;
            for (int i = 0; i < 2000; ++i) {
                if (i % 97 == 0) {
                    items.push_back(nullptr);
                    continue;
                }
                const std::string name = names[random() % 6];
                const bool route = random() % 2;
                items.push_back(Item(route ? PTYPE_ROUTE : PTYPE_CONSIST, name,
                    "Routes\\" + std::string(names[random() % 6]), name + ".x"));
            }
            const size_t count = items.size();
            SortItemList(items);
            ASSERT_EQ(items.size(), count);
            size_t firstNull = 0;
            while (firstNull < items.size() && items[firstNull])
                ++firstNull;
            for (size_t i = firstNull; i < items.size(); ++i)
                EXPECT_FALSE(items[i]) << i;
            for (size_t i = 1; i < firstNull; ++i) {
                const int order = byFileName ? CompareItemsByFileName(*items[i - 1], *items[i])
                                             : CompareItemsByName(*items[i - 1], *items[i]);
                ASSERT_LE(order, 0) << i;
            }
        }
    }

    TEST_F(ItemSortTest, EqualKeysEndAsASortOfTheItemsThemselvesLeavesThem)
    {
        // Keys that share long beginnings, differ only in case, hold zero bytes and high bytes,
        // and are often equal: the order, equal keys included, must be that of a sort of the
        // items by the comparison itself.
        std::mt19937 random(7);
        const std::string letters = std::string("aAbB_[\xff ", 9) + std::string(1, '\0');
        for (int round = 0; round < 200; ++round) {
            for (const bool byFileName : { false, true }) {
                Program().ViewByFileName = byFileName;
                RecordList<ItemSet> items;
                const int count = 1 + static_cast<int>(random() % 120);
                for (int i = 0; i < count; ++i) {
                    if (random() % 40 == 0) {
                        items.push_back(nullptr);
                        continue;
                    }
                    std::string key(random() % 3 == 0 ? "Diesel Locomotive " : "");
                    const size_t length = random() % 20;
                    for (size_t c = 0; c < length; ++c)
                        key += letters[random() % letters.size()];
                    items.push_back(random() % 4 == 0
                            ? Item(PTYPE_ROUTE, key, "ROUTES\\" + key, "r.trk")
                            : Item(PTYPE_CONSIST, key, "TRAINS\\CONSISTS", key));
                }
                std::vector<const ItemSet*> expected;
                {
                    std::vector<const ItemSet*> plain;
                    for (const auto& item : items)
                        plain.push_back(item.get());
                    std::sort(plain.begin(), plain.end(), [&](const ItemSet* a, const ItemSet* b) {
                        if (!a || !b)
                            return a && !b;
                        return (byFileName ? CompareItemsByFileName(*a, *b)
                                           : CompareItemsByName(*a, *b))
                            < 0;
                    });
                    expected = plain;
                }
                SortItemList(items);
                std::vector<const ItemSet*> got;
                for (const auto& item : items)
                    got.push_back(item.get());
                ASSERT_EQ(got, expected) << "round " << round;
            }
        }
    }

} // namespace
} // namespace quenby::testing
