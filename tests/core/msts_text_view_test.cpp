// Reading a file from its bytes in memory and passing over the chunks that cannot begin a keyword
// must give a reader exactly the chunks it would have tested line by line, whatever the file holds:
// long lines cut into chunks, surrogate pairs at a chunk's end, lone surrogates, blank chunks, a
// byte-order mark or none, an odd last byte.

#include "core/msts_text.h"
#include "tests/support/msts_files.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quenby {
namespace {

    std::string Unit(uint16_t unit)
    {
        return std::string { static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8) };
    }

    // UTF-16LE bytes of random lines: indentation, keyword-like and other words, non-ASCII,
    // surrogate pairs and lone halves, lines far longer than a chunk.
    std::string RandomFile(std::mt19937& random)
    {
        const std::vector<std::string> words = { "Name", "name", "EngineData", "Wagon", "Comment",
            "(", ")", "\"quoted\"", "+", "x", "Tr", "   ", "\t" };
        std::string bytes;
        if (random() % 4 != 0)
            bytes += Unit(0xFEFF);
        const int lines = static_cast<int>(random() % 40);
        for (int l = 0; l < lines; ++l) {
            const int parts = static_cast<int>(random() % (random() % 8 == 0 ? 400 : 8));
            for (int p = 0; p < parts; ++p) {
                switch (random() % 10) {
                case 0:
                    bytes += Unit(0xD83D) + Unit(0xDE82); // a pair
                    break;
                case 1:
                    bytes += Unit(static_cast<uint16_t>(0xD800 + random() % 0x800)); // a half
                    break;
                case 2:
                    bytes += Unit(static_cast<uint16_t>(0xE9 + random() % 0x300));
                    break;
                case 3:
                    bytes += Unit(static_cast<uint16_t>(random() % 33)); // blank or control
                    break;
                default:
                    for (char c : words[random() % words.size()])
                        bytes += Unit(static_cast<unsigned char>(c));
                }
            }
            bytes += random() % 3 == 0 ? Unit('\r') + Unit('\n') : Unit('\n');
        }
        if (random() % 5 == 0)
            bytes += 'z'; // an odd last byte
        return bytes;
    }

    TEST(MstsTextViewTest, PassingOverChunksGivesTheChunksALineByLineReadTests)
    {
        const KeywordLetters letters({ "Name", "EngineData", "wagon", "TrPathStart" });
        std::mt19937 random(20261226);
        for (int round = 0; round < 3000; ++round) {
            const std::string bytes = RandomFile(random);
            MstsTextReader whole;
            whole.OpenMemory(bytes);
            std::vector<std::string> expected;
            for (std::string line; whole.NextLine(line);)
                if (!line.empty() && static_cast<unsigned char>(line[0]) < 128
                    && letters.wanted[static_cast<unsigned char>(line[0])])
                    expected.push_back(line);

            MstsTextReader view;
            view.OpenView(bytes);
            std::vector<std::string> got;
            for (std::string line; view.NextLineStartingWith(line, letters.wanted);)
                got.push_back(line);
            ASSERT_EQ(got, expected) << "round " << round;
            EXPECT_EQ(view.LinesRead(), whole.LinesRead()) << "round " << round;
            EXPECT_TRUE(view.AtEnd());
        }
    }

    TEST(MstsTextViewTest, AKeywordLineReadFromAViewTakesItsValueFromTheLinesAfterIt)
    {
        const std::string bytes = testing::MstsFileBytes("SIMISA@@@@@@@@@@JINX0D0t______",
            "Train (\n\tComment ( skipped )\n\tName (\n\t\t\"First\" +\n\t\t\"Second\"\n\t)\n)");
        MstsTextReader reader;
        reader.OpenView(bytes);
        const KeywordLetters letters({ "Name" });
        std::string line;
        ASSERT_TRUE(reader.NextLineStartingWith(line, letters.wanted));
        std::string rest;
        ASSERT_TRUE(MatchKeyword(line, "Name", rest));
        EXPECT_EQ(reader.BracketedValue(rest), "\"FirstSecond\"");
        EXPECT_FALSE(reader.NextLineStartingWith(line, letters.wanted));
    }

} // namespace
} // namespace quenby
