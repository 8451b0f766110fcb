#include "platform/file_system.h"
#include "platform/utf16_text.h"
#include "tests/support/msts_files.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace quenby {
namespace {

    using testing::EncodeUtf16Le;

    // Little-endian bytes of UTF-16 units, lone surrogates included (which UTF-8 cannot carry).
    std::string Bytes(const std::u16string& units)
    {
        std::string out;
        for (char16_t unit : units) {
            out += static_cast<char>(unit & 0xFF);
            out += static_cast<char>(unit >> 8);
        }
        return out;
    }

    const std::string Bom("\xFF\xFE", 2);

    std::vector<std::string> ReadAll(Utf16LineReader& reader)
    {
        std::vector<std::string> chunks;
        std::string line;
        while (reader.ReadLine(line))
            chunks.push_back(line);
        EXPECT_FALSE(reader.ReadLine(line)) << "the end of the file must stay the end";
        EXPECT_EQ(line, "");
        return chunks;
    }

    std::vector<std::string> ReadAllFromMemory(const std::string& bytes)
    {
        Utf16LineReader reader;
        reader.OpenMemory(bytes);
        return ReadAll(reader);
    }

    using Chunks = std::vector<std::string>;

    struct ReadCase {
        const char* name;
        std::string bytes;
        Chunks chunks;
    };

    TEST(Utf16LineReader, SplitsAtLineFeedsAndAfter255Units)
    {
        const std::string x254(254, 'x');
        const std::string x255(255, 'x');
        const ReadCase cases[] = {
            { "CR LF lines keep their line break", Bom + Bytes(u"abc\r\ndef\r\n"),
                { "abc\r\n", "def\r\n" } },
            { "a last line without a break", Bom + Bytes(u"abc\r\nlast"), { "abc\r\n", "last" } },
            { "a carriage return does not end a read", Bom + Bytes(u"a\rb\rc\n"), { "a\rb\rc\n" } },
            { "bare line feeds", Bom + Bytes(u"\n\nz"), { "\n", "\n", "z" } },
            { "300 characters come as 255 and 45",
                Bom + EncodeUtf16Le(std::string(300, 'y') + "\r\n"),
                { std::string(255, 'y'), std::string(45, 'y') + "\r\n" } },
            { "a line feed as the 256th unit is a chunk of its own",
                Bom + EncodeUtf16Le(x255 + "\nnext"), { x255, "\n", "next" } },
            { "254 characters and a line feed are one chunk", Bom + EncodeUtf16Le(x254 + "\nnext"),
                { x254 + "\n", "next" } },
            { "a CR LF split by the limit", Bom + EncodeUtf16Le(x254 + "\r\n"),
                { x254 + "\r", "\n" } },
            { "a file without a byte-order mark is UTF-16LE all the same", Bytes(u"Name ( x )\r\n"),
                { "Name ( x )\r\n" } },
            { "a byte-order mark later in the file is text",
                Bom
                    + Bytes(u"a\n\xFEFF"
                            u"b"),
                { "a\n",
                    "\xEF\xBB\xBF"
                    "b" } },
            { "an odd trailing byte is ignored", Bom + Bytes(u"ab") + "c", { "ab" } },
            { "a lone odd byte is nothing", Bom + "c", {} },
            { "an empty file", "", {} },
            { "only a byte-order mark", Bom, {} },
            { "characters beyond ASCII", Bom + Bytes(u"\u00E9\u20AC\u0416\n"),
                { "\xC3\xA9\xE2\x82\xAC\xD0\x96\n" } },
            { "line feeds and other characters inside long runs of ASCII",
                Bom
                    + EncodeUtf16Le(std::string(20, 'a') + "\xC3\xA9" + std::string(20, 'b')
                        + "\nccccccc\ndddddddd\neeeeeeeee\n\x7F\x7F\x7F\x7F\x7F\x7F\x7F\xC2\x80"),
                { std::string(20, 'a') + "\xC3\xA9" + std::string(20, 'b') + "\n", "ccccccc\n",
                    "dddddddd\n", "eeeeeeeee\n", "\x7F\x7F\x7F\x7F\x7F\x7F\x7F\xC2\x80" } },
            { "a surrogate pair", Bom + Bytes(u"<\U0001F600>"), { "<\xF0\x9F\x98\x80>" } },
            { "a lone high surrogate",
                Bom
                    + Bytes(u"a\xD800"
                            u"b"),
                { "a\xEF\xBF\xBD"
                  "b" } },
            { "a lone low surrogate",
                Bom
                    + Bytes(u"a\xDC00"
                            u"b"),
                { "a\xEF\xBF\xBD"
                  "b" } },
            { "a byte of a name that is not UTF-8",
                Bom
                    + Bytes(u"caf\xDCE9"
                            u".wag"),
                { "caf\xE9.wag" } },
            { "a high surrogate at the end of the file", Bom + Bytes(u"a\xD83D"),
                { "a\xEF\xBF\xBD" } },
            { "a high surrogate before a line feed", Bom + Bytes(u"\xD83D\nz"),
                { "\xEF\xBF\xBD\n", "z" } },
            { "two high surrogates, then the low one", Bom + Bytes(u"\xD83D\xD83D\xDE00"),
                { "\xEF\xBF\xBD\xF0\x9F\x98\x80" } },
            { "a code unit of zero is kept", Bom + Bytes(std::u16string(u"a\0b", 3)),
                { std::string("a\0b", 3) } },
            { "a pair that would be units 255 and 256 moves to the next chunk whole",
                Bom + EncodeUtf16Le(x254) + Bytes(u"\U0001F600!"), { x254, "\xF0\x9F\x98\x80!" } },
            { "a pair as units 254 and 255 stays",
                Bom + EncodeUtf16Le(std::string(253, 'x')) + Bytes(u"\U0001F600!"),
                { std::string(253, 'x') + "\xF0\x9F\x98\x80", "!" } },
            { "a lone high surrogate as unit 255", Bom + EncodeUtf16Le(x254) + Bytes(u"\xD83D!"),
                { x254 + "\xEF\xBF\xBD", "!" } },
        };
        for (const ReadCase& c : cases)
            EXPECT_EQ(ReadAllFromMemory(c.bytes), c.chunks) << c.name;
    }

