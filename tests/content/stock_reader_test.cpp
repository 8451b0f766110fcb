/*
 * Checks how wagon and engine files are read into a StockInfo, and what such a read leaves in the
 * stock cache, an INI text held in memory. The tests write a file below the fixture's drive C:,
 * read it by its stock id, then compare the record and the cache section named after that id. A
 * section whose FileDate matches the file answers a later read without parsing, so tests that
 * rewrite one path in a loop set ForceRead, clear the cache or plant an old date. Lot numbers and
 * the rebuild flag are state outside the record, so the test that uses them sets them anew for
 * each table row.
 */
#include "content/stock_reader.h"

#include "core/messages.h"
#include "core/text.h"
#include "stock_test_fixture.h"

#include <cmath>

namespace quenby::testing {
namespace {

    // The PTYPE_ flags are combined as unsigned values while the tests compare a signed PType. The
    // cast keeps both sides of a comparison the same type, and lets a flag in the top bit stand in
    // a braced table row, where an implicit conversion would not compile.
    constexpr int32_t P(uint32_t bits) { return static_cast<int32_t>(bits); }

    // One file body and the description it must give. The body also serves as the failure message,
    // so there is no separate case name.
    struct TextCase {
        const char* body;
        const char* description;
    };

    class StockReaderTest : public StockTree {
    protected:
        // Reads from the one root it is given, so a test knows which copy of a file it gets. Reads
        // within a test share the fixture's stockCache, so an earlier read can answer a later one
        // unless ForceRead is set.
        bool Read(const std::string& root, const std::string& stockId, StockInfo& info)
        {
            ItemSet item;
            item.Folder = "TRAINS\\TRAINSET";
            item.FileName = stockId;
            return ReadStockFile(scope, root, item, info, stockCache);
        }
        // Gives no root, which leaves the reader to choose between the storage and the MSTS
        // folder. Use this form where the search itself or the check of the id is under test.
        bool ReadAny(const std::string& stockId, StockInfo& info)
        {
            ItemSet item;
            item.Folder = "TRAINS\\TRAINSET";
            item.FileName = stockId;
            return ReadStock(scope, item, info, stockCache);
        }
        std::string Key(const std::string& section, const std::string& key)
        {
            return stockCache.Ini.ReadString(section, key, "<none>");
        }
    };

