#include "platform/version_info.h"

#include "platform/clock.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace quenby {
namespace {

    const char* const kPrefix = "\\StringFileInfo\\080904e4\\";

    TEST(VersionInfoTest, TheProgramsOwnResourceIsCompiledIn)
    {
        const VersionResource& own = OwnVersionResource();
        ASSERT_EQ(own.translations.size(), 1u);
        EXPECT_EQ(own.translations[0], std::make_pair(uint16_t(0x0809), uint16_t(0x04E4)));
        const struct {
            const char* name;
            const char* value;
        } values[] = {
            { "ProductName", "Quenby" },
            { "ProductVersion", "3.2" },
            { "FileVersion", "3.2.2.563" },
            { "LegalCopyright", "Copyright (C) 2026 Holvane" },
        };
        for (const auto& v : values)
            EXPECT_EQ(own.Query(std::string(kPrefix) + v.name), v.value) << v.name;
        EXPECT_EQ(own.Query("\\stringfileinfo\\080904E4\\productname"), "Quenby");
        EXPECT_FALSE(own.Query(std::string(kPrefix) + "NoSuchValue"));
        EXPECT_FALSE(own.Query("\\StringFileInfo\\040904b0\\ProductName"));

        const std::string path = OwnProgramPath();
        ASSERT_FALSE(path.empty());
        const auto read = ReadVersionResource(path);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Query(std::string(kPrefix) + "FileVersion"), "3.2.2.563");
    }

    TEST(VersionInfoTest, AnotherFileHasAResourceOnlyWhenItCarriesAWholeBlock)
    {
        test::TempFolder dir;
        VersionResource module;
        module.translations = { { 0x0407, 0x04E4 }, { 0x0809, 0x04E4 } };
        module.values = {
            { "\\StringFileInfo\\040704e4\\ProductName", "Quenby" },
            { "\\StringFileInfo\\040704e4\\ProductVersion", "3.2" },
            { "\\StringFileInfo\\040704e4\\Comments", "two\nlines, a \\ and = sign" },
        };
        const std::string block = WriteVersionBlock(module);
        dir.Write("Quenby.DEU", std::string("\x01\x02 binary\0 before\n", 18) + block + "after");

        const auto read = ReadVersionResource(dir / "Quenby.DEU");
        ASSERT_TRUE(read);
        EXPECT_EQ(read->translations, module.translations);
        EXPECT_EQ(read->values, module.values);

        dir.Write("plain.txt", "no version here");
        dir.Write("cut.DEU", block.substr(0, block.size() - 10));
        EXPECT_FALSE(ReadVersionResource(dir / "plain.txt"));
        EXPECT_FALSE(ReadVersionResource(dir / "cut.DEU"));
        EXPECT_FALSE(ReadVersionResource(dir / "missing.DEU"));

        // A copy of the program holds the markers' text but no block.
        std::string program;
        FILE* f = std::fopen(OwnProgramPath().c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            program.append(buf, n);
        std::fclose(f);
        dir.Write("copy.exe", program);
        EXPECT_FALSE(ReadVersionResource(dir / "copy.exe"));
    }

    TEST(ClockTest, AFakeTimeHoldsUntilItIsTurnedOff)
    {
        SetFakeNow(1'000'000'000);
        EXPECT_EQ(NowSeconds(), 1'000'000'000);
        SetFakeNow(0);
        EXPECT_NEAR(
            static_cast<double>(NowSeconds()), static_cast<double>(std::time(nullptr)), 2.0);

        const std::tm t = LocalTime(1'000'000'000);
        std::tm copy = t;
        EXPECT_EQ(std::mktime(&copy), 1'000'000'000);
        EXPECT_EQ(Environment("QUENBY_SURELY_UNSET_VARIABLE"), "");
    }

    TEST(ClockTest, HeapStatisticsSeeALargeAllocation)
    {
        const HeapStats before = CurrentHeapStats();
        std::vector<char> block(64 << 20, 'x');
        const HeapStats during = CurrentHeapStats();
        EXPECT_GE(during.allocated, before.allocated + block.size());
    }

} // namespace
} // namespace quenby
