#include "core/string_list.h"

#include "core/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include <string>
#include <vector>

namespace quenby {
namespace {

    std::vector<std::string> Items(const StringList& list) { return list.Items(); }

    TEST(SortedStringList, IgnoresDuplicatesRegardlessOfCase)
    {
        StringList list;
        list.SetSorted(true);
        list.SetDuplicates(StringList::Duplicates::Ignore);
        EXPECT_EQ(list.Add("b"), 0);
        EXPECT_EQ(list.Add("A"), 0);
        EXPECT_EQ(list.Add("C"), 2);
        // A duplicate gives the index of the text already there and changes nothing.
        EXPECT_EQ(list.Add("a"), 0);
        EXPECT_EQ(list.Add("B"), 1);
        EXPECT_EQ(Items(list), (std::vector<std::string> { "A", "b", "C" }));
    }

    TEST(SortedStringList, ErrorRuleRefusesDuplicatesWithMinusOne)
    {
        StringList list;
        list.SetSorted(true);
        list.SetDuplicates(StringList::Duplicates::Error);
        EXPECT_EQ(list.Add("x"), 0);
        EXPECT_EQ(list.Add("X"), -1);
        EXPECT_EQ(list.Count(), 1);
    }

    TEST(SortedStringList, AcceptedDuplicatesKeepTheirArrivalOrder)
    {
        StringList list;
        list.SetSorted(true);
        list.Add("b");
        list.Add("A");
        EXPECT_EQ(list.Add("a"), 1);
        EXPECT_EQ(list.Add("B"), 3);
        EXPECT_EQ(Items(list), (std::vector<std::string> { "A", "a", "b", "B" }));
        // Among equal texts the first is found.
        EXPECT_EQ(list.IndexOf("B"), 2);
    }

    TEST(SortedStringList, MakingAListSortedSortsWhatItHoldsStably)
    {
        StringList list { "c", "B", "a", "b", "A" };
        list.SetSorted(true);
        EXPECT_EQ(Items(list), (std::vector<std::string> { "a", "A", "B", "b", "c" }));
        list.Add("aa");
        EXPECT_EQ(list[2], "aa");
    }

    TEST(SortedStringList, FindGivesThePlaceOfAnAbsentText)
    {
        StringList list;
        list.SetSorted(true);
        for (const char* text : { "ROUTES\\B", "routes\\d", "ROUTES\\F" })
            list.Add(text);
        struct Case {
            std::string text;
            bool found;
            int index;
        };
        const std::vector<Case> cases = {
            { "routes\\b", true, 0 },
            { "ROUTES\\D", true, 1 },
            { "routes\\a", false, 0 },
            { "ROUTES\\C", false, 1 },
            { "routes\\e", false, 2 },
            { "ROUTES\\Z", false, 3 },
            { "", false, 0 },
        };
        for (const Case& c : cases) {
            int index = -1;
            EXPECT_EQ(list.Find(c.text, index), c.found) << c.text;
            EXPECT_EQ(index, c.index) << c.text;
            EXPECT_EQ(list.IndexOf(c.text), c.found ? c.index : -1) << c.text;
        }
    }

    TEST(SortedStringList, ASortAndASearchOfTheSameTextsAgree)
    {
        // Texts around the case fold: every one must be found where the sort put it.
        const std::vector<std::string> texts = { "a_b", "aZb", "A[b", "a`b", "ab", "AB1",
            "\xC3\xA9", "E", "e~", "_", "[", "Z", "z1", "0", "9a", "\x7F" };
        StringList list;
        list.SetSorted(true);
        for (const auto& text : texts)
            list.Add(text);
        for (int i = 1; i < list.Count(); ++i)
            EXPECT_LE(CompareText(list[i - 1], list[i]), 0) << list[i - 1] << " / " << list[i];
        for (const auto& text : texts)
            EXPECT_TRUE(list.Contains(LowerCase(text))) << text;
    }

