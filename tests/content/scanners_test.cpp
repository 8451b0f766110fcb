/*
 * Checks the scanners that follow file references from engines, cab views and sound files into
 * other stock folders. A scan gets the root of the scanned file and the other root, and a target
 * may lie in either. Folders of other stock go to the alias list, relative to TRAINSET, as a whole
 * path or just its first level, and missing targets are reported in the Information pane. Lists
 * and pane keep growing from scan to scan, so tests that loop over cases clear them first.
 */
#include "content/stock_scanners.h"

#include "core/messages.h"
#include "core/string_list.h"
#include "core/text.h"
#include "stock_test_fixture.h"

namespace quenby::testing {
namespace {

    const std::string TS = "TRAINS\\TRAINSET\\";

    // Pane text and expected messages both pass through here, so a break written as \r and one
    // written as \n compare equal.
    std::string Lines(std::string text) { return ReplaceAll(std::move(text), "\r", "\n"); }

    class ScannerTest : public StockTree {
    protected:
        void SetUp() override
        {
            StockTree::SetUp();
            // The content does not matter, just that the files exist. Some targets lie in STORE
            // alone, so they are found only if the other root is searched, and evil.sms lies above
            // both roots.
            for (const char* file :
                { "C:\\MSTS\\TRAINS\\TRAINSET\\B\\SOUND\\x.sms",
                    "C:\\STORE\\TRAINS\\TRAINSET\\A\\Sound\\engine.sms",
                    "C:\\MSTS\\TRAINS\\TRAINSET\\A\\x.sms",
                    "C:\\MSTS\\TRAINS\\TRAINSET\\B\\cabview\\b.cvf",
                    "C:\\MSTS\\TRAINS\\TRAINSET\\B\\cabview\\g.ace",
                    "C:\\MSTS\\TRAINS\\TRAINSET\\D\\x.ace", "C:\\STORE\\TRAINS\\TRAINSET\\C\\x.wav",
                    "C:\\MSTS\\TRAINS\\TRAINSET\\D\\SOUND\\y.wav",
                    "C:\\MSTS\\TRAINS\\TRAINSET\\A\\own.wav", "C:\\MSTS\\SOUND\\horn.wav",
                    "C:\\evil.sms" })
                WriteBytes(file, "x");
            // Sorted lists that ignore duplicates hold each folder once, so the expected aliases
            // are in sorted order, not in the order of the references.
            aliases.SetSorted(true);
            aliases.SetDuplicates(StringList::Duplicates::Ignore);
            firstLevel.SetSorted(true);
            firstLevel.SetDuplicates(StringList::Duplicates::Ignore);
        }

        // The reports in the Information pane, one line break form.
        std::string Report() const { return Lines(env.window.informationPane.Text()); }
        int ReportCount() const
        {
            const std::string text = Report();
            const std::string header = Lines(Msg("GENERAL_NOT_FOUND1"));
            int count = 0;
            for (size_t at = text.find(header); at != std::string::npos;
                 at = text.find(header, at + 1))
                ++count;
            return count;
        }
        std::string MissingText(const std::string& reference, const std::string& neededFor) const
        {
            return Lines(Msg("GENERAL_NOT_FOUND1") + Msg("GENERAL_NOT_FOUND3") + TS + reference
                + "'" + Msg("GENERAL_NOT_FOUND5") + neededFor + "'");
        }

        StringList files;
        StringList aliases;
        StringList firstLevel;
    };

    // The lists full and first are the aliases expected with the scan's last argument true and
    // false; files and reports must be the same for both.
    struct EngineCase {
        const char* what;
        const char* line;
        std::vector<std::string> full;
        std::vector<std::string> first;
        std::vector<std::string> files;
        int reports;
    };

