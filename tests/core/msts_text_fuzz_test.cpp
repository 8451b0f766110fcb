// No file from outside may crash or hang a reader: the reading pattern runs over many broken
// copies of valid files (cut short, bytes flipped, parentheses and quotes put in, the mark taken
// away, lines doubled or made huge, invalid UTF-16, binary data), each under a watchdog.

#include "core/msts_text.h"
#include "tests/support/msts_files.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace quenby {
namespace {

    // Ends the whole program when one case takes longer than its time: a hang must fail the run
    // rather than stall it.
    class Watchdog {
    public:
        // The watching thread starts during construction, and its function reads the other members
        // at once, so they must already be initialised by then.
        explicit Watchdog(std::chrono::seconds perCase)
            : m_perCase(perCase)
            , m_thread([this] { Watch(); })
        {
        }
        ~Watchdog()
        {
            {
                // The flag is set under the lock so that the watcher cannot test it, find it false
                // and then fall asleep just as the wake-up passes by. The inner block releases the
                // lock before the wake-up, so the woken thread can take it straight away.
                std::lock_guard lock(m_mutex);
                m_done = true;
            }
            m_wake.notify_all();
            // Needed before the members go away: the thread still uses the mutex and the condition
            // variable, and destroying a std::thread that was not joined ends the program.
            m_thread.join();
        }
        void Arm(const std::string& caseName)
        {
            // Name, deadline and generation change together under the lock, so the watcher does
            // not see one case's name beside another's deadline.
            std::lock_guard lock(m_mutex);
            m_case = caseName;
            m_deadline = std::chrono::steady_clock::now() + m_perCase;
            ++m_generation;
        }

    private:
        void Watch()
        {
            // The lock is held throughout except while wait_until sleeps, and that is when Arm and
            // the destructor get in. The copies of generation and deadline taken before sleeping
            // are what the state is compared with afterwards.
            std::unique_lock lock(m_mutex);
            while (!m_done) {
                const auto generation = m_generation;
                const auto deadline = m_deadline;
                m_wake.wait_until(
                    lock, deadline, [&] { return m_done || m_generation != generation; });
                // All three conditions are needed: the program is not shutting down, no newer case
                // has begun since the copies were taken, and the time has really run out.
                if (!m_done && m_generation == generation
                    && std::chrono::steady_clock::now() >= deadline) {
                    // The name is printed first because abort ends the process without unwinding,
                    // so the test framework has no chance to say which case was running.
                    std::fprintf(
                        stderr, "watchdog: the case \"%s\" did not finish\n", m_case.c_str());
                    std::abort();
                }
            }
        }

        std::chrono::seconds m_perCase;
        std::mutex m_mutex;
        std::condition_variable m_wake;
        std::string m_case = "start";
        std::chrono::steady_clock::time_point m_deadline
            = std::chrono::steady_clock::now() + std::chrono::hours(1);
        // Goes up by one with each Arm. A changed number tells the watcher that the case it was
        // timing is over, even when the new case has the same name.
        unsigned m_generation = 0;
        bool m_done = false;
        // Declared last on purpose: members are initialised in the order they are declared, so the
        // mutex, the deadline and the flags exist before the thread starts to use them.
        std::thread m_thread;
    };

    bool IsValidUtf8(const std::string& text)
    {
        size_t i = 0;
        while (i < text.size()) {
            const auto lead = static_cast<unsigned char>(text[i]);
            // The lead byte decides how many continuation bytes follow: C2 to DF take one, E0 to
            // EF two, F0 to F4 three, and ASCII none. Anything else from 80 up, such as a stray
            // continuation byte or C0, cannot begin a character and is refused.
            size_t extra = 0;
            if (lead >= 0xC2 && lead <= 0xDF)
                extra = 1;
            else if (lead >= 0xE0 && lead <= 0xEF)
                extra = 2;
            else if (lead >= 0xF0 && lead <= 0xF4)
                extra = 3;
            else if (lead >= 0x80)
                return false;
            // The last continuation byte would be at i + extra, which has to lie inside the text.
            // A lone C3 at the end gives 0 + 1 >= 1 and is refused; C3 A9 gives 0 + 1 < 2 and goes
            // on.
            if (i + extra >= text.size() && extra > 0)
                return false;
            // Continuation bytes have the bit form 10xxxxxx, which is what masking with C0 leaves
            // to compare.
            for (size_t k = 1; k <= extra; ++k)
                if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                    return false;
            i += extra + 1;
        }
        return true;
    }