    // Reference chunks of a unit sequence without any buffering: after a line feed or 255 units,
    // a surrogate pair kept whole.
    Chunks ModelChunks(const std::u16string& units)
    {
        Chunks chunks;
        std::u16string chunk;
        auto flush = [&] {
            std::string bytes;
            for (char16_t u : chunk) {
                bytes += static_cast<char>(u & 0xFF);
                bytes += static_cast<char>(u >> 8);
            }
            chunks.push_back(Utf16LeBytesToUtf8(bytes));
            chunk.clear();
        };
        for (size_t i = 0; i < units.size(); ++i) {
            const bool pair = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size()
                && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
            if (pair && chunk.size() == 254)
                flush();
            chunk += units[i];
            if (pair)
                chunk += units[++i];
            if (units[i] == u'\n' || chunk.size() == 255)
                flush();
        }
        if (!chunk.empty())
            flush();
        return chunks;
    }

    class Utf16FileTest : public testing::EnvironmentTest { };

    // Three buffers' worth of lines of every length around the limit, with surrogate pairs, so
    // that lines, pairs and the limit fall on the buffer's edges in many ways; and one pair placed
    // exactly across the first edge.
    TEST_F(Utf16FileTest, ChunksAreTheSameAcrossBufferEdges)
    {
        for (size_t pairAt : { size_t(2046), size_t(2047), size_t(2048) }) {
            std::u16string units(pairAt - 1, u'a'); // unit 0 of the file is the byte-order mark
            units += u"\U0001F600";
            for (int length = 1; units.size() < 3 * 2048; length = length % 300 + 37) {
                units += std::u16string(length, u'b');
                if (length % 3 == 0)
                    units += u"\U0001F600";
                units += length % 2 ? u"\r\n" : u"\n";
            }
            const std::string bytes = Bom + Bytes(units);
            ASSERT_EQ(bytes.substr(pairAt * 2, 4), Bytes(u"\U0001F600"));
            testing::WriteBytes("C:\\MSTS\\Edges.txt", bytes);

            Utf16LineReader reader;
            ASSERT_TRUE(reader.Open("c:\\msts\\EDGES.TXT")) << "a Windows path, any case";
            EXPECT_EQ(ReadAll(reader), ModelChunks(units)) << pairAt;
            EXPECT_EQ(ReadAllFromMemory(bytes), ModelChunks(units)) << pairAt;
        }
    }

