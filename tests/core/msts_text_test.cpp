/*
 * Fixes the rules for reading the simulator's text files, first for the helpers that work on a
 * single string and then for the reader that feeds them. In use, the reader is opened and gives
 * one trimmed line or chunk at a time; MatchKeyword compares its start and passes on the rest, and
 * LeadingTokenValue or BracketedValue takes the value out of that. BracketedValue may read on
 * through later lines, so it has to be called before the next NextLine. Many tables hold malformed
 * input on purpose, because callers depend on what comes back for it.
 */
#include "core/msts_text.h"
#include "core/shared_state.h"
#include "tests/support/msts_files.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenby {
namespace {

    using namespace std::string_literals;

    const std::string Header = "SIMISA@@@@@@@@@@JINX0w0t______";

    struct TextCase {
        std::string input;
        std::string expected;
    };

    // One pair of quotes is removed, and only when both ends have one. A single quote character
    // cannot serve as both ends and stays. Quotes and blanks inside the pair are kept.
    TEST(MstsTokens, StripQuotes)
    {
        const TextCase cases[] = {
            { "\"abc\"", "abc" },
            { "\"", "\"" },
            { "\"\"", "" },
            { "\"abc", "\"abc" },
            { "abc\"", "abc\"" },
            { "\"a\"b\"", "a\"b" },
            { "\" padded \"", " padded " },
            { "", "" },
        };
        for (const TextCase& c : cases)
            EXPECT_EQ(StripQuotes(c.input), c.expected) << c.input;
    }