    // Filling a large sorted list against a plain insertion model: the same order, the same
    // indexes from Add and Find, equal texts in their arrival order. In random order, and mostly
    // in order with repeats and stragglers, as folder listings come.
    TEST(SortedStringList, ALargeRandomFillMatchesInsertionInPlace)
    {
        for (const bool mostlyInOrder : { false, true })
            for (const auto rule :
                { StringList::Duplicates::Accept, StringList::Duplicates::Ignore }) {
                SCOPED_TRACE(mostlyInOrder ? "mostly in order" : "random order");
                StringList list;
                list.SetSorted(true);
                list.SetDuplicates(rule);
                std::vector<std::string> model;
                uint32_t seed = 12345;
                for (int i = 0; i < 5000; ++i) {
                    seed = seed * 1103515245u + 12345u;
                    // In order: each name three times, in either case; stragglers sort before.
                    const bool straggler = !mostlyInOrder || (seed & 12) == 0;
                    const std::string number = std::to_string(100000 + i / 3);
                    std::string text = straggler ? "Item" + std::to_string((seed >> 8) % 1500)
                                                 : "Track" + number;
                    if (seed & 1)
                        text = LowerCase(text);
                    text += (seed & 2) ? "#" + std::to_string(i) : "";
                    auto lower = std::lower_bound(model.begin(), model.end(), text,
                        [](const std::string& a, const std::string& b) {
                            return CompareText(a, b) < 0;
                        });
                    const bool present = lower != model.end() && SameText(*lower, text);
                    const int first = static_cast<int>(lower - model.begin());
                    int expected;
                    if (present && rule == StringList::Duplicates::Ignore) {
                        expected = first;
                    } else {
                        auto upper = std::upper_bound(model.begin(), model.end(), text,
                            [](const std::string& a, const std::string& b) {
                                return CompareText(a, b) < 0;
                            });
                        expected = static_cast<int>(upper - model.begin());
                        model.insert(upper, text);
                    }
                    ASSERT_EQ(list.Add(text), expected) << text;
                    ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
                    int found = -1;
                    ASSERT_TRUE(list.Find(UpperCase(text), found));
                    ASSERT_EQ(found, first);
                }
                EXPECT_EQ(list.Items(), model);
            }
    }

    TEST(UnsortedStringList, KeepsOrderAndSearchesIgnoringCase)
    {
        StringList list;
        EXPECT_EQ(list.Add("b"), 0);
        EXPECT_EQ(list.Add("a"), 1);
        EXPECT_EQ(list.Add("B"), 2);
        EXPECT_EQ(list.IndexOf("B"), 0);
        EXPECT_EQ(list.IndexOf("c"), -1);
        list.Insert(1, "x");
        list.Insert(99, "end");
        list.Delete(0);
        list.Delete(42); // out of range: nothing happens
        EXPECT_EQ(Items(list), (std::vector<std::string> { "x", "a", "B", "end" }));
    }

    TEST(StringListNameValue, SplitsAtTheFirstEqualsSign)
    {
        StringList list { "Key=Value=More", "novalue", "empty=", "=bare" };
        EXPECT_EQ(list.Name(0), "Key");
        EXPECT_EQ(list.ValueFromIndex(0), "Value=More");
        EXPECT_EQ(list.Name(1), "");
        EXPECT_EQ(list.ValueFromIndex(1), "");
        EXPECT_EQ(list.Value("KEY"), "Value=More");
        EXPECT_EQ(list.IndexOfName("EMPTY"), 2);
        EXPECT_EQ(list.Value("empty"), "");
        EXPECT_EQ(list.IndexOfName("novalue"), -1);
        EXPECT_EQ(list.IndexOfName(""), 3);
        EXPECT_EQ(list.Value("missing"), "");
        EXPECT_EQ(list.Name(10), "");
    }

    TEST(StringListText, JoinsWithCrLfAndSplitsAtAnyLineBreak)
    {
        StringList list;
        list.SetText("one\r\ntwo\nthree\rfour\r\n\r\nsix");
        EXPECT_EQ(
            Items(list), (std::vector<std::string> { "one", "two", "three", "four", "", "six" }));
        EXPECT_EQ(list.Text(), "one\r\ntwo\r\nthree\r\nfour\r\n\r\nsix\r\n");

        StringList round;
        round.SetText(list.Text());
        EXPECT_EQ(Items(round), Items(list));

        round.SetText("");
        EXPECT_TRUE(round.Empty());
        EXPECT_EQ(round.Text(), "");
        round.SetText("last\n");
        EXPECT_EQ(Items(round), (std::vector<std::string> { "last" }));
    }

    TEST(StringListText, ASortedListSortsTheLinesItIsGiven)
    {
        StringList list;
        list.SetSorted(true);
        list.SetDuplicates(StringList::Duplicates::Ignore);
        list.SetText("b\r\nA\r\na\r\n");
        EXPECT_EQ(Items(list), (std::vector<std::string> { "A", "b" }));
    }

} // namespace
} // namespace quenby