    TEST_F(Utf16FileTest, OpenFailsForAMissingFileAndReadsNothing)
    {
        Utf16LineReader reader;
        EXPECT_FALSE(reader.Open("C:\\MSTS\\missing.eng"));
        EXPECT_FALSE(reader.IsOpen());
        std::string line = "old";
        EXPECT_FALSE(reader.ReadLine(line));
        EXPECT_EQ(line, "");
        EXPECT_FALSE(reader.Open("Q:\\no drive.eng"));
        ASSERT_TRUE(CreateFolders("C:\\MSTS\\folder.con"));
        EXPECT_FALSE(reader.Open("C:\\MSTS\\folder.con")) << "a folder is no file";
        EXPECT_FALSE(reader.OpenNative(env.HostPath("C:\\MSTS\\folder.con")));
    }

    TEST_F(Utf16FileTest, ReopeningStartsAfresh)
    {
        testing::WriteBytes("C:\\MSTS\\one.txt", Bom + Bytes(u"one\r\nrest"));
        testing::WriteBytes("C:\\MSTS\\two.txt", Bytes(u"two"));
        Utf16LineReader reader;
        ASSERT_TRUE(reader.Open("C:\\MSTS\\one.txt"));
        std::string line;
        ASSERT_TRUE(reader.ReadLine(line));
        ASSERT_TRUE(reader.OpenNative(env.HostPath("C:\\MSTS\\two.txt")));
        EXPECT_EQ(ReadAll(reader), Chunks { "two" });
        reader.Close();
        EXPECT_FALSE(reader.ReadLine(line));
    }

    TEST_F(Utf16FileTest, WriterWritesMarkHeaderAndCrLfLinesThatReadBack)
    {
        const std::string header = "SIMISA@@@@@@@@@@JINX0a0t______";
        const std::vector<std::string> lines = { "", "Tr_Activity (",
            "\tName ( \"Caf\xC3\xA9 \xE2\x82\xAC\" )", "\xF0\x9F\x98\x80", ")" };
        Utf16Writer writer;
        ASSERT_TRUE(writer.Create("C:\\MSTS\\out.act", header));
        for (const std::string& line : lines)
            EXPECT_TRUE(writer.WriteLine(line));
        EXPECT_TRUE(writer.Close());
        EXPECT_FALSE(writer.IsOpen());

        std::string text = header + "\r\n";
        for (const std::string& line : lines)
            text += line + "\r\n";
        EXPECT_EQ(testing::ReadBytes("C:\\MSTS\\out.act"), Bom + EncodeUtf16Le(text));

        Utf16LineReader reader;
        ASSERT_TRUE(reader.Open("C:\\MSTS\\out.act"));
        Chunks expected { header + "\r\n" };
        for (const std::string& line : lines)
            expected.push_back(line + "\r\n");
        EXPECT_EQ(ReadAll(reader), expected);
    }

    TEST_F(Utf16FileTest, WriterReplacesAnExistingFile)
    {
        testing::WriteBytes("C:\\MSTS\\out.srv", std::string(10000, 'z'));
        Utf16Writer writer;
        ASSERT_TRUE(writer.Create("C:\\MSTS\\OUT.SRV", "H"));
        EXPECT_TRUE(writer.Close());
        EXPECT_EQ(testing::ReadBytes("C:\\MSTS\\out.srv"), Bom + Bytes(u"H\r\n"));
    }

    TEST_F(Utf16FileTest, WriterReportsFailure)
    {
        Utf16Writer writer;
        EXPECT_FALSE(writer.Create("C:\\MSTS\\no such folder\\out.act", "H"));
        EXPECT_FALSE(writer.WriteLine("x"));
        EXPECT_FALSE(writer.Close());

        ASSERT_TRUE(CreateFolders("C:\\MSTS\\folder.act"));
        EXPECT_FALSE(writer.Create("C:\\MSTS\\folder.act", "H")) << "a folder is no file";
        // A rewrite renames a new file into place: a device must never be what it replaces.
        SetDriveMap("Z=/");
        EXPECT_FALSE(writer.Create("Z:\\dev\\null", "H"));
        EXPECT_FALSE(writer.Close());
        struct stat status { };
        ASSERT_EQ(::stat("/dev/null", &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode));
    }