    TEST(MstsTokens, JoinQuotedTokens)
    {
        struct Case {
            std::string first, second, expected;
        };
        // The seam closes up only when a quoted piece ends the first line and another begins the
        // second: both quotes go, and with them a plus sign on either side and the blanks before
        // it. If one side is not quoted, nothing is removed and the texts are simply glued, plus
        // sign included.
        const Case cases[] = {
            { "( \"First part, \"+", "\"second part\" )", "( \"First part, second part\" )" },
            { "( \"one\"", "\"two\" )", "( \"onetwo\" )" },
            // The plus sign after a blank, as the simulator's files often write it.
            { "( \"First part, \" +", "\"second\" )", "( \"First part, second\" )" },
            { "( \"a\" \t +", "b )", "( \"a\" \t +b )" },
            // The plus sign first on the next line, as published routes write it.
            { "( \"at the station.\\n\"", "+ \"For details\" )",
                "( \"at the station.\\nFor details\" )" },
            { "( \"a\"", "+\"b\" )", "( \"ab\" )" },
            { "( a", "+ \"b\" )", "( a+ \"b\" )" },
            { "( \"a\"", "+ b )", "( \"a\"+ b )" },
            { "( Unquoted", "continuation )", "( Unquotedcontinuation )" },
            { "( \"a\"+", "b )", "( \"a\"+b )" },
            { "( x+", "\"b\" )", "( x+\"b\" )" },
            { "( \"a\"", "", "( \"a\"" },
            { "", "\"b\"", "\"b\"" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(JoinQuotedTokens(c.first, c.second), c.expected)
                << c.first << " | " << c.second;
    }

    TEST(MstsTokens, BackslashHelpers)
    {
        // A run of any length becomes one backslash, so three shrink to one and the pair that
        // opens a server path is not spared. Forward slashes are left as they are.
        const TextCase collapse[] = {
            { "a\\\\\\b", "a\\b" },
            { "\\\\server\\\\share\\", "\\server\\share\\" },
            { "TRAINS\\TRAINSET", "TRAINS\\TRAINSET" },
            { "a/b//c", "a/b//c" },
            { "", "" },
        };
        for (const TextCase& c : collapse)
            EXPECT_EQ(CollapseDoubleBackslashes(c.input), c.expected) << c.input;

        // Each slash is exchanged for one backslash, so a double slash becomes a double backslash.
        // Shortening it is the work of CollapseDoubleBackslashes.
        EXPECT_EQ(ToBackslashes("../../SOUND//horn.wav"), "..\\..\\SOUND\\\\horn.wav");
        EXPECT_EQ(ToBackslashes("no slashes"), "no slashes");
    }

    TEST(MstsTokens, ResolveRelativePath)
    {
        struct Case {
            std::string reference, base, expected;
        };
        // Each "..\" at the front of the reference takes the last folder off the base, whether or
        // not the base ends with a backslash: two of them turn C:\MSTS\TRAINS\TRAINSET\LOCO into
        // C:\MSTS\TRAINS. The drive is not taken off, so surplus steps have no effect. A ".."
        // further inside, or one written with a forward slash, is copied as it stands.
        const Case cases[] = {
            { "..\\..\\SOUND\\horn.wav", "C:\\MSTS\\TRAINS\\TRAINSET\\LOCO\\",
                "C:\\MSTS\\TRAINS\\SOUND\\horn.wav" },
            { "..\\..\\SOUND\\horn.wav", "C:\\MSTS\\TRAINS\\TRAINSET\\LOCO",
                "C:\\MSTS\\TRAINS\\SOUND\\horn.wav" },
            { "horn.wav", "C:\\MSTS\\LOCO\\", "C:\\MSTS\\LOCO\\horn.wav" },
            { "..\\x.wav", "C:\\MSTS", "C:\\x.wav" },
            { "..\\..\\..\\x.wav", "C:\\MSTS", "C:\\x.wav" },
            { "..\\x.wav", "C:\\", "C:\\x.wav" },
            { "..\\x.wav", "LOCO", "\\x.wav" },
            { "..\\x.wav", "TRAINSET\\LOCO", "TRAINSET\\x.wav" },
            { "SUB\\..\\x.wav", "C:\\A", "C:\\A\\SUB\\..\\x.wav" },
            { "../x.wav", "C:\\A\\B", "C:\\A\\B\\../x.wav" },
            { "..\\", "C:\\A\\B", "C:\\A\\" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(ResolveRelativePath(c.reference, c.base), c.expected)
                << c.reference << " against " << c.base;
    }

    TEST(MstsTokens, ParseTimeText)
    {
        struct Case {
            std::string text;
            double seconds;
        };
        // One to three numbers, divided by any count of blanks, are hours, minutes and seconds: "1
        // 30    15" is 3600 + 1800 + 15 = 5415. A field out of range, a fourth field, or anything
        // that is not a whole number makes the entire result 0, which is the same as midnight, so
        // a caller cannot tell the two apart.
        const Case cases[] = {
            { "12 00 00", 43200 },
            { "1  30", 5400 },
            { "1     30    15", 5415 },
            { "6", 21600 },
            { "23 59 59", 86399 },
            { "00 00 00", 0 },
            { " 07 05 ", 25500 },
            { "25 00 00", 0 },
            { "24", 0 },
            { "12 60", 0 },
            { "12 30 60", 0 },
            { "12 00 00 00", 0 },
            { "-1 00", 0 },
            { "12.5", 0 },
            { "noon", 0 },
            { "12 oo", 0 },
            { "", 0 },
            { "99999999999999999999", 0 },
        };
        // The function gives a fraction of a day, while the table holds seconds because they are
        // easier to check by hand.
        for (const Case& c : cases)
            EXPECT_DOUBLE_EQ(ParseTimeText(c.text), c.seconds / 86400.0) << '"' << c.text << '"';
    }

    TEST(MstsTokens, ParseLength)
    {
        struct Case {
            std::string text;
            long double metres;
        };
        // The terms between plus signs are added up, in metres when no unit is given. 15FT is 15 x
        // 0.3048 = 4.572 and 3In is 3 x 0.0254 = 0.0762. A term that cannot be read counts as 0
        // and leaves the others standing, so 1m+x+2m is 3. For the limit of 999 characters, 996
        // blanks and "5cm" just fit; with 997 only "5c" is left, which is no unit.
        const Case cases[] = {
            { "4.5m", 4.5L },
            { "15FT", 4.572L },
            { "10cm", 0.1L },
            { "1ft+6in", 0.4572L },
            { "1ft + 6in", 0.4572L },
            { "3", 3 },
            { "3mm", 0 },
            { "word", 0 },
            { "2.5M", 2.5L },
            { "3In", 0.0762L },
            { " 3 m", 3 },
            { "-2m", -2 },
            { "1e2cm", 1 },
            { ".5m", 0.5L },
            { "4,5m", 0 },
            { "1m+x+2m", 3 },
            { "+", 0 },
            { "", 0 },
            { "inf", 0 },
            { "nan", 0 },
            { "0x10", 0 },
            // The rest after the first "+" is read only as far as 999 characters.
            { "1m+" + std::string(996, ' ') + "5cm", 1.05L },
            { "1m+" + std::string(997, ' ') + "5cm", 1 },
        };
        // Compared within a tolerance, because sums such as 1ft+6in are not exact in binary.
        for (const Case& c : cases)
            EXPECT_NEAR(
                static_cast<double>(ParseLength(c.text)), static_cast<double>(c.metres), 1e-12)
                << '"' << c.text << '"';
    }

    TEST(MstsTokens, MatchKeyword)
    {
        struct Case {
            std::string line;
            bool matches;
            std::string rest;
        };
        // The keyword only has to begin the line, in capitals or small letters, so "Names" matches
        // "Name" and leaves its "s" in the rest. Blanks after the keyword are dropped. Since
        // prefixes match, the order in which a caller tries its keywords can matter.
        const Case cases[] = {
            { "Name ( \"x\" )", true, "( \"x\" )" },
            { "NAME ( \"x\" )", true, "( \"x\" )" },
            { "name(x)", true, "(x)" },
            { "Names ( \"x\" )", true, "s ( \"x\" )" },
            { "Name", true, "" },
            { "Name \t ", true, "" },
            { "Nam", false, "" },
            { "", false, "" },
            { "Wagon ( x )", false, "" },
        };
        for (const Case& c : cases) {
            // Filled beforehand to show that a failed match leaves the caller's string alone,
            // which lets a chain of tests share one variable.
            std::string rest = "untouched";
            EXPECT_EQ(MatchKeyword(c.line, "Name", rest), c.matches) << c.line;
            EXPECT_EQ(rest, c.matches ? c.rest : "untouched") << c.line;
        }
    }

    TEST(MstsTokens, LeadingTokenValue)
    {
        struct Case {
            std::string rest;
            std::string value;
            std::string keepingBlanks;
        };
        // The first character is dropped whatever it is, which is why "s ( x )" gives "(". A
        // quoted token ends at a quote followed by a blank or at the end of the line; in "(
        // "Quoted")" neither comes, so the quotes and the parenthesis stay.
        const Case cases[] = {
            { "( \"Service One\" 3600 )", "Service One", "Service One" },
            { "( Service1 3600 )", "Service1", "Service1" },
            { "( 1 )", "1", "1" },
            { "( \"Name Ends Line\"", "Name Ends Line", "Name Ends Line" },
            { "", "", "" },
            { "(", "", "" },
            { "( \"Quoted\")", "\"Quoted\")", "\"Quoted\")" },
            { "( \" padded\" 5 )", "padded", " padded" },
            { "( \" padded\"", "padded", "padded" },
            { "( \"a b\" c\" d )", "a b", "a b" },
            { "( \"\" 5 )", "", "" },
            { "(Bare)", "Bare)", "Bare)" },
            { "s ( x )", "(", "(" },
        };
        for (const Case& c : cases) {
            EXPECT_EQ(LeadingTokenValue(c.rest), c.value) << c.rest;
            // The flag keeps the blanks inside the quotes, but only where the closing quote is
            // followed by more text: " padded" at the end of the line is trimmed in both forms.
            EXPECT_EQ(LeadingTokenValue(c.rest, true), c.keepingBlanks) << c.rest;
        }
    }

    // --- The reading pattern on files ------------------------------------------------------------

    class MstsTextReaderTest : public testing::EnvironmentTest {
    protected:
        // A small reader: its keyword table in test order, each value written as "key=value".
        std::vector<std::string> Read(const std::string& body)
        {
            testing::WriteMstsFile("C:\\MSTS\\TRAINS\\TRAINSET\\LOCO\\loco.eng", Header, body);
            std::vector<std::string> values;
            MstsTextReader reader;
            // A file that does not open gives a list that no case expects, so the failure shows as
            // such and is not taken for a file without values.
            if (!reader.Open(env.Msts, "TRAINS\\TRAINSET\\LOCO\\loco.eng"))
                return { "not opened" };
            std::string line, rest;
            // "Raw" keeps its quotes, so the tests can see what BracketedValue returns before
            // StripQuotes works on it. "Wagon" looks only at the rest of its own line, while the
            // other keywords may draw in further lines.
            while (reader.NextLine(line)) {
                if (MatchKeyword(line, "Wagon", rest))
                    values.push_back("Wagon=" + LeadingTokenValue(rest));
                else if (MatchKeyword(line, "Name", rest))
                    values.push_back("Name=" + StripQuotes(reader.BracketedValue(rest)));
                else if (MatchKeyword(line, "Description", rest))
                    values.push_back("Description=" + StripQuotes(reader.BracketedValue(rest)));
                else if (MatchKeyword(line, "Raw", rest))
                    values.push_back("Raw=" + reader.BracketedValue(rest));
            }
            EXPECT_TRUE(reader.AtEnd());
            return values;
        }
    };

    using Values = std::vector<std::string>;

    TEST_F(MstsTextReaderTest, KeywordsAndValueForms)
    {
        // 255 characters fill one chunk exactly, so the text behind them begins the next one. With
        // 15 characters of keyword and opening in front, the first chunk takes 240 of the 290
        // letters and the second the remaining 50.
        const std::string x255(255, 'x');
        const std::string d290(290, 'd');
        struct Case {
            const char* name;
            std::string body;
            Values values;
        };
        // A bracketed value loses its first character and the closing parenthesis, and ends at the
        // first line whose last character is ")". So "Names" gives up its "s" and keeps the "(",
        // and "a (b)" ends its value early, leaving the next line to be read as an ordinary one.
        // No depth is counted, so keywords inside nested blocks match like those outside.
        const Case cases[] = {
            { "a block with a leading token and an indented name",
                "Wagon ( \"GP38 2\" 1\n\t\tName ( \"GP38-2\" )\n)\n",
                { "Wagon=GP38 2", "Name=GP38-2" } },
            { "capitals match", "NAME ( \"Loud\" )\n", { "Name=Loud" } },
            { "a longer word loses its extra letter in place of the parenthesis",
                "Names ( \"x\" )\n", { "Name=( \"x\"" } },
            { "a description over two lines joined by the plus sign",
                "Description ( \"First part, \"+\n\t\"second part\" )\n",
                { "Description=First part, second part" } },
            { "a description continued by a line that begins with the plus sign",
                "Description ( \"at the station.\\n\"\n\t+ \"For details, ask.\" )\n",
                { "Description=at the station.\\nFor details, ask." } },
            { "the value on the line after the keyword",
                "Name\n( \"Next Line\" )\nWagon\n( w 1 )\n", { "Name=Next Line", "Wagon=" } },
            { "a value open at the end of the file is closed", "Name ( \"never closed\n more",
                { "Name=\"never closedmore" } },
            { "a value ends at the first line that ends with a parenthesis",
                "Description ( \"a (b)\nc\" )\nName ( n )\n", { "Description=\"a (b", "Name=n" } },
            { "unquoted continuation lines are glued without a blank", "Raw ( First\n  Second )\n",
                { "Raw=FirstSecond" } },
            { "quotes stay in a value the reader does not strip", "Raw ( \"q\" )\n",
                { "Raw=\"q\"" } },
            { "an empty value", "Name ( )\nRaw ()\n", { "Name=", "Raw=" } },
            { "nesting is not tracked", "Wagon ( w1\n Wagon ( w2\n Name ( inner )\n )\n)\n",
                { "Wagon=w1", "Wagon=w2", "Name=inner" } },
            { "a value longer than a chunk is joined from its chunks",
                "Description ( \"" + d290 + "\" )\n", { "Description=" + d290 } },
            { "a keyword at the start of a second chunk is a keyword",
                x255 + "Name ( \"hidden\" )\n", { "Name=hidden" } },
            { "codes up to 32 are trimmed at both ends", "\x01\x1F Name ( a )\x1F\0\n\t\t\t\n"s,
                { "Name=a" } },
            { "lines that match nothing are skipped", "Comment ( Name ( no ) )\n\n   \n", {} },
        };
        for (const Case& c : cases)
            EXPECT_EQ(Read(c.body), c.values) << c.name;
    }

    TEST_F(MstsTextReaderTest, ReadsToTheEndAndStaysThere)
    {
        testing::WriteMstsFile("C:\\MSTS\\a.con", Header, "one\n  two  \n");
        MstsTextReader reader;
        // Written as a.con and opened as A.CON: names match whatever their capitals.
        ASSERT_TRUE(reader.OpenPath("C:\\MSTS\\A.CON"));
        std::vector<std::string> lines;
        std::string line;
        while (reader.NextLine(line))
            lines.push_back(line);
        // The header and the empty line after it come back as ordinary lines, so a caller passes
        // over them only because they match no keyword. The line feed at the very end does not add
        // another empty line.
        EXPECT_EQ(lines, (Values { Header, "", "one", "two" }));
        EXPECT_TRUE(reader.AtEnd());
        EXPECT_FALSE(reader.NextLine(line));
        // With no further line to fetch, an open value is closed with what it has, so the call
        // returns and does not wait for a parenthesis.
        EXPECT_EQ(reader.BracketedValue("( open"), "open") << "the end closes a value at once";
    }

    TEST_F(MstsTextReaderTest, AFileThatDoesNotOpenReadsNothing)
    {
        MstsTextReader reader;
        EXPECT_FALSE(reader.Open(env.Msts, "TRAINS\\CONSISTS\\missing.con"));
        EXPECT_TRUE(reader.AtEnd());
        std::string line = "old";
        // A failed read empties the line as well, so text from an earlier read cannot be taken for
        // a new one.
        EXPECT_FALSE(reader.NextLine(line));
        EXPECT_EQ(line, "");
    }

    // The platform's limit: a full path of more than 259 characters does not open, even when the
    // file is there. Characters count, not bytes.
    TEST_F(MstsTextReaderTest, AFullPathOverTheLimitDoesNotOpen)
    {
        const std::string folders = std::string(100, 'A') + "\\" + std::string(100, 'B') + "\\";
        struct Case {
            std::string name;
            bool opens;
        };
        // One character of two bytes. Three of them with 42 letters and ".eng" make 49 characters,
        // as many as in the first case but three bytes more.
        const std::string e = "\xC3\xA9";
        const Case cases[] = {
            { std::string(45, 'n') + ".eng", true }, // 259 characters
            { std::string(46, 'n') + ".eng", false }, // 260
            { e + e + e + std::string(42, 'n') + ".eng", true }, // 259 characters, 262 bytes
        };
        for (const Case& c : cases) {
            const std::string relative = folders + c.name;
            // The file is written in every case, so a refusal can only come from the length of the
            // path and not from a missing file.
            testing::WriteMstsFile(std::string(env.Msts) + "\\" + relative, Header, "Name ( x )\n");
            MstsTextReader reader;
            // Both ways of opening are held to the same limit, which applies to the full path,
            // even when only the relative part was passed in.
            EXPECT_EQ(reader.Open(env.Msts, relative), c.opens) << c.name;
            EXPECT_EQ(reader.OpenPath(std::string(env.Msts) + "\\" + relative), c.opens) << c.name;
        }
    }

    TEST_F(MstsTextReaderTest, OpenLetsPendingMessagesRunFirstWhileBusy)
    {
        Program().BusyMode = true;
        // The file comes into being only when pending events are handled, so the Open below can
        // succeed only if it lets them run before it looks for the file.
        env.window.onProcessEvents
            = [] { testing::WriteMstsFile("C:\\MSTS\\late.srv", Header, ""); };
        MstsTextReader reader;
        EXPECT_TRUE(reader.Open(env.Msts, "late.srv"));
        EXPECT_EQ(env.window.pendingEventRuns, 1);

        EXPECT_TRUE(reader.OpenPath("C:\\MSTS\\late.srv"));
        // The count stays at 1 although the program is still busy: the pause belongs to Open and
        // not to OpenPath.
        EXPECT_EQ(env.window.pendingEventRuns, 1) << "a full path opens without a pause";

        Program().BusyMode = false;
        EXPECT_TRUE(reader.Open(env.Msts, "late.srv"));
        EXPECT_EQ(env.window.pendingEventRuns, 1) << "no pause when not busy";
    }

} // namespace
} // namespace quenby
