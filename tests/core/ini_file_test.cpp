/*
 * Checks IniFile as an in-memory INI store: text enters through SetText or from a file, is read
 * and changed by section and key without regard to letter case, and leaves through Text or
 * UpdateFile in one fixed written form. Tables of cases pin down the parsing, number and
 * change-tracking rules, and larger tests repeat them with thousands of sections, very long lines
 * and junk bytes. PlainIni is a slow, simple model of the same behaviour; the random test applies
 * the same changes to both and compares the answers. The tests share no IniFile, and the disk
 * tests first put their files on the fixture's drive.
 */
#include "core/ini_file.h"

#include "core/string_list.h"
#include "core/text.h"
#include "drive_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace quenby {
namespace {

    using testing::DriveFixture;

    // What the text reads as, written back in the file's own form.
    std::string Canonical(std::string_view text)
    {
        // A new IniFile for each call, so nothing read earlier can colour the result. Text that is
        // already in the written form must come back byte for byte, which is how later tests use
        // this helper to prove that output is stable.
        IniFile ini;
        ini.SetText(text);
        return ini.Text();
    }

    TEST(IniFileParse, ReadsTheFormsTheFilesComeIn)
    {
        // One row of the table: a label shown on failure, the text handed to SetText, and the
        // exact text expected back.
        struct Case {
            const char* what;
            std::string input;
            std::string written;
        };
        // The written form is a header, its key=value lines and one empty line, all ended by CR
        // LF. Two rows worth tracing: in "[A] k=1, [B] b=2, [a] K=9 m=3" the third header leads
        // back to A, so K=9 loses to k=1 and m=3 joins A ahead of B. "[B]x=1" does not end in ']',
        // so it is an ordinary line with the key "[B]x", while "[C" has no '=' and is dropped.
        const std::vector<Case> cases = {
            { "CR LF lines", "[A]\r\nk=v\r\n\r\n", "[A]\r\nk=v\r\n\r\n" },
            { "LF lines, no final break", "[A]\nk=v\n[B]\nx=1",
                "[A]\r\nk=v\r\n\r\n[B]\r\nx=1\r\n\r\n" },
            { "CR lines", "[A]\rk=v\r", "[A]\r\nk=v\r\n\r\n" },
            { "blank lines between breaks", "[A]\n\r\n\r\rk=v\n\n", "[A]\r\nk=v\r\n\r\n" },
            { "comments, lines without '=' and lines before any section",
                "x=1\n;c=1\n[A]\n; k=2\nnoequals\n  ;k=3\nk=v\n", "[A]\r\nk=v\r\n\r\n" },
            { "names and values trimmed", "  [  Sec One  ]  \n\t key  name \t=  some value \t\n",
                "[Sec One]\r\nkey  name=some value\r\n\r\n" },
            { "value keeps every '=' after the first", "[A]\na=b=c==\n", "[A]\r\na=b=c==\r\n\r\n" },
            { "empty value", "[A]\nk=\n", "[A]\r\nk=\r\n\r\n" },
            { "repeated section continues the first, first key wins",
                "[A]\nk=1\n[B]\nb=2\n[a]\nK=9\nm=3\n",
                "[A]\r\nk=1\r\nm=3\r\n\r\n[B]\r\nb=2\r\n\r\n" },
            { "repeated key in one section", "[A]\nk=1\nK=2\n", "[A]\r\nk=1\r\n\r\n" },
            { "not a section header", "[A]\n[B]x=1\n[C\n", "[A]\r\n[B]x=1\r\n\r\n" },
            { "empty section name", "[]\nk=v\n", "[]\r\nk=v\r\n\r\n" },
            { "UTF-8 byte-order mark", "\xEF\xBB\xBF[QUENBY_INFORMATION]\nVersion=3.0\n",
                "[QUENBY_INFORMATION]\r\nVersion=3.0\r\n\r\n" },
            { "empty section kept", "[A]\n[B]\nk=v\n", "[A]\r\n\r\n[B]\r\nk=v\r\n\r\n" },
            { "8-bit text as it stands", "[Gare d'\xC3\xA9t\xC3\xA9]\nNom=Tr\xC3\xA8s\n",
                "[Gare d'\xC3\xA9t\xC3\xA9]\r\nNom=Tr\xC3\xA8s\r\n\r\n" },
            { "nothing", "", "" },
            // Lines in the written form but for one thing: only that thing is mended.
            { "written form, repeated key", "[A]\r\nk=1\r\nK=2\r\n\r\n", "[A]\r\nk=1\r\n\r\n" },
            { "written form, blanks around the '='", "[A]\r\nk =v\r\nm= w\r\n\r\n",
                "[A]\r\nk=v\r\nm=w\r\n\r\n" },
            { "written form, a blank ending a value", "[A]\r\nk=v \r\n\r\n", "[A]\r\nk=v\r\n\r\n" },
            { "written form, a comment", "[A]\r\n;k=v\r\nm=1\r\n\r\n", "[A]\r\nm=1\r\n\r\n" },
            { "written form, no empty line after a section", "[A]\r\nk=v\r\n[B]\r\nx=1\r\n\r\n",
                "[A]\r\nk=v\r\n\r\n[B]\r\nx=1\r\n\r\n" },
            { "written form, two empty lines", "[A]\r\nk=v\r\n\r\n\r\n[B]\r\n\r\n",
                "[A]\r\nk=v\r\n\r\n[B]\r\n\r\n" },
            { "written form, a line without '='", "[A]\r\nk=v\r\nnone\r\n\r\n",
                "[A]\r\nk=v\r\n\r\n" },
            { "written form, a lone CR", "[A]\r\nk=v\rm=w\r\n\r\n", "[A]\r\nk=v\r\nm=w\r\n\r\n" },
            { "written form, empty keys and values", "[A]\r\n=v\r\nk=\r\n\r\n",
                "[A]\r\n=v\r\nk=\r\n\r\n" },
        };
        // EXPECT rather than ASSERT, so one failing form does not hide the rows after it; the
        // label tells which form broke.
        for (const Case& c : cases)
            EXPECT_EQ(Canonical(c.input), c.written) << c.what;
    }