    // An engine as the simulator's tools write it: two blocks, comments, physics, a description
    // continued with "+, a shape name with blanks, three sizes.
    const char* const DIESEL_ENGINE = R"(Wagon ( Dash9
	comment ( ** the wagon part ** )
	Type ( Engine )
	WagonShape ( "Dash 9.s" )
	Size ( 3m 4.5m 20.5m )
	Mass ( 180t )
	Sound ( "GenEngDiesel.sms" )
)
Engine ( Dash9
	Wagon ( Dash9 )
	Type ( Diesel )
	MaxPower ( 3000kW )
	CabView ( dash9.cvf )
	Name ( "GE Dash 9-44CW" )
	Description ( "A six-axle diesel"+
		" of the nineties" )
)
)";

    // The expected flags join both blocks: the engine flag comes from the wagon part's Type (
    // Engine ), the diesel flag from the engine part. An Engine block by itself does not set the
    // engine flag, as the "engine name differs" row of PARSE_CASES shows.
    TEST_F(StockReaderTest, ReadsAnEngineFileAndCachesWhatListsNeed)
    {
        WriteMsts("C:\\MSTS\\TRAINS\\TRAINSET\\DASH9\\Dash9.eng", DIESEL_ENGINE);
        StockInfo info;
        ASSERT_TRUE(Read(Program().MstsFolder, "DASH9\\Dash9.eng", info));
        EXPECT_EQ(info.PType, P(PTYPE_ENGINE | PTYPE_DIESEL | PTYPE_DRIVEABLE));
        EXPECT_EQ(info.Name, "GE Dash 9-44CW");
        EXPECT_EQ(info.EngineName, "Dash9");
        EXPECT_EQ(info.WagonShape, "Dash 9.s");
        EXPECT_EQ(info.Description, "A six-axle diesel of the nineties");
        // Size is the third of the three measures, here the length 20.5m, not the width or height
        // before it.
        EXPECT_DOUBLE_EQ(static_cast<double>(info.Size), 20.5);
        EXPECT_EQ(info.FileName, "DASH9\\Dash9.eng");
        EXPECT_EQ(info.Folder, "TRAINS\\TRAINSET");

        const std::string section = "DASH9\\Dash9.eng";
        EXPECT_EQ(Key(section, "PType"), std::to_string(info.PType));
        EXPECT_EQ(Key(section, "Name"), "GE Dash 9-44CW");
        // The stored date is what later reads compare with the file to decide whether the section
        // is current. DOS times count in steps of two seconds, so two quick writes of one file can
        // carry the same date.
        EXPECT_EQ(stockCache.Ini.ReadInteger(section, "FileDate", 0),
            FileDosDateTime("C:\\MSTS\\TRAINS\\TRAINSET\\DASH9\\Dash9.eng"));
        EXPECT_TRUE(stockCache.Modified);
        // The status text shows the name read from the file, not the stock id.
        EXPECT_EQ(Detail(), Msg("STATUS_TEXT_LOADING_STOCK") + " 'GE Dash 9-44CW'");
    }

    struct ParseCase {
        const char* what;
        const char* body;
        // Compared as a whole, so an extra flag fails the case as well as a missing one. The
        // "differs" flags come from comparing a block's name with the base name without regard to
        // case: "BOX" sets none, "Crate" sets PTYPE_NAME_DIFFERS.
        int32_t pType;
        // The last of the sources found counts: a Name line replaces the wagon name, and with
        // neither of them the stock id stays in place.
        const char* name;
        const char* engineName;
        const char* freightAnim;
        // In metres, 0 when the file has no Size line. 50ft gives 50 * 0.3048 = 15.24, and
        // 14m+60cm gives 14 + 0.6 = 14.6.
        double size;
    };

    // The stock id of every case is CASES\Box.wag, so the base name is "Box".
    const ParseCase PARSE_CASES[] = {
        { "passenger capacity of any value", "Wagon ( Box\nPassengerCapacity ( 0 )\n)",
            P(PTYPE_CARRIAGE), "Box", "", "", 0 },
        { "wagon name equal but for case", "Wagon ( BOX\nType ( Freight )\n)", P(PTYPE_FREIGHT),
            "BOX", "", "", 0 },
        { "wagon name differs", "Wagon ( Crate\n)", P(PTYPE_NAME_DIFFERS), "Crate", "", "", 0 },
        { "engine name differs", "Engine ( Other\n)", P(PTYPE_ENGINE_NAME_DIFFERS),
            "CASES\\Box.wag", "Other", "", 0 },
        { "neither name nor wagon keeps the stock id", "Type ( Tender )", P(PTYPE_TENDER),
            "CASES\\Box.wag", "", "", 0 },
        { "a later Name replaces the wagon name", "Wagon ( Box\nName ( \"Box car\" )\n)", 0,
            "Box car", "", "", 0 },
        { "keywords and type values in any case", "WAGON ( Box\nTYPE ( steam )\nNAME ( N )",
            P(PTYPE_STEAM), "N", "", "", 0 },
        { "a type outside the table gives nothing", "Type ( Caboose )", 0, "CASES\\Box.wag", "", "",
            0 },
        { "quoted freight shape with blanks and numbers", "FreightAnim ( \"coal load.s\" 0 1 )", 0,
            "CASES\\Box.wag", "", "coal load.s", 0 },
        { "bare freight shape", "FreightAnim ( coal.s 0 1 )", 0, "CASES\\Box.wag", "", "coal.s",
            0 },
        { "size in feet", "Size ( 3m 4m 50ft )", 0, "CASES\\Box.wag", "", "", 15.24 },
        { "size as a sum of units", "Size ( 3m 4m 14m+60cm )", 0, "CASES\\Box.wag", "", "", 14.6 },
        { "the last Size line counts", "Size ( 1m 1m 10m )\nSize ( 1m 1m 12m )", 0,
            "CASES\\Box.wag", "", "", 12 },
        { "wagon opener on the next line", "Wagon\n( Box\n)", 0, "Box", "", "", 0 },
        { "name continued on the next line", "Name ( \"Long\"\n\" name\" )", 0, "Long name", "", "",
            0 },
        { "a comment that mentions a keyword is no keyword",
            "comment ( Name ( wrong ) )\nWagon ( Box\n)", 0, "Box", "", "", 0 },
        // The end of the file closes a block opener that never got its "(".
        { "wagon opener without parenthesis at the end", "Type ( Freight )\nWagon Box",
            P(PTYPE_FREIGHT), "Box", "", "", 0 },
        { "engine opener without parenthesis at the end", "Engine Box", 0, "CASES\\Box.wag", "Box",
            "", 0 },
        { "name open at the end", "Name ( \"Unfinished", 0, "\"Unfinished", "", "", 0 },
        // A block opener waits for "(", so the file's last ")" is all it meets: that one is
        // dropped, and the end of the file adds none.
        { "engine opener meeting the last parenthesis", "Comment (\nEngine rebuilt in 1999\n)",
            P(PTYPE_ENGINE_NAME_DIFFERS), "CASES\\Box.wag", "rebuilt in 1999", "", 0 },
        { "wagon opener meeting the last parenthesis", "Comment (\nWagon Crate\n)",
            P(PTYPE_NAME_DIFFERS), "Crate", "", "", 0 },
    };

    TEST_F(StockReaderTest, KeywordTableAndValueForms)
    {
        for (const ParseCase& c : PARSE_CASES) {
            SCOPED_TRACE(c.what);
            WriteMsts("C:\\MSTS\\TRAINS\\TRAINSET\\CASES\\Box.wag", c.body);
            StockInfo info;
            // The cases rewrite one path in quick succession, so the file date may not change.
            // Without the forced read, the section of the case before could answer for this one.
            info.ForceRead = true;
            ASSERT_TRUE(Read(Program().MstsFolder, "CASES\\Box.wag", info));
            EXPECT_EQ(info.PType, c.pType);
            EXPECT_EQ(info.Name, c.name);
            EXPECT_EQ(info.EngineName, c.engineName);
            EXPECT_EQ(info.FreightAnim, c.freightAnim);
            // Converted units are not exact in binary, so lengths are compared within a tolerance
            // instead of for equality.
            EXPECT_NEAR(static_cast<double>(info.Size), c.size, 1e-9);
        }
    }

    // Lines are taken in pieces of 255 characters. The text before the first x is 15 characters
    // long, so the first piece holds 240 of them and the second the other 60 with the closing
    // quote. The description must join them without a gap.
    TEST_F(StockReaderTest, LongLinesArriveInPiecesAndDescriptionsJoinThem)
    {
        const std::string longText(300, 'x');
        // "comment ( " has 10 characters and 245 blanks follow, which fills one piece exactly.
        // "Name" then opens the next piece and is taken for a keyword, although it stands inside a
        // comment. One closing parenthesis is dropped from its value and the other stays.
        WriteMsts("C:\\MSTS\\TRAINS\\TRAINSET\\CASES\\Box.wag",
            "Wagon ( Box\n)\nDescription ( \"" + longText + "\" )\ncomment ( "
                + std::string(245, ' ') + "Name ( wrong ) )");
        StockInfo info;
        ASSERT_TRUE(Read(Program().MstsFolder, "CASES\\Box.wag", info));
        EXPECT_EQ(info.Description, longText);
        // The 255-character piece boundary put "Name" at the start of a line of its own.
        EXPECT_EQ(info.Name, "wrong )");
    }

    // Between quoted parts the plus sign and the blanks around it vanish, whichever line the plus
    // stands on. Without quotes nothing marks the plus as a joiner, so it stays in the text: "one"
    // and "+ two" give "one+ two".
    TEST_F(StockReaderTest, DescriptionsContinueWherePlusSignStands)
    {
        const TextCase cases[] = {
            { "Description ( \"one, \"+\n\"two\" )", "one, two" },
            { "Description ( \"one, \" +\n\"two\" )", "one, two" },
            { "Description ( \"one, \"\n+ \"two\" )", "one, two" },
            { "Description ( one\n+ two )", "one+ two" },
        };
        for (const TextCase& c : cases) {
            WriteMsts("C:\\MSTS\\TRAINS\\TRAINSET\\CASES\\Box.wag", c.body);
            StockInfo info;
            info.ForceRead = true;
            ASSERT_TRUE(Read(Program().MstsFolder, "CASES\\Box.wag", info));
            EXPECT_EQ(info.Description, c.description) << c.body;
        }
    }

    // Takes one section through three reads: a current one answers by itself, a forced read parses
    // but writes nothing, and a newer file date brings a parse and a rewrite.
    TEST_F(StockReaderTest, CurrentCacheEntryIsUsedWithoutParsing)
    {
        const std::string file = "C:\\MSTS\\TRAINS\\TRAINSET\\DASH9\\Dash9.eng";
        WriteMsts(file, DIESEL_ENGINE);
        StockInfo info;
        ASSERT_TRUE(Read(Program().MstsFolder, "DASH9\\Dash9.eng", info));
        // A value the file does not hold shows that the second read came from the cache.
        stockCache.Ini.WriteString("DASH9\\Dash9.eng", "Name", "From the cache");
        // The lot number exists in the cache alone, so parsing the file cannot bring it back. If a
        // rewrite did not carry it over, it would be lost.
        stockCache.Ini.WriteString("DASH9\\Dash9.eng", "LotNumber", "12");
        // Cleared so that the checks below see changes made by the following reads, not by the
        // first read or the two writes above.
        stockCache.Modified = false;

        StockInfo cached;
        cached.Description = "stale";
        ASSERT_TRUE(Read(Program().MstsFolder, "DASH9\\Dash9.eng", cached));
        EXPECT_EQ(cached.Name, "From the cache");
        EXPECT_EQ(cached.LotNumber, "12");
        EXPECT_EQ(cached.PType, info.PType);
        // The cache holds no description, so a read answered from it empties the field, both of
        // the stale text and of what the file says. A caller that needs the description has to
        // force the read.
        EXPECT_EQ(cached.Description, "");
        EXPECT_FALSE(stockCache.Modified);

        // Forced: parsed, but an unchanged file leaves the section alone.
        StockInfo forced;
        forced.ForceRead = true;
        ASSERT_TRUE(Read(Program().MstsFolder, "DASH9\\Dash9.eng", forced));
        EXPECT_EQ(forced.Name, "GE Dash 9-44CW");
        EXPECT_EQ(forced.Description, "A six-axle diesel of the nineties");
        // Even a parsed record takes its lot number from the section.
        EXPECT_EQ(forced.LotNumber, "12");
        EXPECT_FALSE(stockCache.Modified);
        EXPECT_EQ(Key("DASH9\\Dash9.eng", "Name"), "From the cache");

        // A changed file is parsed again and its section rewritten, the lot number carried on.
        Touch(file, 10);
        // ForceRead stays off here: the date moved by ten minutes has to bring the new parse by
        // itself.
        StockInfo changed;
        ASSERT_TRUE(Read(Program().MstsFolder, "DASH9\\Dash9.eng", changed));
        EXPECT_EQ(changed.Name, "GE Dash 9-44CW");
        EXPECT_TRUE(stockCache.Modified);
        EXPECT_EQ(Key("DASH9\\Dash9.eng", "Name"), "GE Dash 9-44CW");
        EXPECT_EQ(Key("DASH9\\Dash9.eng", "LotNumber"), "12");
        // The new date must be stored along with the values, or the section would count as
        // outdated at the next read too.
        EXPECT_EQ(
            stockCache.Ini.ReadInteger("DASH9\\Dash9.eng", "FileDate", 0), FileDosDateTime(file));
    }

    // The stock list reads engines under its ids; a consist's check reads its first engine again
    // under the consist's spelling, perhaps in other letter cases. Whatever the stock list's read
    // left behind, the check must come out as a fresh read of that spelling.
    struct SpellingCase {
        const char* what;
        const char* body;
        const char* listed; // the id the stock list read
        const char* named; // the id the consist names
    };
    // An engine that names nothing keeps its stock id as its name, so the spelling used for the
    // read shows up in the record. A remembered result of the listed spelling would give
    // "DASH9\Dash9.eng" where the consist's "Dash9\dash9.ENG" is due.
    const SpellingCase SPELLING_CASES[] = {
        { "a named engine in other cases", DIESEL_ENGINE, "DASH9\\Dash9.eng", "dash9\\DASH9.ENG" },
        { "an engine that names nothing, same id", "Engine ( Bare\n\tType ( Diesel )\n)",
            "DASH9\\Dash9.eng", "DASH9\\Dash9.eng" },
        { "an engine that names nothing, other cases", "Engine ( Bare\n\tType ( Diesel )\n)",
            "DASH9\\Dash9.eng", "Dash9\\dash9.ENG" },
    };

    // Does the same pair of reads twice, once with what the first read left in ReaderMemo and once
    // with that dropped, and expects no difference between the two.
    TEST_F(StockReaderTest, AConsistsSpellingOfAnEngineReadsAsFresh)
    {
        const std::string file = "C:\\MSTS\\TRAINS\\TRAINSET\\DASH9\\Dash9.eng";
        for (const SpellingCase& c : SPELLING_CASES) {
            SCOPED_TRACE(c.what);
            WriteMsts(file, c.body);
            InvalidateListingCache();
            struct Outcome {
                StockInfo info;
                std::string cacheText;
            };
            Outcome outcomes[2];
            // The flag is also the index into outcomes: 0 is the run that keeps the memo, 1 the
            // run that drops it.
            for (const bool forget : { false, true }) {
                // A new cache for each run, so that the second does not start from sections the
                // first has written.
                CacheFileInfo cache;
                ItemSet item;
                item.Folder = "TRAINS\\TRAINSET";
                item.FileName = c.listed;
                StockInfo listed;
                ASSERT_TRUE(ReadStockFile(scope, Program().MstsFolder, item, listed, cache));
                // A stale section makes the check write what it read.
                cache.Ini.WriteInteger(c.listed, "FileDate", 7);
                if (forget)
                    cache.ReaderMemo.reset();
                item.FileName = c.named;
                Outcome& outcome = outcomes[forget];
                // Keeps the INI section from answering, which leaves the memo as the thing under
                // test.
                outcome.info.ForceRead = true;
                ASSERT_TRUE(ReadStockOncePerCache(scope, item, outcome.info, cache));
                outcome.cacheText = cache.Ini.Text();
            }
            const StockInfo& kept = outcomes[0].info;
            const StockInfo& fresh = outcomes[1].info;
            EXPECT_EQ(kept.PType, fresh.PType);
            EXPECT_EQ(kept.Name, fresh.Name);
            EXPECT_EQ(kept.EngineName, fresh.EngineName);
            EXPECT_EQ(kept.Description, fresh.Description);
            EXPECT_EQ(kept.WagonShape, fresh.WagonShape);
            EXPECT_EQ(kept.Size, fresh.Size);
            // The whole cache text is compared, so a result written under another section name
            // fails even when the two records agree.
            EXPECT_EQ(outcomes[0].cacheText, outcomes[1].cacheText);
        }
    }

    struct LotCase {
        const char* what;
        // The number the run gives to new items; "0" stands for a run without lot numbers.
        const char* nextLot;
        bool rebuild;
        bool existing; // a section (with LotNumber 3) is there already, for an older file date
        // What the record shows. It can differ from the stored key: in a rebuild a new item shows
        // "7" while its section gets no number.
        const char* lotField;
        const char* lotKey;
        // Kept in the version section and written when an item without a number of its own meets a
        // run that has one, even if a rebuild then stores none for the item.
        const char* lastLot;
        // Follows from the run and not from the item: true when there is a number and no rebuild,
        // so also for an item that keeps its old number 3.
        bool newAssigned;
    };

    const LotCase LOT_CASES[] = {
        { "no lot numbers given", "0", false, false, "0", "<none>", "<none>", false },
        { "a new item gets the run's number", "7", false, false, "7", "7", "7", true },
        { "an existing item keeps its number", "7", false, true, "3", "3", "<none>", true },
        { "a rebuild gives a new item none", "7", true, false, "7", "<none>", "7", false },
        { "a rebuild keeps an existing number", "7", true, true, "3", "3", "<none>", false },
        { "a rebuild without lot numbers", "0", true, false, "0", "<none>", "<none>", false },
    };

    TEST_F(StockReaderTest, LotNumbers)
    {
        const std::string file = "C:\\MSTS\\TRAINS\\TRAINSET\\CASES\\Box.wag";
        WriteMsts(file, "Wagon ( Box\n)");
        for (const LotCase& c : LOT_CASES) {
            SCOPED_TRACE(c.what);
            // The file is written once and does not change, so a section left by the row before
            // would count as current and end the read before any lot number is dealt with.
            stockCache.Ini.Clear();
            if (c.existing) {
                // A date of 1 does not match the file, so the section is rewritten, yet it is
                // still there to hand on its number.
                stockCache.Ini.WriteInteger("CASES\\Box.wag", "FileDate", 1);
                stockCache.Ini.WriteString("CASES\\Box.wag", "LotNumber", "3");
            }
            Program().Lots.Next = c.nextLot;
            scope.CacheRebuildRunning = c.rebuild;
            // A row that sets this flag would otherwise make the next one seem to set it too.
            Program().Lots.NewStockLotsAssigned = false;
            StockInfo info;
            ASSERT_TRUE(Read(Program().MstsFolder, "CASES\\Box.wag", info));
            EXPECT_EQ(info.LotNumber, c.lotField);
            EXPECT_EQ(Key("CASES\\Box.wag", "LotNumber"), c.lotKey);
            EXPECT_EQ(Key(VERSION_SECTION, "LastLotNumber"), c.lastLot);
            EXPECT_EQ(Program().Lots.NewStockLotsAssigned, c.newAssigned);
        }
        // A first read without lot numbers shows "0"; later reads show the empty key.
        stockCache.Ini.Clear();
        Program().Lots.Next = "0";
        // The last table row leaves the rebuild flag on.
        scope.CacheRebuildRunning = false;
        StockInfo first;
        ASSERT_TRUE(Read(Program().MstsFolder, "CASES\\Box.wag", first));
        // Answered from the section that the first read has just written without a LotNumber key,
        // so "no number" reaches callers in two forms.
        StockInfo again;
        ASSERT_TRUE(Read(Program().MstsFolder, "CASES\\Box.wag", again));
        EXPECT_EQ(first.LotNumber, "0");
        EXPECT_EQ(again.LotNumber, "");
    }

    // The same file lies in both folders in different letter cases and is asked for in a third.
    // The MSTS copy alone has a Size, so a value of 9 would show that the two were mixed.
    TEST_F(StockReaderTest, StorageFolderFirstAndFreshRecords)
    {
        WriteMsts("C:\\MSTS\\TRAINS\\TRAINSET\\Both\\x.wag", "Name ( msts )\nSize ( 1m 1m 9m )");
        WriteMsts("C:\\STORE\\TRAINS\\TRAINSET\\BOTH\\X.WAG", "Name ( store )");
        WriteMsts("C:\\MSTS\\TRAINS\\TRAINSET\\Only\\y.wag", "Name ( only msts )");

        StockInfo info;
        info.ForceRead = true;
        ASSERT_TRUE(ReadAny("both\\x.wag", info));
        EXPECT_EQ(info.Name, "store");
        EXPECT_EQ(info.Size, 0) << "each read starts from a fresh record";

        // Left in the record on purpose: neither value is in the next file, so both must be gone
        // after the read.
        info.Size = 99;
        info.Description = "left over";
        ASSERT_TRUE(ReadAny("ONLY\\Y.wag", info));
        EXPECT_EQ(info.Name, "only msts");
        EXPECT_EQ(info.Size, 0);
        EXPECT_EQ(info.Description, "");

        stockCache.Modified = false;
        // A failed read still resets the record, so the name of the file read before does not
        // linger, and it adds no section for the id.
        EXPECT_FALSE(ReadAny("None\\z.wag", info));
        EXPECT_EQ(info.PType, 0);
        EXPECT_EQ(info.Name, "");
        EXPECT_FALSE(stockCache.Modified);
        EXPECT_FALSE(stockCache.Ini.SectionExists("None\\z.wag"));
    }

    // An id is refused for its form, before the file it leads to matters.
    TEST_F(StockReaderTest, StockIdsThatLeaveTrainsetAreNotFoundAndNeverOpened)
    {
        // Files stand where each bad id would lead, so that only the refusal explains false.
        WriteMsts("C:\\MSTS\\TRAINS\\evil.wag", "Name ( outside )");
        WriteMsts("C:\\evil.wag", "Name ( outside )");
        WriteMsts("C:\\MSTS\\TRAINS\\TRAINSET\\A\\ok.wag", "Name ( inside )");
        // Counted from TRAINS\TRAINSET, one step up reaches the first planted file and three steps
        // the one at the root of the drive. The id with a doubled backslash points at a file that
        // lies inside, and is refused all the same.
        const char* const BAD_IDS[] = { "..\\evil.wag", "..\\..\\..\\evil.wag",
            "A\\..\\..\\evil.wag", "\\evil.wag", "C:\\evil.wag", "A\\\\ok.wag", "" };
        for (const char* id : BAD_IDS) {
            SCOPED_TRACE(id);
            StockInfo info;
            EXPECT_FALSE(ReadAny(id, info));
            EXPECT_FALSE(stockCache.Ini.SectionExists(id));
        }
        // The control: the plain spelling of the same file is read, so the refusals above do not
        // come from a broken setup.
        StockInfo info;
        EXPECT_TRUE(ReadAny("A\\ok.wag", info));
    }

    // A true result says that the file was found, not that it held anything useful. The name then
    // falls back to the stock id and the type stays 0.
    TEST_F(StockReaderTest, BinaryOrOtherKindsOfFileGiveOnlyTheStartValues)
    {
        // The length is given because the text contains zero bytes. Without it the string would
        // end after its first 8 characters instead of 14.
        WriteBytes("C:\\MSTS\\TRAINS\\TRAINSET\\A\\bin.wag",
            std::string("SIMISA@F\0\0\x01\x02\xff\xfe", 14));
        WriteMsts("C:\\MSTS\\TRAINS\\TRAINSET\\A\\dat.wag",
            "TrackSections ( 1\n\tTrackSection ( 1\n\t\tSectionSize ( 1.5 10 )\n\t)\n)");
        for (const char* id : { "A\\bin.wag", "A\\dat.wag" }) {
            SCOPED_TRACE(id);
            StockInfo info;
            ASSERT_TRUE(Read(Program().MstsFolder, id, info));
            EXPECT_EQ(info.Name, id);
            EXPECT_EQ(info.PType, 0);
        }
    }

} // namespace
} // namespace quenby::testing