    TEST_F(ScannerTest, EngineReferences)
    {
        // A sound reference starts in the stock's SOUND folder. For A, "..\..\B\SOUND\x.sms" goes
        // up to A, then to TRAINSET, and down to B\SOUND. One "..\" stays in A and gives no alias.
        // A path that climbs out of TRAINSET is dropped without a report, even where evil.sms
        // exists at its end, while a leading backslash or a drive is reported as not found.
        const EngineCase CASES[] = {
            { "doubled backslashes", "Sound ( \"..\\\\..\\\\B\\\\SOUND\\\\x.sms\" )",
                { "B\\SOUND" }, { "B" }, {}, 0 },
            { "slashes", "Sound ( ../../B/SOUND/x.sms )", { "B\\SOUND" }, { "B" }, {}, 0 },
            { "own sound file found in the other root", "Sound ( engine.sms )", {}, {},
                { "TRAINS\\TRAINSET\\A\\Sound\\engine.sms" }, 0 },
            { "own file missing everywhere", "Sound ( missing.sms )", {}, {}, {}, 0 },
            { "three levels climb out of TRAINSET", "Sound ( ..\\..\\..\\x.sms )", {}, {}, {}, 0 },
            { "a climb out through inner parts", "Sound ( ..\\..\\B\\..\\..\\..\\..\\evil.sms )",
                {}, {}, {}, 0 },
            { "cab view with ..\\ in its middle", "CabView ( cab\\..\\..\\..\\B\\CABVIEW\\b.cvf )",
                { "B\\CABVIEW" }, { "B" }, {}, 0 },
            { "one level up is the stock's own folder", "Sound ( ..\\x.sms )", {}, {}, {}, 0 },
            { "one level up and missing", "Sound ( ..\\gone.sms )", {}, {}, {}, 1 },
            { "another stock folder, missing", "Sound ( ..\\..\\B\\SOUND\\gone.sms )", {}, {}, {},
                1 },
            { "a leading backslash", "Sound ( \\evil.sms )", {}, {}, {}, 1 },
            { "a drive", "CabView ( C:\\evil.sms )", {}, {}, {}, 1 },
        };
        const std::string eng = TS + "A\\a.eng";
        for (const EngineCase& c : CASES) {
            SCOPED_TRACE(c.what);
            WriteMsts("C:\\MSTS\\" + eng, std::string("Wagon ( a\n\t") + c.line + "\n)");
            for (bool full : { true, false }) {
                files.Clear();
                aliases.Clear();
                env.window.informationPane.Clear();
                EXPECT_TRUE(ScanStockReferences(ProgramCollection(), Program().MstsFolder, eng,
                    Program().StoreFolder, files, aliases, full));
                EXPECT_EQ(aliases.Items(), full ? c.full : c.first);
                EXPECT_EQ(files.Items(), c.files);
                EXPECT_EQ(ReportCount(), c.reports);
            }
        }
        EXPECT_EQ(Detail(), Msg("STATUS_TEXT_LOADING_STOCK") + " '" + eng + "'");
    }

    TEST_F(ScannerTest, MissingTargetIsReportedWithTheReferenceAsWritten)
    {
        const std::string eng = TS + "A\\a.eng";
        WriteMsts("C:\\STORE\\" + eng,
            "Wagon ( a\n\tSound ( \"..\\\\..\\\\B\\\\SOUND\\\\gone.sms\" )\n)");
        // Here the engine lies in STORE and MSTS is the other root. The backslashes doubled in the
        // file appear single in the report, but the climb is not resolved.
        EXPECT_TRUE(ScanStockReferences(ProgramCollection(), Program().StoreFolder, eng,
            Program().MstsFolder, files, aliases, true));
        EXPECT_NE(Report().find(MissingText("..\\..\\B\\SOUND\\gone.sms", eng)), std::string::npos)
            << Report();
        EXPECT_TRUE(aliases.Empty());
    }