    // Whichever step of a rewrite fails, the old file stays whole: never a part of the new text
    // where it was.
    TEST_F(Utf16FileTest, ARewriteThatFailsAtAnyStepLeavesTheOldFileWhole)
    {
        const std::string path = "C:\\MSTS\\ROUTES\\R\\SERVICES\\out.srv";
        const std::string old = testing::MstsFileBytes("SIMISA@@@@@@@@@@JINX0v0t______",
            "Service_Definition (\n" + std::string(5000, 'o') + "\n)");
        testing::WriteBytes(path, old);
        auto rewrite = [&] {
            Utf16Writer writer;
            if (!writer.Create(path, "H"))
                return false;
            for (int i = 0; i < 100; ++i)
                writer.WriteLine("line " + std::to_string(i));
            return writer.Close();
        };
        FaultSwitch& faults = ProgramFileSystem().Faults();
        faults.Arm(FsOp::Any, 0, 0);
        ASSERT_TRUE(rewrite());
        const uint64_t steps = faults.Seen(FsOp::Any);
        faults.Disarm();
        const std::string written = testing::ReadBytes(path);
        ASSERT_GE(steps, 4u) << "at least a write, a flush and a rename";
        for (uint64_t n = 1; n <= steps; ++n) {
            testing::WriteBytes(path, old);
            faults.Arm(FsOp::Any, n, EIO);
            const bool ok = rewrite();
            const bool fired = faults.Fired();
            faults.Disarm();
            // The first count ran on colder listings: the steps after the last real one are done.
            if (!fired) {
                EXPECT_GT(n, 4u);
                break;
            }
            const std::string now = testing::ReadBytes(path);
            EXPECT_TRUE(now == old || now == written) << n;
            if (ok)
                EXPECT_EQ(now, written) << n;
            std::vector<std::string> names;
            for (const FindEntry& entry : FindEntries("C:\\MSTS\\ROUTES\\R\\SERVICES"))
                names.push_back(entry.name);
            EXPECT_EQ(names, std::vector<std::string> { "out.srv" }) << n;
        }
    }

    // A read error is an error, not the end of the file: the reader says so, and gives nothing
    // of the chunk the error cut short.
    TEST_F(Utf16FileTest, AReadErrorIsReportedAndNotTakenForTheEnd)
    {
        std::string text;
        for (int i = 0; i < 2000; ++i)
            text += "line " + std::to_string(i) + "\r\n";
        const std::string path = "C:\\MSTS\\long.txt";
        testing::WriteBytes(path, Bom + EncodeUtf16Le(text));
        ASSERT_TRUE(FileExists(path));
        FaultSwitch& faults = ProgramFileSystem().Faults();
        faults.Arm(FsOp::Read, 0, 0);
        Utf16LineReader reader;
        ASSERT_TRUE(reader.Open(path));
        const size_t all = ReadAll(reader).size();
        const uint64_t reads = faults.Seen(FsOp::Read);
        faults.Disarm();
        ASSERT_EQ(all, 2000u);
        EXPECT_FALSE(reader.Failed());
        ASSERT_GE(reads, 3u);

        faults.Arm(FsOp::Read, reads - 1, EIO);
        ASSERT_TRUE(reader.Open(path));
        std::vector<std::string> chunks;
        std::string line;
        while (reader.ReadLine(line))
            chunks.push_back(line);
        EXPECT_TRUE(faults.Fired());
        faults.Disarm();
        EXPECT_TRUE(reader.Failed());
        EXPECT_LT(chunks.size(), all);
        for (size_t i = 0; i < chunks.size(); ++i)
            ASSERT_EQ(chunks[i], "line " + std::to_string(i) + "\r\n") << "no broken chunk";
        EXPECT_FALSE(reader.ReadLine(line)) << "nothing more after the error";

        reader.Close();
        ASSERT_TRUE(reader.Open(path));
        EXPECT_EQ(ReadAll(reader).size(), all);
        EXPECT_FALSE(reader.Failed()) << "a new opening starts afresh";
    }