    TEST(IniFileLookup, IgnoresCaseAndKeepsTheWrittenCase)
    {
        IniFile ini;
        ini.SetText("[Routes\\Usa1]\nFileDate=123\nName=Marias Pass\n");
        EXPECT_TRUE(ini.SectionExists("ROUTES\\USA1"));
        EXPECT_TRUE(ini.ValueExists("routes\\usa1", "FILEDATE"));
        // "FileDat" and "Routes\Usa" are the beginnings of names that do exist: a match must cover
        // the whole name, not a prefix.
        EXPECT_FALSE(ini.ValueExists("routes\\usa1", "FileDat"));
        EXPECT_FALSE(ini.SectionExists("Routes\\Usa"));
        EXPECT_EQ(ini.ReadString("ROUTES\\usa1", "name", "none"), "Marias Pass");
        EXPECT_EQ(ini.ReadString("ROUTES\\usa1", "missing", "none"), "none");
        EXPECT_EQ(ini.ReadString("missing", "name", "none"), "none");

        // A write through other letters changes the value in place, names as first written.
        ini.WriteString("ROUTES\\USA1", "FILEDATE", "456");
        // A key that is not there yet goes to the end of its section, and a section that is not
        // there yet goes to the end of the file. No separate call creates the section.
        ini.WriteString("routes\\usa1", "New", "x");
        ini.WriteString("Other", "K", "v");
        EXPECT_EQ(ini.Text(),
            "[Routes\\Usa1]\r\nFileDate=456\r\nName=Marias Pass\r\nNew=x\r\n\r\n"
            "[Other]\r\nK=v\r\n\r\n");
        EXPECT_EQ(ini.SectionCount(), 2);
    }

    TEST(IniFileLookup, ReadsNumbersAndFlagsWithDefaults)
    {
        IniFile ini;
        ini.SetText("[S]\nn=42\nneg=-7\nhex=$1F\nblank=\nword=abc\nbig=99999999999\n"
                    "t=1\nf=0\nother=2\n");
        // The two flag columns show where an answer came from. Where they are equal, the stored
        // value decided; where they differ, as for "blank" and "word", the caller's default came
        // back.
        struct Case {
            const char* key;
            int integer; // default 5
            bool flagDefaultFalse;
            bool flagDefaultTrue;
        };
        // "$1F" is hexadecimal, 1 * 16 + 15 = 31. 99999999999 does not fit a 32-bit int, so "big"
        // gives the default 5 rather than a wrapped number. Flags follow the integer: 0 is false,
        // other readable numbers such as 2 or -7 are true, and what cannot be read as an integer
        // leaves the default.
        const std::vector<Case> cases = {
            { "n", 42, true, true },
            { "neg", -7, true, true },
            { "hex", 31, true, true },
            { "blank", 5, false, true },
            { "word", 5, false, true },
            { "big", 5, false, true },
            { "t", 1, true, true },
            { "f", 0, false, false },
            { "other", 2, true, true },
            { "missing", 5, false, true },
        };
        for (const Case& c : cases) {
            EXPECT_EQ(ini.ReadInteger("S", c.key, 5), c.integer) << c.key;
            EXPECT_EQ(ini.ReadBool("S", c.key, false), c.flagDefaultFalse) << c.key;
            EXPECT_EQ(ini.ReadBool("S", c.key, true), c.flagDefaultTrue) << c.key;
        }
        // The number written is wider than 32 bits and must be stored with all its digits, so it
        // is read back as text rather than through ReadInteger. Flags are stored as "0" and "1".
        ini.WriteInteger("S", "n", 1234567890123LL);
        ini.WriteBool("S", "t", false);
        ini.WriteBool("S", "f", true);
        EXPECT_EQ(ini.ReadString("S", "n", ""), "1234567890123");
        EXPECT_EQ(ini.ReadString("S", "t", ""), "0");
        EXPECT_EQ(ini.ReadString("S", "f", ""), "1");
    }

    TEST(IniFileChanges, KeepFileOrderThroughDeletesAndErasures)
    {
        IniFile ini;
        ini.SetText("[A]\na=1\nb=2\nc=3\n[B]\nx=1\n[C]\ny=2\n");
        // Section and key are given in the other letter case and must still hit b=2. The next two
        // calls name a key and a section that do not exist and must leave the text as it was. When
        // "b" is written again below it lands after c, not in its old place.
        ini.DeleteKey("a", "B");
        ini.DeleteKey("a", "zz");
        ini.DeleteKey("zz", "a");
        ini.EraseSection("b");
        ini.EraseSection("nothing");
        ini.WriteString("A", "b", "again");
        // A section erased and written again comes back at the end.
        ini.WriteString("B", "x", "new");
        // The key y belongs to [C], which stood right behind the erased [B]. The B written anew
        // must hold its own x and nothing of its old neighbour.
        EXPECT_FALSE(ini.ValueExists("B", "y"));
        EXPECT_EQ(ini.Text(),
            "[A]\r\na=1\r\nc=3\r\nb=again\r\n\r\n[C]\r\ny=2\r\n\r\n[B]\r\nx=new\r\n\r\n");

        // The lists are added to, not replaced: "before" stays ahead of the section names, and
        // reading the missing section leaves the keys already gathered from A in place. A caller
        // that reuses a list has to clear it first.
        StringList sections, keys, lines;
        sections.Add("before");
        ini.ReadSections(sections);
        ini.ReadSection("a", keys);
        ini.ReadSectionValues("A", lines);
        ini.ReadSection("missing", keys);
        EXPECT_EQ(sections.Items(), (std::vector<std::string> { "before", "A", "C", "B" }));
        EXPECT_EQ(ini.SectionNames(), (std::vector<std::string> { "A", "C", "B" }));
        EXPECT_EQ(keys.Items(), (std::vector<std::string> { "a", "c", "b" }));
        EXPECT_EQ(lines.Items(), (std::vector<std::string> { "a=1", "c=3", "b=again" }));

        ini.Clear();
        EXPECT_EQ(ini.SectionCount(), 0);
        EXPECT_EQ(ini.Text(), "");
        EXPECT_FALSE(ini.SectionExists("A"));
    }