    TEST_F(ScannerTest, CabViewReferencesStartWithTheClimb)
    {
        const std::string cvf = TS + "A\\CABVIEW\\a.cvf";
        // The first reference leads to the existing D\x.ace, but it does not begin with "..\" and
        // so gives no alias here, unlike the engine's cab view line. The last one leaves TRAINSET
        // and is passed over.
        WriteMsts("C:\\MSTS\\" + cvf,
            "Tr_CabViewFile (\n\tCabViewFile ( cab\\..\\..\\..\\D\\x.ace )\n"
            "\tGraphic ( \"..\\\\..\\\\B\\\\CABVIEW\\\\g.ace\" 0 0 )\n"
            "\tFuelCoal ( ..\\..\\E\\gone.ace )\n\tFile ( ..\\..\\..\\outside.ace )\n)");
        EXPECT_TRUE(ScanCabViewReferences(
            ProgramCollection(), Program().MstsFolder, cvf, Program().StoreFolder, aliases, true));
        EXPECT_TRUE(ScanCabViewReferences(ProgramCollection(), Program().MstsFolder, cvf,
            Program().StoreFolder, firstLevel, false));
        EXPECT_EQ(aliases.Items(), (std::vector<std::string> { "B\\CABVIEW" }));
        EXPECT_EQ(firstLevel.Items(), (std::vector<std::string> { "B" }));
        // The pane is not cleared between the two scans, and each reports gone.ace once.
        EXPECT_EQ(ReportCount(), 2);
        EXPECT_NE(Report().find(MissingText("..\\..\\E\\gone.ace", cvf)), std::string::npos);
        EXPECT_EQ(Detail(), Msg("STATUS_TEXT_LOADING_CABVIEW") + " '" + cvf + "'");
    }

    TEST_F(ScannerTest, SoundReferencesAndTheGlobalSoundFolder)
    {
        const std::string sms = TS + "A\\SOUND\\a.sms";
        // E\SOUND\horn.wav does not exist, but the simulator's own SOUND folder has a horn.wav. A
        // lenient scan accepts that one, and a strict scan reports it, which makes 2 reports
        // instead of 1. The file none.wav is in neither place and is reported each time. The plain
        // name plain.wav is not followed, so its absence goes unreported.
        WriteMsts("C:\\MSTS\\" + sms,
            "Tr_SMS (\n\tStream (\n"
            "\t\tFile ( \"..\\\\..\\\\C\\\\x.wav\" -1 ) File ( ..\\..\\D\\SOUND\\y.wav )\n"
            "\t\tfile (\n\t\t\t\"..\\..\\E\\SOUND\\horn.wav\" -1 )\n"
            "\t\tFile ( ..\\..\\E\\SOUND\\none.wav )\n"
            "\t\tFile ( ..\\own.wav )\n\t\tFile ( plain.wav )\n\t)\n)");
        struct Case {
            bool strict;
            bool full;
            std::vector<std::string> aliases;
            int reports;
        };
        const Case CASES[] = {
            { false, true, { "C", "D\\SOUND" }, 1 },
            { true, true, { "C", "D\\SOUND" }, 2 },
            { false, false, { "C", "D" }, 1 },
        };
        for (const Case& c : CASES) {
            SCOPED_TRACE(
                std::string(c.strict ? "strict" : "lenient") + (c.full ? ", full" : ", first"));
            aliases.Clear();
            env.window.informationPane.Clear();
            EXPECT_TRUE(ScanSoundReferences(ProgramCollection(), Program().MstsFolder, sms,
                Program().StoreFolder, aliases, c.strict, c.full));
            EXPECT_EQ(aliases.Items(), c.aliases);
            EXPECT_EQ(ReportCount(), c.reports);
            EXPECT_NE(
                Report().find(MissingText("..\\..\\E\\SOUND\\none.wav", sms)), std::string::npos);
        }
        EXPECT_EQ(Detail(), Msg("STATUS_TEXT_LOADING_SOUND") + " '" + sms + "'");
    }

    TEST_F(ScannerTest, FilesThatDoNotOpenAddAndReportNothing)
    {
        // A file that cannot be opened still counts as success: the scanners return true, and the
        // caller learns nothing from lists or pane.
        const std::string none = TS + "A\\none.eng";
        EXPECT_TRUE(ScanStockReferences(ProgramCollection(), Program().MstsFolder, none,
            Program().StoreFolder, files, aliases, true));
        EXPECT_TRUE(ScanCabViewReferences(
            ProgramCollection(), Program().MstsFolder, none, Program().StoreFolder, aliases, true));
        EXPECT_TRUE(ScanSoundReferences(ProgramCollection(), Program().MstsFolder, none,
            Program().StoreFolder, aliases, true, true));
        EXPECT_TRUE(files.Empty());
        EXPECT_TRUE(aliases.Empty());
        EXPECT_EQ(env.window.informationPane.LineCount(), 0);
    }

} // namespace
} // namespace quenby::testing