    struct ConversionCase {
        const char* name;
        std::string utf8;
        std::string utf16;
    };

    // Host names need not be UTF-8; each byte that is not part of UTF-8 travels as U+DC80..U+DCFF.
    TEST(Utf16Conversion, BytesThatAreNotUtf8TravelAsLoneLowSurrogates)
    {
        const ConversionCase toUtf16[] = {
            { "ASCII and beyond", "a\xC3\xA9\xE2\x82\xAC", Bytes(u"a\u00E9\u20AC") },
            { "four bytes give a surrogate pair", "\xF0\x9F\x98\x80", Bytes(u"\U0001F600") },
            { "a name in a Windows code page", "caf\xE9.wag", Bytes(u"caf\xDCE9.wag") },
            { "a stray continuation byte",
                "a\x80"
                "b",
                Bytes(u"a\xDC80"
                      u"b") },
            { "an overlong form", "\xC0\xAF", Bytes(u"\xDCC0\xDCAF") },
            { "an encoded surrogate", "\xED\xA0\x80", Bytes(u"\xDCED\xDCA0\xDC80") },
            { "beyond U+10FFFF", "\xF4\x90\x80\x80", Bytes(u"\xDCF4\xDC90\xDC80\xDC80") },
            { "a sequence cut short", "\xE2\x82", Bytes(u"\xDCE2\xDC82") },
            { "a sequence cut by another character",
                "\xE2\x82"
                "a",
                Bytes(u"\xDCE2\xDC82"
                      u"a") },
        };
        for (const ConversionCase& c : toUtf16)
            EXPECT_EQ(Utf8ToUtf16LeBytes(c.utf8), c.utf16) << c.name;

        const ConversionCase toUtf8[] = {
            { "a pair", "\xF0\x9F\x98\x80", Bytes(u"\U0001F600") },
            { "a mark is kept as a character", "\xEF\xBB\xBFx", Bytes(u"\xFEFFx") },
            { "an escaped byte", "caf\xE9", Bytes(u"caf\xDCE9") },
            { "a lone low surrogate that stands for no byte", "\xEF\xBF\xBDx", Bytes(u"\xDC00x") },
            { "the last unit below the escapes", "\xEF\xBF\xBD", Bytes(u"\xDC7F") },
            { "the first unit above them", "\xEF\xBF\xBD", Bytes(u"\xDD00") },
            { "a high surrogate at the end", "x\xEF\xBF\xBD", Bytes(u"x\xD800") },
            { "an odd last byte", "x", Bytes(u"x") + "y" },
        };
        for (const ConversionCase& c : toUtf8)
            EXPECT_EQ(Utf16LeBytesToUtf8(c.utf16), c.utf8) << c.name;
    }

    TEST(Utf16Conversion, EveryByteStringComesBackFromUtf16Unchanged)
    {
        std::vector<std::string> names = { "", "plain.eng", "caf\xE9", "\xFF\xFE", "\xC3",
            "\xC3\xA9\xC3", "\xED\xB2\x80", "\xF0\x9F\x98", "\xF0\x9F\x98\x80\x80" };
        std::string everyByte;
        for (int b = 0; b < 256; ++b)
            everyByte += static_cast<char>(b);
        names.push_back(everyByte);
        uint32_t seed = 12345;
        for (int round = 0; round < 200; ++round) {
            std::string name;
            for (int i = 0; i < 40; ++i) {
                seed = seed * 1103515245 + 12345;
                name += static_cast<char>(seed >> 24);
            }
            names.push_back(name);
        }
        for (const std::string& name : names) {
            const std::string utf16 = Utf8ToUtf16LeBytes(name);
            EXPECT_EQ(Utf16LeBytesToUtf8(utf16), name);
            std::string read;
            for (const std::string& chunk : ReadAllFromMemory(Bom + utf16))
                read += chunk;
            EXPECT_EQ(read, name) << "the line reader converts as the rest of the program does";
        }
    }

} // namespace
} // namespace quenby