    // What one run of the pattern produced. The defaulted comparison covers both the values and
    // the line count, so two runs are equal only if they also split the input into equally many
    // chunks.
    struct PatternResult {
        std::vector<std::string> values;
        size_t lines = 0;
        bool operator==(const PatternResult&) const = default;
    };

    // Units U+DC80..U+DCFF stand for bytes of names that are not UTF-8, and come out as those
    // bytes; text without them must come out as valid UTF-8.
    bool CarriesBytes(const std::string& utf16)
    {
        // Units are little-endian, so the second byte of each pair is the high one: 80 DC is
        // U+DC80 and counts, 41 DC is U+DC41 and does not. An odd byte at the end forms no unit
        // and is ignored.
        for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
            if (static_cast<unsigned char>(utf16[i + 1]) == 0xDC
                && static_cast<unsigned char>(utf16[i]) >= 0x80)
                return true;
        }
        return false;
    }

    // The reading pattern with a small keyword table of both value forms and both converters.
    PatternResult RunPattern(MstsTextReader& reader, bool utf8Only)
    {
        PatternResult result;
        std::string line, rest;
        while (reader.NextLine(line)) {
            // A unit takes at most 3 bytes in UTF-8; a surrogate pair takes 4 bytes for its two
            // units, which is less. 255 units therefore give at most 765 bytes.
            EXPECT_LE(line.size(), 255u * 3) << "a chunk holds at most 255 units";
            if (utf8Only)
                EXPECT_TRUE(IsValidUtf8(line));
            // One line takes one branch at most and so adds at most one value, which Check relies
            // on when it compares the two counts. BracketedValue may read further lines from the
            // same reader, and the loop then goes on after the value.
            if (MatchKeyword(line, "Wagon", rest) || MatchKeyword(line, "Engine", rest)) {
                result.values.push_back("token:" + LeadingTokenValue(rest));
            } else if (MatchKeyword(line, "Name", rest)) {
                result.values.push_back("name:" + StripQuotes(reader.BracketedValue(rest)));
            } else if (MatchKeyword(line, "Description", rest)) {
                result.values.push_back("description:" + StripQuotes(reader.BracketedValue(rest)));
            } else if (MatchKeyword(line, "StartTime", rest)) {
                // The time is a fraction of a day. Broken text has to give a value in this range
                // as well, so the bounds hold for every damaged copy and not only for the seeds.
                const double time = ParseTimeText(reader.BracketedValue(rest));
                EXPECT_TRUE(time >= 0 && time < 1) << time;
                // Turned back into whole seconds so that rounding in the fraction does not show:
                // 12 30 00 is about 0.520833 of a day and comes out as 45000.
                result.values.push_back("time:" + std::to_string(std::lround(time * 86400)));
            } else if (MatchKeyword(line, "Length", rest)) {
                const long double length = ParseLength(reader.BracketedValue(rest));
                EXPECT_FALSE(std::isnan(length));
                result.values.push_back("length:" + std::to_string(static_cast<double>(length)));
            }
        }
        EXPECT_TRUE(reader.AtEnd());
        result.lines = reader.LinesRead();
        return result;
    }

    const std::string Header = "SIMISA@@@@@@@@@@JINX0D0t______";

    // A valid text and the values that the pattern should find in it, in reading order. The broken
    // copies are all made from these.
    struct Seed {
        const char* name;
        std::string body;
        std::vector<std::string> values;
    };

    const std::vector<Seed>& Seeds()
    {
        // The expected values follow from the bodies: 1ft+6in is 0.3048 + 0.1524 = 0.457200, 6 05
        // is 365 minutes or 21900 seconds, and 10cm + 2.5M is 2.600000. The activity's name holds
        // characters of two, three and four UTF-8 bytes, the last of which needs a surrogate pair
        // in UTF-16. Lines such as Size or Comment match no keyword and leave no value.
        static const std::vector<Seed> seeds = {
            { "wagon",
                "Wagon ( \"GP38 2\"\n"
                "\tType ( Engine )\n"
                "\tName ( \"GP38-2 Dash\" )\n"
                "\tSize ( 3m 4.5m 20m )\n"
                "\tLength ( 1ft+6in )\n"
                "\tDescription ( \"A diesel \"+\n"
                "\t\t\"for freight\" )\n"
                "\tComment ( ( nested ( deeper ) ) )\n"
                ")\n"
                "Engine ( GP38\n"
                "\tName ( \"GP38 engine\" )\n"
                "\tStartTime ( 12 30 00 )\n"
                "\tDescription ( \"Line one\"\n"
                "\t\"line two\" )\n"
                ")\n",
                { "token:GP38 2", "name:GP38-2 Dash", "length:0.457200",
                    "description:A diesel for freight", "token:GP38", "name:GP38 engine",
                    "time:45000", "description:Line oneline two" } },
            { "activity",
                "Tr_Activity (\n"
                "\tTr_Activity_Header (\n"
                "\t\tName ( \"Caf\xC3\xA9 \xE2\x82\xAC run \xF0\x9F\x98\x80\" )\n"
                "\t\tDescription ( Unquoted words\n"
                "\t\tgo on here )\n"
                "\t\tStartTime ( 6  05 )\n"
                "\t)\n"
                "\tEngine ( \" Spaced\" 3 )\n"
                "\tLength ( 10cm + 2.5M )\n"
                ")\n",
                { "name:Caf\xC3\xA9 \xE2\x82\xAC run \xF0\x9F\x98\x80",
                    "description:Unquoted wordsgo on here", "time:21900", "token:Spaced",
                    "length:2.600000" } },
        };
        return seeds;
    }

    class MstsTextFuzzTest : public testing::EnvironmentTest {
    protected:
        static constexpr const char* Path = "C:\\MSTS\\TRAINS\\TRAINSET\\FUZZ\\fuzz.wag";

        // Reads the bytes as a file and from memory; both must agree and stay within bounds.
        PatternResult Check(const std::string& caseName, const std::string& bytes)
        {
            watchdog.Arm(caseName);
            testing::WriteBytes(Path, bytes);
            MstsTextReader reader;
            // Opening has to succeed whatever the content is, even for the empty file that a cut
            // at 0 leaves.
            EXPECT_TRUE(reader.OpenPath(Path)) << caseName;
            // Judged from the input, not from the output: only bytes that hold units of the range
            // U+DC80 to U+DCFF may lead to text that is not UTF-8.
            const bool utf8Only = !CarriesBytes(bytes);
            const PatternResult fromFile = RunPattern(reader, utf8Only);
            // The same reader is used again without a fresh one being made, so this also shows
            // that opening resets the position, the end state and the line count left by the first
            // pass.
            reader.OpenMemory(bytes);
            const PatternResult fromMemory = RunPattern(reader, utf8Only);
            EXPECT_EQ(fromFile, fromMemory) << caseName;
            // Every chunk takes at least one unit of two bytes.
            EXPECT_LE(fromFile.lines, bytes.size() / 2) << caseName;
            EXPECT_LE(fromFile.values.size(), fromFile.lines) << caseName;
            ++cases;
            return fromFile;
        }

        Watchdog watchdog { std::chrono::seconds(20) };
        size_t cases = 0;
    };

    std::string Units(const std::u16string& text)
    {
        // Low byte first, and no byte order mark in front, so the result can be put into the
        // middle of a text. An opening parenthesis becomes 28 00.
        std::string out;
        for (char16_t u : text) {
            out += static_cast<char>(u & 0xFF);
            out += static_cast<char>(u >> 8);
        }
        return out;
    }

    // Byte offsets of the line starts of UTF-16LE text (after each line feed unit).
    std::vector<size_t> LineStarts(const std::string& bytes)
    {
        // The first line starts at 2, after the byte order mark. When the text ends with a line
        // feed, the last entry equals the size of the text and starts no line, so a caller takes
        // each line as the span between two neighbouring entries.
        std::vector<size_t> starts { 2 };
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            if (bytes[i] == '\n' && bytes[i + 1] == 0)
                starts.push_back(i + 2);
        return starts;
    }

    TEST_F(MstsTextFuzzTest, TheSeedsReadAsExpected)
    {
        for (const Seed& seed : Seeds())
            EXPECT_EQ(
                Check(seed.name, testing::MstsFileBytes(Header, seed.body)).values, seed.values)
                << seed.name;
    }

    TEST_F(MstsTextFuzzTest, BrokenCopiesNeitherCrashNorHang)
    {
        // The fixed seed makes a failing round repeatable. The standard defines this generator's
        // numbers exactly, whereas the library's distributions may differ between implementations,
        // which the plain remainder below avoids.
        std::mt19937 random(20240611);
        auto below = [&](size_t n) { return n == 0 ? 0 : static_cast<size_t>(random() % n); };
        // The two-byte forms keep the text aligned. The single bytes move everything after them by
        // one, so later units are put together from halves of two neighbours. D800 and DC00 are
        // surrogates without a partner.
        const std::string inserts[] = { Units(u"("), Units(u")"), Units(u"\""), "(", ")", "\"",
            Units(u"\xD800"), Units(u"\xDC00"), Units(u"\"+"), Units(u"\n"), Units(u"\r") };

        for (const Seed& seed : Seeds()) {
            const std::string valid = testing::MstsFileBytes(Header, seed.body);
            const std::string name = seed.name;

            // Cut short everywhere, odd lengths included.
            for (size_t cut = 0; cut < valid.size(); cut += 3)
                Check(name + " cut at " + std::to_string(cut), valid.substr(0, cut));

            for (int round = 0; round < 300; ++round) {
                std::string bytes = valid;
                const size_t flips = 1 + below(8);
                // Overwrites 1 to 8 places with a random byte. The length stays the same, so the
                // units remain aligned and only their values change.
                for (size_t k = 0; k < flips; ++k)
                    bytes[below(bytes.size())] = static_cast<char>(random());
                Check(name + " flipped, round " + std::to_string(round), bytes);
            }

            for (int round = 0; round < 300; ++round) {
                std::string bytes = valid;
                const size_t count = 1 + below(6);
                for (size_t k = 0; k < count; ++k) {
                    const std::string& insert = inserts[below(std::size(inserts))];
                    // The + 1 lets an insertion fall behind the last byte too.
                    bytes.insert(below(bytes.size() + 1), insert);
                }
                Check(name + " inserted, round " + std::to_string(round), bytes);
            }

            for (int round = 0; round < 100; ++round) {
                std::string bytes = valid;
                // Erasing two bytes takes the parenthesis together with its zero high byte and
                // keeps the rest aligned. The position then stays, because the next unit has moved
                // into it; a parenthesis that is kept has to be stepped over, or it would be found
                // again.
                for (size_t at = bytes.find(')'); at != std::string::npos; at = bytes.find(')', at))
                    if (below(2))
                        bytes.erase(at, 2);
                    else
                        at += 2;
                Check(name + " closing parentheses taken away, round " + std::to_string(round),
                    bytes);
            }

            // Without its first two bytes the text has no mark but is still aligned. With three
            // bytes gone, every pair straddles two units. The third copy ends with a mark, where
            // it is just another unit.
            Check(name + " without the mark", valid.substr(2));
            Check(name + " without the mark, one byte off", valid.substr(3));
            Check(name + " with a mark at both ends", valid + valid.substr(0, 2));

            const std::vector<size_t> starts = LineStarts(valid);
            for (size_t line = 0; line + 1 < starts.size(); ++line) {
                const std::string text
                    = valid.substr(starts[line], starts[line + 1] - starts[line]);
                std::string doubled = valid;
                // The three copies go in front of the line itself, so it then stands four times in
                // a row.
                doubled.insert(starts[line], text + text + text);
                Check(name + " line " + std::to_string(line) + " three more times", doubled);

                for (const std::u16string& filler :
                    { std::u16string(u"x"), std::u16string(u"Name ( \""), std::u16string(u" ("),
                        std::u16string(u"\U0001F600") }) {
                    // Each filler's length divides 10,000, so the loop stops at exactly that many
                    // units. Chunks hold 255 units, an odd number, so a run of surrogate pairs
                    // cannot fill them evenly and a pair may meet the edge of a chunk.
                    std::u16string huge;
                    while (huge.size() < 10000)
                        huge += filler;
                    std::string longer = valid;
                    longer.insert(starts[line], Units(huge));
                    Check(name + " line " + std::to_string(line) + " made 10,000 long", longer);
                }
            }
        }
        EXPECT_GT(cases, 0u);
    }

    TEST_F(MstsTextFuzzTest, FilesThatAreNoTextMatchNothing)
    {
        std::mt19937 random(7);
        auto randomBytes = [&](size_t count) {
            std::string bytes(count, '\0');
            for (char& c : bytes)
                c = static_cast<char>(random());
            return bytes;
        };
        // The simulator's compressed form begins with an 8-bit header; binary forms likewise.
        const std::string compressed = std::string("SIMISA@F\x3A\x12\x00\x00@@@@", 16);
        // Odd rounds begin with the compressed form's header and even rounds are random
        // throughout, so both kinds of start get 25 rounds.
        for (int round = 0; round < 50; ++round) {
            const std::string bytes = (round % 2 ? compressed : std::string()) + randomBytes(5000);
            const PatternResult result
                = Check("random bytes, round " + std::to_string(round), bytes);
            // Random units almost never spell a keyword; none in these rounds does.
            EXPECT_TRUE(result.values.empty()) << round;
        }
        Check("all zero", std::string(20000, '\0'));
        // One line feed per unit: 40,000 bytes allow at most 20,000 lines, so this input presses
        // hardest on the line limit in Check.
        Check("all line feeds", Units(std::u16string(20000, u'\n')));
        // A high surrogate lies outside the range that stands for raw bytes, so the reader has to
        // turn even these into valid UTF-8.
        Check("all high surrogates", Units(std::u16string(20000, u'\xD800')));
        Check("all 0xFF", std::string(20001, '\xFF'));
    }

    // Values that never close must not make reading slow: a value open over megabytes of lines, and
    // one megabyte-long line without a break, are read in linear time.
    TEST_F(MstsTextFuzzTest, HugeOpenValuesReadInLinearTime)
    {
        std::string body = "Description ( \"open\n";
        while (body.size() < 4'000'000)
            body += "\t\"more text on another line\"\n";
        const std::string bytes = testing::MstsFileBytes(Header, body);
        // The value opened on the first line has no closing parenthesis, so it takes in all the
        // lines after it and only one value comes back. Each line adds 25 characters once the
        // quotes between the pieces are dropped; about 137,900 lines make some 3.4 million, above
        // the limit checked below.
        const PatternResult result = Check("a value open to the end", bytes);
        ASSERT_EQ(result.values.size(), 1u);
        EXPECT_GT(result.values[0].size(), 3'000'000u);

        // Two 'a' bytes form one unit, U+6161, which takes 3 bytes in UTF-8. Four million of them
        // make two million units with no line feed, so the reader has to split them into chunks by
        // length alone, and a full chunk reaches the 765-byte limit.
        Check("one line of two million units", Units(u"Name ( \"") + std::string(4'000'000, 'a'));
    }

} // namespace
} // namespace quenby
