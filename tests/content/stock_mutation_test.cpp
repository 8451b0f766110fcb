// Broken input for the stock and consist readers and the stock scanners: every reader must return
// on truncated files, keywords at the end of a file, numbers out of range or missing, and files of
// another kind. The watchdog of the fixture turns a reader that loops into a failure.

#include "content/consist_reader.h"
#include "content/stock_reader.h"
#include "content/stock_scanners.h"
#include "core/string_list.h"
#include "stock_test_fixture.h"

#include <random>

namespace quenby::testing {
namespace {

    const char* const ENGINE = R"(Wagon ( Dash9
	Type ( Engine )
	WagonShape ( "Dash 9.s" )
	FreightAnim ( "load.s" 0 1 )
	Size ( 3m 4.5m 20.5m )
	PassengerCapacity ( 10 )
	Sound ( "..\\..\\B\\SOUND\\x.sms" )
)
Engine ( Dash9
	Wagon ( Dash9 )
	Type ( Diesel )
	CabView ( ..\..\B\CABVIEW\dash9.cvf )
	Name ( "GE Dash 9" )
	Description ( "A six-axle"+
		" diesel" )
)
)";

    const char* const CONSIST = R"(Train (
	TrainCfg ( "Freight"
		Name ( "Freight train" )
		Engine (
			Flip ( )
			EngineData ( "Dash9" "DASH9" )
		)
		Wagon (
			WagonData ( Box CARS )
		)
	)
)
)";

    const char* const CABVIEW = R"(Tr_CabViewFile (
	CabViewFile ( ..\..\B\CABVIEW\front.ace )
	Graphic ( "..\\..\\B\\CABVIEW\\g.ace" 0 0 )
	FuelCoal ( ..\..\E\coal.ace )
	File ( ..\x.ace )
)
)";

    const char* const SOUND = R"(Tr_SMS (
	Stream (
		File ( "..\\..\\C\\x.wav" -1 ) File ( ..\..\D\y.wav )
		file (
			"..\..\E\horn.wav" -1 )
	)
)
)";

    const char* const KEYWORDS[]
        = { "Name", "Description", "CabView", "PassengerCapacity", "WagonShape", "Wagon", "Type",
              "Engine ", "Engine", "Size", "FreightAnim", "EngineData", "WagonData", "TrainCfg",
              "Flip", "Sound", "File", "Graphic", "CabViewFile", "FuelCoal", "file" };

    class MutationTest : public StockTree {
    protected:
        void SetUp() override
        {
            StockTree::SetUp();
            // Stock the consist names, with cache values that are no numbers or out of range.
            stockCache.Ini.WriteString("DASH9\\Dash9.ENG", "PType", "99999999999999999999");
            stockCache.Ini.WriteString("CARS\\Box.WAG", "PType", "box");
            stockCache.Ini.WriteString("CARS\\Box.WAG", "Name", "");
            WriteMsts("C:\\MSTS\\TRAINS\\TRAINSET\\DASH9\\Dash9.eng", ENGINE);
        }

        // Every reader on the same bytes, each under the name of its own kind of file.
        void RunAll(const std::string& bytes)
        {
            const std::string ts = "TRAINS\\TRAINSET\\A\\";
            for (const char* name : { "m.eng", "CABVIEW\\m.cvf", "SOUND\\m.sms" })
                WriteBytes("C:\\MSTS\\" + ts + name, bytes);
            WriteBytes("C:\\MSTS\\TRAINS\\CONSISTS\\m.con", bytes);

            ItemSet stockItem;
            stockItem.FileName = "A\\m.eng";
            StockInfo stock;
            stock.ForceRead = true;
            EXPECT_TRUE(ReadStock(scope, stockItem, stock, stockCache));

            ItemSet consistItem;
            consistItem.FileName = "m.con";
            ConsistInfo consist;
            StringList ids;
            EXPECT_TRUE(ReadConsist(scope, consistItem, consist, consistCache, stockCache, &ids));
            RecordList<SVIEWModelInfo> vehicles;
            ReadConsistContents("C:\\MSTS\\TRAINS\\CONSISTS\\m.con", &ids, &vehicles);

            StringList files;
            StringList aliases;
            ScanStockReferences(ProgramCollection(), Program().MstsFolder, ts + "m.eng",
                Program().StoreFolder, files, aliases, true);
            ScanCabViewReferences(ProgramCollection(), Program().MstsFolder, ts + "CABVIEW\\m.cvf",
                Program().StoreFolder, aliases, false);
            ScanSoundReferences(ProgramCollection(), Program().MstsFolder, ts + "SOUND\\m.sms",
                Program().StoreFolder, aliases, true, true);
        }
    };

    TEST_F(MutationTest, TruncatedFilesAtEveryCut)
    {
        for (const char* text : { ENGINE, CONSIST, CABVIEW, SOUND }) {
            const std::string whole = Simulator(text);
            for (size_t cut = 0; cut <= whole.size(); cut += 3) {
                SCOPED_TRACE(cut);
                RunAll(whole.substr(0, cut));
            }
        }
    }

    TEST_F(MutationTest, KeywordsAtTheEndOfTheFile)
    {
        for (const char* keyword : KEYWORDS) {
            SCOPED_TRACE(keyword);
            for (const std::string& tail : { std::string(), std::string(" ("), std::string(" ( \""),
                     std::string(" \"..\\"), std::string("\"+") }) {
                RunAll(Simulator(std::string("Wagon ( x\n") + keyword + tail));
                RunAll(Simulator(std::string(keyword) + tail + "\n"));
            }
        }
    }

    TEST_F(MutationTest, NumbersOutOfRangeOrMissing)
    {
        for (const char* line : { "Size ( 1e99999m 1e-99999m 99999999999999999999999999m )",
                 "Size ( m ft in cm + + + )", "Size ( ++++ )", "Size ( )", "Size",
                 "PassengerCapacity ( -1e400 )", "Type ( 12345678901234567890 )", "Type ( )",
                 "EngineData ( )", "WagonData ( \" )", "EngineData ( \"\" \"\" )",
                 "WagonData ( \"a\"\" b )", "FreightAnim ( \" )", "FreightAnim ( \"\" )",
                 "File ( ) ) ) File", "File ( \"\" \" )" }) {
            SCOPED_TRACE(line);
            RunAll(Simulator(std::string(line) + "\n"));
        }
    }

    TEST_F(MutationTest, FilesOfAnotherKindOrNoText)
    {
        std::mt19937 random(11);
        std::string noise(8192, '\0');
        for (char& c : noise)
            c = static_cast<char>(random());
        const std::string cases[] = {
            std::string(),
            std::string("\xFF\xFE"),
            std::string("\xFF\xFE\x00", 3),
            std::string("SIMISA@F\0\0\0\x01\x02\x03", 14),
            noise,
            Simulator(std::string(20000, '(')),
            Simulator(std::string(20000, ')')),
            Simulator(std::string(20000, '"')),
            Simulator("Name " + std::string(100000, 'x')),
            Simulator("Wagon " + std::string(3000, ' ') + "x"),
            Simulator(std::string(CONSIST) + ENGINE + CABVIEW + SOUND),
            Simulator("TrackSections ( 1\n\tTrackSection ( 1\n\t\tSectionSize ( 1.5 10 )\n\t)\n)"),
        };
        for (const std::string& bytes : cases) {
            SCOPED_TRACE(bytes.size());
            RunAll(bytes);
        }
    }

} // namespace
} // namespace quenby::testing