    // A name read from a simulator file can hold a line break; written as it stands it would start
    // a section of its own in the cache.
    TEST(IniFileChanges, LineBreaksInValuesCannotForgeSections)
    {
        IniFile ini;
        ini.WriteString("Loco.eng", "Name", "Dash 9\r[QUENBY_INFORMATION]\nVersion=9.9");
        // The CR and the LF have each become one space, so the would-be header stays inside the
        // value's own line.
        EXPECT_EQ(
            ini.ReadString("Loco.eng", "Name", ""), "Dash 9 [QUENBY_INFORMATION] Version=9.9");
        // Reading the written text again is the real proof: the object in memory could give the
        // right answers while its text still held a second header.
        IniFile reread;
        reread.SetText(ini.Text());
        EXPECT_EQ(reread.SectionNames(), (std::vector<std::string> { "Loco.eng" }));
        EXPECT_FALSE(reread.ValueExists("QUENBY_INFORMATION", "Version"));
    }

    // The size of a full activity or stock cache: every section must be found, and erasing most
    // of them one by one (the stale-section sweep) must leave the rest in order and findable.
    TEST(IniFileLarge, ThirtyThousandSectionsLoadLookUpAndErase)
    {
        // Together with the information section this makes 30001 sections. The text is built
        // exactly in the written form, header, keys, empty line, CR LF throughout, so Text() can
        // be compared with the input itself.
        const int count = 30000;
        std::string text = "[QUENBY_INFORMATION]\r\nVersion=3.0\r\n\r\n";
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            text += "[TRAINS\\TRAINSET\\FOLDER" + n + "\\Wagon" + n + ".wag]\r\nFileDate=" + n
                + "\r\nName=Wagon number " + n + "\r\nMass=" + n + "t\r\n\r\n";
        }
        IniFile ini;
        ini.SetText(text);
        ASSERT_EQ(ini.SectionCount(), count + 1);
        EXPECT_EQ(ini.Text(), text);
        // Lookups use other letter cases than the text for both section and key. ASSERT stops at
        // the first miss, where EXPECT could report tens of thousands of them.
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            const std::string section = "trains\\trainset\\folder" + n + "\\WAGON" + n + ".WAG";
            ASSERT_EQ(ini.ReadInteger(section, "filedate", -1), i);
            ASSERT_EQ(ini.ReadString(section, "NAME", ""), "Wagon number " + n);
        }

        for (int i = 0; i < count; ++i)
            if (i % 10 != 3)
                ini.EraseSection("TRAINS\\TRAINSET\\FOLDER" + std::to_string(i) + "\\Wagon"
                    + std::to_string(i) + ".wag");
        // Erasing whatever does not end in 3 leaves one section in ten: 3, 13, 23 and so on up to
        // 29993. That is 3000, plus the information section.
        ASSERT_EQ(ini.SectionCount(), count / 10 + 1);
        const std::vector<std::string> names = ini.SectionNames();
        ASSERT_EQ(names.size(), static_cast<size_t>(count / 10 + 1));
        EXPECT_EQ(names[0], "QUENBY_INFORMATION");
        // The survivor at position k is number k * 10 + 3, and it stands at names[k + 1] because
        // the information section comes first. For k = 2 that is Wagon23 at names[3]. Checking
        // both the position and the value catches an index that still points to where a section
        // stood before the erasing.
        for (int k = 0; k < count / 10; ++k) {
            const std::string n = std::to_string(k * 10 + 3);
            const std::string section = "TRAINS\\TRAINSET\\FOLDER" + n + "\\Wagon" + n + ".wag";
            ASSERT_EQ(names[static_cast<size_t>(k + 1)], section);
            ASSERT_EQ(ini.ReadInteger(section, "FileDate", -1), k * 10 + 3);
        }
        // Number 4 was among the erased. Written again it must count as new and go last, not
        // return to its old place between 3 and 13.
        EXPECT_FALSE(ini.SectionExists("TRAINS\\TRAINSET\\FOLDER4\\Wagon4.wag"));
        ini.WriteString("TRAINS\\TRAINSET\\FOLDER4\\Wagon4.wag", "FileDate", "7");
        EXPECT_EQ(ini.SectionNames().back(), "TRAINS\\TRAINSET\\FOLDER4\\Wagon4.wag");
        EXPECT_EQ(ini.ReadString("QUENBY_INFORMATION", "Version", ""), "3.0");
    }

    // A section with many keys is looked up through its own index, which must survive deletes
    // and additions in any letter case.
    TEST(IniFileLarge, LargeSectionKeepsItsKeysFindable)
    {
        IniFile ini;
        std::string text = "[List]\n";
        for (int i = 0; i < 2000; ++i)
            text += "Item" + std::to_string(i) + "=" + std::to_string(i * 2) + "\n";
        // Repeats Item7 in other letters, two thousand keys after the first. The first one wins,
        // so the value stays 7 * 2 = 14.
        text += "item7=duplicate\n";
        ini.SetText(text);
        EXPECT_EQ(ini.ReadInteger("LIST", "ITEM7", -1), 14);
        // Removes the even items below 2000, which leaves 1000 odd ones; the next loop adds 2000
        // to 2099 behind them. A key should therefore be found when its number is odd or at least
        // 2000.
        for (int i = 0; i < 2000; i += 2)
            ini.DeleteKey("list", "item" + std::to_string(i));
        for (int i = 2000; i < 2100; ++i)
            ini.WriteInteger("List", "Item" + std::to_string(i), i * 2);
        for (int i = 0; i < 2100; ++i)
            ASSERT_EQ(ini.ValueExists("list", "ITEM" + std::to_string(i)), i % 2 == 1 || i >= 2000)
                << i;
        for (int i = 1; i < 2100; i += 2)
            ASSERT_EQ(ini.ReadInteger("List", "item" + std::to_string(i), -1), i * 2);
        StringList keys;
        ini.ReadSection("List", keys);
        // The 1000 odd keys left come first in their old order, so index 999 is Item1999, and the
        // 100 added keys start at index 1000 with Item2000.
        ASSERT_EQ(keys.Count(), 1000 + 100);
        EXPECT_EQ(keys[0], "Item1");
        EXPECT_EQ(keys[999], "Item1999");
        EXPECT_EQ(keys[1000], "Item2000");
    }

    // Caches come from disks and editors we do not control: no input may crash or hang the reader,
    // and what it reads must write back to something it reads the same way.
    TEST(IniFileDamaged, AnyBytesParseAndWriteBackStably)
    {
        // The seed is fixed, so a failing input comes back the same on the next run.
        std::mt19937 random(20240611);
        std::vector<std::string> inputs;
        // Each size gives two inputs, first evenly spread bytes and then the same buffer refilled
        // from a small set. That set has eleven characters, the last a written-out zero byte, so
        // the index 0 to 10 reaches each of them and stops short of the literal's own terminator.
        // Zero bytes can thus stand in the middle of names and values.
        for (int size : { 1, 7, 64, 1000, 100000 }) {
            std::string junk(static_cast<size_t>(size), '\0');
            for (char& c : junk)
                c = static_cast<char>(random() & 0xFF);
            inputs.push_back(junk);
            // Junk made mostly of the characters the reader looks for.
            for (char& c : junk)
                c = "[]=;\r\n \tab\0"[random() % 11];
            inputs.push_back(junk);
        }
        const std::string good = "[QUENBY_INFORMATION]\r\nVersion=3.0\r\n\r\n[A]\r\nk=v\r\n\r\n";
        // Cuts the text after each byte, from the empty string up to the whole, so that headers,
        // key names, values and CR LF pairs are all broken off halfway at some point.
        for (size_t cut = 0; cut <= good.size(); ++cut)
            inputs.push_back(good.substr(0, cut));
        // Three very long lines for three paths through the reader: a value of 5 MiB, 20 MiB with
        // neither a section nor an '=', and a section name of 1 MiB.
        inputs.push_back("[A]\nk=" + std::string(5 << 20, 'x'));
        inputs.push_back(std::string(20 << 20, 'y'));
        inputs.push_back("[" + std::string(1 << 20, 'z') + "]\nk=v");

        // The first reading may drop or mend things, so the input is not compared with its own
        // output. What must hold is that the output is a fixed point: reading it and writing it
        // again changes nothing.
        for (const std::string& input : inputs) {
            IniFile ini;
            ini.SetText(input);
            const std::string written = ini.Text();
            ASSERT_EQ(Canonical(written), written) << "input of " << input.size() << " bytes";
        }
        IniFile ini;
        ini.SetText("[A]\nk=" + std::string(5 << 20, 'x'));
        EXPECT_EQ(ini.ReadString("A", "k", "").size(), static_cast<size_t>(5 << 20));
        // The header takes 20 bytes, its CR LF 2 and "Version=" 8, so the value fills bytes 30 to
        // 32. A cut at 31 reads "3", at 32 "3.", and from 33 on "3.0"; up to 30 the answer is
        // empty. The same object is loaded again each time, so this also shows that SetText leaves
        // nothing behind from the text before it.
        for (size_t cut = 0; cut <= good.size(); ++cut) {
            ini.SetText(good.substr(0, cut));
            // A version cut short reads as another version, never as a crash or a stray key.
            const std::string version = ini.ReadString("QUENBY_INFORMATION", "Version", "");
            EXPECT_EQ(version, cut >= 33 ? "3.0" : good.substr(30, cut > 30 ? cut - 30 : 0)) << cut;
        }
    }

    // Numbers are read without a copy where they are plain: every form must still read as the
    // general conversion reads it.
    TEST(IniFileLookup, IntegersReadAsTheGeneralConversionReadsThem)
    {
        // The values sit around the edges of a quick path: signs alone or doubled, leading zeros,
        // nine digits that fit an int whatever they are, ten that may not, and both sides of each
        // 32-bit limit. Blanks, hexadecimal forms and trailing letters must come out just as
        // StrToIntDef has them.
        const std::vector<std::string> values = { "0", "-0", "+5", "7", "-7", "123456789",
            "-123456789", "000000042", "1234567890", "2147483647", "2147483648", "-2147483648",
            "-2147483649", "99999999999", " 7", "7 ", "\t-3\t", "$FFFFFFFF", "$1F", "0x10",
            "0X7fffffff", "12a", "1 2", "--1", "+-1", "+", "-", "", "1.5", "\xD9\xA3" };
        // The values go in through WriteString, not SetText, because loading trims blanks while
        // writing keeps them. Loaded from text, " 7" and "7 " would reach the number reader as a
        // plain "7". Two defaults are tried so that a fallback cannot pass for a number that
        // happens to equal one of them.
        IniFile ini;
        for (size_t i = 0; i < values.size(); ++i)
            ini.WriteString("S", "k" + std::to_string(i), values[i]);
        for (size_t i = 0; i < values.size(); ++i)
            for (const int def : { -1, 5 })
                EXPECT_EQ(
                    ini.ReadInteger("s", "K" + std::to_string(i), def), StrToIntDef(values[i], def))
                    << "'" << values[i] << "' default " << def;
    }

    TEST(IniFileLookup, ViewsOfValuesOutliveLaterWrites)
    {
        IniFile ini;
        ini.SetText("[A]\nk=loaded\nn=12\n");
        // The views point at text held by the IniFile, so overwriting a value or erasing its
        // section must not free or reuse the old bytes while the object lives. Storage that moves
        // or recycles values on a write would break callers that keep a view. The test makes no
        // promise for a view held across SetText or Clear.
        const std::string_view loaded = ini.ReadStringView("a", "K", "none");
        ini.WriteString("A", "k", "written");
        const std::string_view written = ini.ReadStringView("A", "k", "none");
        ini.WriteString("A", "k", "again");
        ini.EraseSection("A");
        EXPECT_EQ(loaded, "loaded");
        EXPECT_EQ(written, "written");
        EXPECT_EQ(ini.ReadStringView("A", "k", "none"), "none");
        EXPECT_EQ(ini.ReadStringView("missing", "k", ""), "");
    }

    // A section found once, and a section looked up by name again and again, must read as the
    // file's text read afresh would, whatever happened to the file since.
    TEST(IniFileLookup, FoundSectionsReadAsLookupsByNameAfterAnyChange)
    {
        // The section to look up before the change, and the change itself. The lookup result is
        // kept across the change and must then read what is there now.
        struct Case {
            const char* what;
            const char* section;
            std::function<void(IniFile&)> change;
        };
        // The rows cover the ways a remembered section can go stale. "Late" is looked up while it
        // is missing and must be found once it is written. In the two rows for "B", B stays
        // untouched while thousands of sections are added, or while A in front of it and hundreds
        // behind it go, so its place in the file's tables may shift.
        const std::vector<Case> cases = {
            { "nothing", "A", [](IniFile&) {} },
            { "a key written", "A", [](IniFile& ini) { ini.WriteString("a", "k", "new"); } },
            { "a key deleted", "A", [](IniFile& ini) { ini.DeleteKey("A", "n"); } },
            { "the section erased", "A", [](IniFile& ini) { ini.EraseSection("A"); } },
            { "erased and written again", "A",
                [](IniFile& ini) {
                    ini.EraseSection("A");
                    ini.WriteString("A", "k", "again");
                } },
            { "missing, then written", "Late",
                [](IniFile& ini) { ini.WriteInteger("LATE", "n", 9); } },
            { "thousands of sections added", "B",
                [](IniFile& ini) {
                    for (int i = 0; i < 5000; ++i)
                        ini.WriteString("S" + std::to_string(i), "k", "v");
                } },
            { "many erased, so that the rest move", "B",
                [](IniFile& ini) {
                    for (int i = 0; i < 300; ++i)
                        ini.WriteString("S" + std::to_string(i), "k", "v");
                    ini.EraseSection("A");
                    for (int i = 0; i < 300; ++i)
                        ini.EraseSection("S" + std::to_string(i));
                } },
            { "new text", "A", [](IniFile& ini) { ini.SetText("[a]\nk=other\nn=3\n"); } },
            { "cleared", "A", [](IniFile& ini) { ini.Clear(); } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            IniFile ini;
            ini.SetText("[A]\nk=loaded\nn=12\n[B]\nk=bee\nn=-4\n");
            // Taken before the change on purpose. The comparison after it also looks the section
            // up by name, so that anything kept from a lookup by name is equally out of date once
            // the change is made.
            const IniFile::SectionRef found = ini.FindSection(c.section);
            EXPECT_EQ(ini.ReadStringView(c.section, "k", ""), ini.ReadStringView(found, "k", ""));
            c.change(ini);
            // A new file read from the changed file's own text serves as the answer sheet: it has
            // no earlier lookups to remember. This keeps the rows free of expected values, and the
            // loop compares found section, name and upper-case name against it.
            IniFile fresh;
            fresh.SetText(ini.Text());
            EXPECT_EQ(ini.SectionExists(c.section), fresh.SectionExists(c.section));
            EXPECT_EQ(ini.SectionExists(LowerCase(c.section)), fresh.SectionExists(c.section));
            // "none" is in no row's text, so the default is checked along with the two real keys.
            for (const char* key : { "k", "n", "none" }) {
                const std::string_view expected = fresh.ReadStringView(c.section, key, "def");
                EXPECT_EQ(ini.ReadStringView(found, key, "def"), expected) << key;
                EXPECT_EQ(ini.ReadStringView(c.section, key, "def"), expected) << key;
                EXPECT_EQ(ini.ReadStringView(UpperCase(c.section), key, "def"), expected) << key;
                EXPECT_EQ(ini.ReadInteger(found, key, -1), fresh.ReadInteger(c.section, key, -1))
                    << key;
                EXPECT_EQ(ini.ValueExists(found, key), fresh.ValueExists(c.section, key)) << key;
            }
        }
        // Found in one file, read from another: the other file's section of that name.
        IniFile first;
        // Both files have an A at the same place but with other values. A found section used on
        // another file must not hand out the text of the file it came from.
        first.SetText("[A]\nk=first\n");
        IniFile second;
        second.SetText("[A]\nk=second\n");
        EXPECT_EQ(second.ReadStringView(first.FindSection("A"), "k", ""), "second");
    }

    TEST(IniFileValues, WrittenTextsStayValidAfterMovesAndManyWrites)
    {
        IniFile ini;
        ini.SetText("[A]\nk=loaded\n");
        // Value lengths run through 0 to 39 over and over, so short and empty texts are packed
        // among longer ones. Together with the single value of 100000 bytes written next, this
        // makes the stored text both plentiful and uneven before it is moved.
        for (int i = 0; i < 50000; ++i)
            ini.WriteString(
                "Many", "Key" + std::to_string(i), std::string(static_cast<size_t>(i % 40), 'v'));
        ini.WriteString("Long", "k", std::string(100000, 'L'));
        // Moves once by construction and once by assignment; values loaded from text and values
        // written later must both arrive intact.
        IniFile moved(std::move(ini));
        IniFile assigned;
        assigned = std::move(moved);
        EXPECT_EQ(assigned.ReadString("a", "K", ""), "loaded");
        // 49999 % 40 is 39, so this value has 39 letters. Key0 has the empty text, and getting ""
        // rather than "default" shows that an empty value still counts as present.
        EXPECT_EQ(assigned.ReadString("many", "key49999", ""), std::string(49999 % 40, 'v'));
        EXPECT_EQ(assigned.ReadString("many", "key0", "default"), "");
        EXPECT_EQ(assigned.ReadString("Long", "k", "").size(), 100000u);
    }

    // Sections written in turn, a key at a time, as the readers fill a cache: each keeps its
    // keys in order, whichever section was written last, read or not.
    TEST(IniFileChanges, SectionsWrittenInTurnKeepTheirKeys)
    {
        IniFile ini;
        ini.SetText("[L0]\nk=loaded\n[L1]\nk=loaded\n;c\n[L2]\nk=loaded\n");
        // Reads L1 before the writing starts, while L0 and L2 are still unread, so both states
        // meet the same series of writes.
        ini.ReadString("L1", "k", "");
        const int sections = 40;
        const int keys = 150;
        // The key loop is the outer one, so two writes in a row go to different sections and no
        // section can simply grow at the end of the stored data. In the rounds k = 3, 10, 17 and
        // so on, the key written one round earlier is deleted again: k2, k9, k16.
        for (int k = 0; k < keys; ++k)
            for (int s = 0; s < sections; ++s) {
                const std::string section = (s < 3 ? "L" : "S") + std::to_string(s);
                ini.WriteInteger(section, "k" + std::to_string(k), s * 1000 + k);
                if (k % 7 == 3)
                    ini.DeleteKey(section, "k" + std::to_string(k - 1));
            }
        std::string expected;
        for (int s = 0; s < sections; ++s) {
            expected += "[" + std::string(s < 3 ? "L" : "S") + std::to_string(s) + "]\r\n";
            if (s < 3)
                expected += "k=loaded\r\n";
            // The deleted keys are those with k % 7 == 2. The last key, 149, also leaves 2, but
            // its delete would come in round 150, which does not run, so it stays.
            for (int k = 0; k < keys; ++k)
                if (k % 7 != 2 || k == keys - 1)
                    expected
                        += "k" + std::to_string(k) + "=" + std::to_string(s * 1000 + k) + "\r\n";
            expected += "\r\n";
        }
        EXPECT_EQ(ini.Text(), expected);
        EXPECT_EQ(Canonical(expected), expected);
        // Section 39 and key 149 give 39 * 1000 + 149 = 39149.
        EXPECT_EQ(ini.ReadInteger("s39", "K149", -1), 39149);
    }

    // The file as a plain list of sections and keys, read and changed the obvious way: what
    // the indexed, lazily parsed file must always agree with.
    class PlainIni {
    public:
        // Keys stay in file order, and no two in a section differ only in letter case, because
        // both loading and writing look for the name before adding it.
        struct Section {
            std::string name;
            std::vector<std::pair<std::string, std::string>> keys;
        };

        void SetText(std::string_view text)
        {
            m_sections.clear();
            if (text.substr(0, 3) == "\xEF\xBB\xBF")
                text.remove_prefix(3);
            // Points into m_sections, which may move its elements when it grows. That is harmless
            // here: while loading, a section is added only by a header line, which sets this
            // pointer anew in the same statement. It stays null until the first header, so earlier
            // lines are dropped.
            Section* current = nullptr;
            size_t pos = 0;
            while (pos < text.size()) {
                size_t end = pos;
                while (end < text.size() && text[end] != '\r' && text[end] != '\n')
                    ++end;
                const std::string line = Trim(text.substr(pos, end - pos));
                // Steps over the break: two bytes for CR LF, one for a lone CR or LF. In "a\r\nb"
                // the line ends at 1 and the next starts at 3. Without a final break, pos passes
                // the end of the text and the loop stops.
                pos = end
                    + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
                if (line.empty() || line[0] == ';')
                    continue;
                if (line.size() >= 2 && line[0] == '[' && line.back() == ']') {
                    const std::string name = Trim(line.substr(1, line.size() - 2));
                    current = Find(name);
                    if (!current)
                        current = &m_sections.emplace_back(Section { name, {} });
                    continue;
                }
                // Splits at the first '=', so "a=b=c==" gives the key "a" and the value "b=c==".
                // Both parts are trimmed, and a name already in the section keeps its first value.
                const size_t eq = line.find('=');
                if (!current || eq == std::string::npos)
                    continue;
                const std::string key = Trim(line.substr(0, eq));
                if (!FindKey(*current, key))
                    current->keys.emplace_back(key, Trim(line.substr(eq + 1)));
            }
        }
        void WriteString(const std::string& section, const std::string& key, std::string value)
        {
            // Line breaks become spaces one for one, but blanks at the ends are kept; trimming
            // happens on loading, not on writing.
            for (char& c : value)
                if (c == '\r' || c == '\n')
                    c = ' ';
            Section* s = Find(section);
            if (!s)
                s = &m_sections.emplace_back(Section { section, {} });
            if (auto* entry = FindKey(*s, key))
                entry->second = value;
            else
                s->keys.emplace_back(key, value);
        }
        void DeleteKey(const std::string& section, const std::string& key)
        {
            // The section stays even when its last key goes, and Text then still writes its
            // header.
            if (Section* s = Find(section))
                std::erase_if(s->keys, [&](const auto& e) { return SameText(e.first, key); });
        }
        void EraseSection(const std::string& section)
        {
            std::erase_if(m_sections, [&](const Section& s) { return SameText(s.name, section); });
        }
        void EraseSectionsNotIn(const StringList& keep, const std::string& spare)
        {
            std::erase_if(m_sections, [&](const Section& s) {
                return !keep.Contains(s.name) && !SameText(s.name, spare);
            });
        }
        std::string ReadString(const std::string& section, const std::string& key) const
        {
            const Section* s = const_cast<PlainIni*>(this)->Find(section);
            const auto* entry
                = s ? const_cast<PlainIni*>(this)->FindKey(*const_cast<Section*>(s), key) : nullptr;
            return entry ? entry->second : "<none>";
        }
        std::string Text() const
        {
            std::string out;
            for (const Section& s : m_sections) {
                out += "[" + s.name + "]\r\n";
                for (const auto& [key, value] : s.keys)
                    out += key + "=" + value + "\r\n";
                out += "\r\n";
            }
            return out;
        }

    private:
        // Walks the sections in file order. The pointer holds until a section is added or erased,
        // so callers use it at once.
        Section* Find(const std::string& name)
        {
            for (Section& s : m_sections)
                if (SameText(s.name, name))
                    return &s;
            return nullptr;
        }
        std::pair<std::string, std::string>* FindKey(Section& s, const std::string& key)
        {
            for (auto& entry : s.keys)
                if (SameText(entry.first, key))
                    return &entry;
            return nullptr;
        }
        std::vector<Section> m_sections;
    };

    // Random texts and random changes, in random letter case, checked against the plain file
    // after every step: loading, lazy parsing, the index, moved and erased sections and keys.
    TEST(IniFileRandom, AgreesWithThePlainFileThroughAnyChanges)
    {
        // A fixed seed makes a trial repeatable, so its number and step are enough to return to a
        // failure.
        std::mt19937 random(8);
        // Gives 0 to n - 1; n must not be 0.
        const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
        // Flips the case of about one letter in three and leaves digits alone, so the same section
        // or key turns up under many spellings.
        const auto inCase = [&](std::string text) {
            for (char& c : text)
                if (pick(3) == 0)
                    c = static_cast<char>(std::islower(static_cast<unsigned char>(c))
                            ? std::toupper(c)
                            : std::tolower(c));
            return text;
        };
        // CR LF stands three times to be drawn in three cases out of five, which keeps many lines
        // in the written form while the other breaks are mixed in.
        const std::vector<std::string> breaks = { "\r\n", "\r\n", "\r\n", "\n", "\r" };
        for (int trial = 0; trial < 40; ++trial) {
            // The first twenty trials draw from at most 12 section names, so that repeats,
            // rewrites and erasures of the same section are frequent; the rest allow up to 300,
            // for a larger index.
            const size_t names = 1 + pick(trial < 20 ? 12 : 300);
            const auto section = [&] { return inCase("Sec" + std::to_string(pick(names))); };
            const auto key
                = [&] { return inCase("key" + std::to_string(pick(trial % 3 ? 6 : 40))); };
            std::string text;
            for (size_t line = 0, lines = pick(400); line < lines; ++line) {
                // Of eight draws one is a header, one a comment or an empty line, one a line
                // without '=', and the other five are key lines, some with blanks to trim and some
                // with a value ending in ']'.
                switch (pick(8)) {
                case 0:
                    text += " [ " + section() + " ] ";
                    break;
                case 1:
                    text += pick(2) ? ";" + key() + "=x" : "";
                    break;
                case 2:
                    text += "no equals";
                    break;
                default:
                    text += (pick(4) ? "" : " ") + key() + (pick(4) ? "=" : " = ")
                        + std::to_string(pick(1000)) + (pick(4) ? "" : " [x]");
                }
                text += breaks[pick(breaks.size())];
            }
            SCOPED_TRACE("trial " + std::to_string(trial));
            IniFile ini;
            PlainIni plain;
            ini.SetText(text);
            plain.SetText(text);
            for (int step = 0; step < 600; ++step) {
                const std::string s = section();
                const std::string k = key();
                // Found before the step's change and read after it, so the reference has to follow
                // a section that the step creates, alters or erases.
                const IniFile::SectionRef ref = ini.FindSection(s);
                // Three draws in ten write, one deletes a key, and four only read. Erasing a
                // section comes up about once in 40 steps and a sweep once in 200, since more of
                // them would keep the file nearly empty.
                switch (pick(10)) {
                case 0:
                case 1:
                case 2: {
                    // One value in five has blanks at both ends and a line break inside. In memory
                    // it must read " odd value ", with the outer blanks still there.
                    const std::string value = pick(5) ? std::to_string(pick(100)) : " odd\nvalue ";
                    ini.WriteString(s, k, value);
                    plain.WriteString(s, k, value);
                    break;
                }
                case 3:
                    ini.DeleteKey(s, k);
                    plain.DeleteKey(s, k);
                    break;
                case 4:
                    if (pick(4) == 0) {
                        ini.EraseSection(s);
                        plain.EraseSection(s);
                    }
                    break;
                case 5:
                    if (pick(20) == 0) {
                        StringList keep;
                        // Keeps about half the names, in random letter case, whether or not such a
                        // section exists; section 0 is spared in addition to the list.
                        for (size_t i = 0; i < names; ++i)
                            if (pick(2))
                                keep.Add(inCase("Sec" + std::to_string(i)));
                        keep.SetSorted(true);
                        ini.EraseSectionsNotIn(keep, "SEC0");
                        plain.EraseSectionsNotIn(keep, "SEC0");
                    }
                    break;
                default:
                    break;
                }
                ASSERT_EQ(std::string(ini.ReadStringView(ref, k, "<none>")), plain.ReadString(s, k))
                    << "step " << step;
                ASSERT_EQ(ini.ReadString(s, k, "<none>"), plain.ReadString(s, k))
                    << "step " << step;
                // Writing out the whole file is done after steps 99, 199 and so on up to 599, so
                // between two such points the file goes through many changes without being
                // written.
                if (step % 100 == 99) {
                    ASSERT_EQ(ini.Text(), plain.Text()) << "step " << step;
                    // And once more from what was written, unread (values are trimmed then).
                    IniFile again;
                    // The two reloads are compared with each other and not with the earlier text,
                    // because a value such as " odd value " loses its outer blanks on loading.
                    again.SetText(ini.Text());
                    PlainIni plainAgain;
                    plainAgain.SetText(plain.Text());
                    ASSERT_EQ(again.Text(), plainAgain.Text()) << "step " << step;
                }
            }
            EXPECT_EQ(ini.Text(), plain.Text());
        }
    }

    class IniFileOnDisk : public DriveFixture { };

    TEST_F(IniFileOnDisk, OnlyRealChangesCountAsChanges)
    {
        struct Case {
            const char* what;
            std::function<void(IniFile&)> change;
            bool changed;
        };
        // Writing counts as a change only if the stored text ends up different: f holds "1", so
        // writing true alters nothing. Values are compared with their letter case, so "V" over "v"
        // is a change although names ignore case. A new key with an empty value also counts, since
        // its line is new.
        const std::vector<Case> cases = {
            { "reads", [](IniFile& ini) { ini.ReadString("a", "K", ""), ini.Text(); }, false },
            { "equal values",
                [](IniFile& ini) {
                    ini.WriteString("a", "K", "v");
                    ini.WriteInteger("B", "n", 12);
                    ini.WriteBool("B", "f", true);
                },
                false },
            { "what is not there removed",
                [](IniFile& ini) {
                    ini.DeleteKey("A", "none");
                    ini.DeleteKey("none", "k");
                    ini.EraseSection("none");
                    ini.EraseSectionsNotIn(StringList { "a", "b" }, "");
                },
                false },
            { "a value", [](IniFile& ini) { ini.WriteString("A", "k", "V"); }, true },
            { "a new key with the empty value", [](IniFile& ini) { ini.WriteString("A", "e", ""); },
                true },
            { "a new section", [](IniFile& ini) { ini.WriteString("C", "k", "v"); }, true },
            { "a key deleted", [](IniFile& ini) { ini.DeleteKey("B", "F"); }, true },
            { "a section erased", [](IniFile& ini) { ini.EraseSection("b"); }, true },
            { "a section swept",
                [](IniFile& ini) { ini.EraseSectionsNotIn(StringList { "A" }, ""); }, true },
            { "cleared", [](IniFile& ini) { ini.Clear(); }, true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // The file is put back for each row, because UpdateFile in the row before may have
            // replaced its contents.
            Put("store/x.ini", "[A]\nk=v\n[B]\nn=12\nf=1\n");
            IniFile ini("C:\\store\\x.ini");
            ASSERT_TRUE(ini.Loaded());
            EXPECT_FALSE(ini.Changed());
            c.change(ini);
            EXPECT_EQ(ini.Changed(), c.changed);
            // Succeeds with nothing to save as well, and a successful write clears the changed
            // state.
            ASSERT_TRUE(ini.UpdateFile());
            EXPECT_FALSE(ini.Changed());
        }
        IniFile set;
        // Loading by file name leaves the object unchanged, as the rows above show, but text set
        // by hand has no file behind it yet and so counts as a change.
        set.SetText("[A]\nk=v\n");
        EXPECT_TRUE(set.Changed());
    }

    TEST_F(IniFileOnDisk, LoadsWhenPresentAndWritesCrLfAtomically)
    {
        // A file that is not there is neither loaded nor a failed read, so a caller can tell a
        // first run from a read error. The name is kept for a later UpdateFile.
        IniFile missing("C:\\store\\none.ini");
        EXPECT_FALSE(missing.Loaded());
        EXPECT_FALSE(missing.ReadFailed());
        EXPECT_EQ(missing.FileName(), "C:\\store\\none.ini");

        Put("store/Data.ini", "[A]\nk=v");
        // Opened under other letter case, the path must reach the same Data.ini, and the update
        // below must write back to it. The old text lacked a final break; the update brings the
        // whole file into the written form.
        IniFile ini("C:\\STORE\\data.INI");
        EXPECT_TRUE(ini.Loaded());
        EXPECT_EQ(ini.ReadString("A", "k", ""), "v");
        ini.WriteString("B", "x", "1");
        ASSERT_TRUE(ini.UpdateFile());
        EXPECT_EQ(Get("store/Data.ini"), "[A]\r\nk=v\r\n\r\n[B]\r\nx=1\r\n\r\n");

        IniFile empty("C:\\store\\Data.ini");
        empty.Clear();
        ASSERT_TRUE(empty.UpdateFile());
        EXPECT_EQ(Get("store/Data.ini"), "");

        // No folder to write into: the write fails and nothing appears.
        IniFile nowhere("C:\\store\\no folder\\x.ini");
        nowhere.WriteString("A", "k", "v");
        EXPECT_FALSE(nowhere.UpdateFile());
        EXPECT_FALSE(Exists("store/no folder"));
        // Without a file name there is nowhere to write, and UpdateFile reports failure.
        IniFile unnamed;
        EXPECT_FALSE(unnamed.UpdateFile());
    }

} // namespace
} // namespace quenby
