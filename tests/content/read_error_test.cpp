// A read error in the middle of a file: every reader that reads a file line by line treats it as
// a file that does not open. Nothing of the part read reaches a record, a list, a report or a
// cache.

#include "content/activity_reader.h"
#include "content/consist_file.h"
#include "content/consist_reader.h"
#include "content/path_reader.h"
#include "content/route_readers.h"
#include "content/stock_reader.h"
#include "content/stock_scanners.h"
#include "content/sview_model_info.h"
#include "core/item_set.h"
#include "tests/content/route_reader_fixture.h"

#include <cerrno>
#include <functional>

namespace quenby::testing {
namespace {

    // Lines no reader looks at, enough of them that the file takes many reads.
    std::string Padding()
    {
        // Each line is 41 characters long, so the hundred come to 4100. That is above the 4096
        // reads the test asks for, even if a character took only one byte in the file.
        std::string lines;
        for (int i = 0; i < 100; ++i)
            lines += "\tzz ( 0123456789 0123456789 0123456789 )\n";
        return lines;
    }

    std::string Joined(const std::vector<std::string>& lines)
    {
        // Every item is followed by a bar, the last one too: a and b give a|b|. An empty list
        // gives no text and a list holding one empty string gives a single bar, so the two differ
        // when outcomes are compared.
        std::string text;
        for (const std::string& line : lines)
            text += line + "|";
        return text;
    }

    std::string Dump(const IniFile& ini) { return ini.Text(); }

    // One reader together with the file it is run on. The test writes header, head, padding and
    // tail as one file and compares only the text that run returns, so a field or list that run
    // leaves out of its text goes unchecked.
    struct ReaderCase {
        const char* name;
        std::string file; // below C:\MSTS
        std::string header;
        std::string head; // before the padding
        std::string tail; // after it: what a read cut short loses
        // Runs the reader on fresh caches and lists; everything it yields, as text.
        std::function<std::string()> run;
    };

    class ReadErrorTest : public RouteReaderTest {
    protected:
        // Dated back, so that the listings stay current from run to run and each run counts
        // the same operations.
        void SettleFolders()
        {
            // Must run after the files are written, because creating a file sets the time of its
            // folder to the present. Only folders are dated back; the files keep their times.
            const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
            for (const auto& entry : std::filesystem::recursive_directory_iterator(env.Root()))
                if (entry.is_directory())
                    std::filesystem::last_write_time(entry.path(), past);
            // Listings taken before the change still go by the old folder times, so they are
            // dropped last and the next run lists afresh.
            InvalidateListingCache();
        }

        // What the run yields, with the messages and reports it left.
        std::string Outcome(const ReaderCase& c)
        {
            // The messages and the information pane belong to the fixture and outlive a run. If
            // they were not cleared first, an outcome would also carry the reports of the run
            // before it.
            env.messages.shown.clear();
            env.window.informationPane.Clear();
            std::string text = c.run();
            text += "\nmessages: " + Joined(env.messages.Texts());
            text += "\nreports: " + env.window.informationPane.Text();
            return text;
        }

        std::string OutcomeWithFault(const ReaderCase& c, FsOp kind, uint64_t nth, bool& fired)
        {
            // Operations are counted from one: nth 1 fails the first of its kind and nth equal to
            // the total fails the last.
            FaultSwitch& faults = ProgramFileSystem().Faults();
            faults.Arm(kind, nth, EIO);
            std::string text = Outcome(c);
            // Taken before Disarm, so that the answer is about this run. A false result means the
            // run ended before its nth operation, and its outcome then says nothing about errors.
            fired = faults.Fired();
            faults.Disarm();
            return text;
        }

        // A dry run that counts the operations of one kind without failing one: the switch is
        // armed with nth 0 and error 0. The total is used as nth for OutcomeWithFault, which works
        // only while both runs carry out the same operations.
        uint64_t Count(const ReaderCase& c, FsOp kind)
        {
            FaultSwitch& faults = ProgramFileSystem().Faults();
            faults.Arm(kind, 0, 0);
            (void)Outcome(c);
            const uint64_t seen = faults.Seen(kind);
            faults.Disarm();
            return seen;
        }
    };

    // Three kinds of outcome are compared for each reader: the file read whole, its opening
    // failed, and one read failed at each of four places. The last kind must equal the second
    // exactly, and the second must differ from the first.
    TEST_F(ReadErrorTest, AFileCutShortByAReadErrorCountsAsOneThatDoesNotOpen)
    {
        const std::string TS = "TRAINS\\TRAINSET\\";
        // Targets for the references in the cases below. From TRAINS\TRAINSET\A\SOUND the
        // reference ..\..\B\SOUND\x.sms leads to the first file, and own.sms is the second. This
        // test writes nothing to the E folder that other references name.
        for (const char* file : { "C:\\MSTS\\TRAINS\\TRAINSET\\B\\SOUND\\x.sms",
                 "C:\\MSTS\\TRAINS\\TRAINSET\\A\\SOUND\\own.sms" })
            WriteBytes(file, "x");

        // Head and tail both hold entries the reader looks for. A reader that kept what it had
        // before the error would show the values of the head, while those of the tail prove that
        // the whole file was read.
        const std::vector<ReaderCase> cases = {
            { "route", "ROUTES\\R1\\R1.trk", TRK_HEADER,
                "Tr_RouteFile (\n\tRouteID ( R1 )\n\tName ( \"Head\" )\n",
                "\tDescription ( \"Tail\" )\n)",
                [] {
                    // The record is new in each run, so a name left in it can only come from this
                    // run. Name and RouteID stand in the head, Description in the tail.
                    RouteInfo info;
                    const bool ok = ReadRouteFile(Msts(), "ROUTES\\R1", "R1.trk", info);
                    return std::to_string(ok) + info.Name + "|" + info.RouteID + "|"
                        + info.Description;
                } },
            { "service", "ROUTES\\R1\\SERVICES\\s.srv", SRV_HEADER,
                "Service_Definition (\n\tSerial ( 1 )\n\tName ( s )\n",
                "\tTrain_Config ( c )\n\tPathID ( p )\n)",
                [] {
                    ServiceInfo info;
                    const bool ok = ReadServiceFile(Msts(), "ROUTES\\R1\\SERVICES\\s.srv", info);
                    return std::to_string(ok) + info.Name + "|" + info.TrainConfig + "|"
                        + info.PathID;
                } },
            { "traffic", "ROUTES\\R1\\TRAFFIC\\t.trf", TRF_HEADER,
                "Traffic_Definition ( t\n\tService_Definition ( a 1\n\t)\n",
                "\tService_Definition ( b 2\n\t)\n)",
                [] {
                    TrafficInfo info;
                    // Service a stands before the padding and b after it. A list filled while
                    // reading would still hold a after an error in the middle.
                    StringList services;
                    const bool ok
                        = ReadTrafficFile(Msts(), "ROUTES\\R1\\TRAFFIC\\t.trf", info, &services);
                    return std::to_string(ok) + info.Name + "|" + Joined(services.Items());
                } },
            { "activity", "ROUTES\\R1\\ACTIVITIES\\a.act", ACT_HEADER,
                "Tr_Activity (\n\tTr_Activity_Header (\n\t\tRouteID ( R1 )\n"
                "\t\tName ( \"Act\" )\n",
                "\t\tPathID ( \"Main\" )\n\t)\n\tTr_Activity_File (\n"
                "\t\tPlayer_Service_Definition ( s\n\t\t)\n\t)\n)",
                [] {
                    ItemSet item;
                    item.Folder = "ROUTES\\R1\\ACTIVITIES";
                    item.FileName = "a.act";
                    // The cache starts empty and its whole text goes into the outcome, so a
                    // section written for a half-read activity shows up even if the record itself
                    // was left alone.
                    CacheFileInfo activities;
                    ActivityInfo info;
                    StringList services;
                    StringList stock;
                    const bool ok = ReadActivityFile(
                        ProgramCollection(), Msts(), item, activities, info, &services, &stock);
                    return std::to_string(ok) + info.Name + "|" + info.PathID + "|" + info.PlayerSrv
                        + "|" + Joined(services.Items()) + "\n" + Dump(activities.Ini);
                } },
            { "consist", "TRAINS\\CONSISTS\\c.con", "SIMISA@@@@@@@@@@JINX0D0t______",
                "Train (\n\tTrainCfg ( \"c\"\n\t\tName ( \"Cons\" )\n"
                "\t\tWagon (\n\t\t\tWagonData ( Box Cars )\n\t\t)\n",
                "\t\tWagon (\n\t\t\tWagonData ( Flat Cars )\n\t\t)\n\t)\n)",
                [this] {
                    ItemSet item;
                    item.FileName = "c.con";
                    CacheFileInfo consists;
                    CacheFileInfo stock;
                    ConsistInfo info;
                    StringList ids;
                    // This list is part of the fixture's scope and not local to the run. Names
                    // added by an earlier run would otherwise turn up in this outcome.
                    scope.MissingStockNames.Clear();
                    const bool ok
                        = ReadConsistFile(scope, Msts(), item, info, consists, stock, &ids);
                    return std::to_string(ok) + info.Name + "|" + std::to_string(info.PType) + "|"
                        + Joined(ids.Items()) + "|" + Joined(scope.MissingStockNames.Items()) + "\n"
                        + Dump(consists.Ini) + Dump(stock.Ini);
                } },
            { "consist contents", "TRAINS\\CONSISTS\\c.con", "SIMISA@@@@@@@@@@JINX0D0t______",
                "Train (\n\tTrainCfg ( \"c\"\n\t\tWagon (\n\t\t\tWagonData ( Box Cars )\n\t\t)\n",
                "\t\tWagon (\n\t\t\tWagonData ( Flat Cars )\n\t\t\tFlip ( )\n\t\t)\n\t)\n)",
                [] {
                    StringList ids;
                    RecordList<SVIEWModelInfo> vehicles;
                    const bool ok = ReadConsistContents(
                        Msts() + "\\TRAINS\\CONSISTS\\c.con", &ids, &vehicles);
                    std::string text = std::to_string(ok) + Joined(ids.Items());
                    // One letter for each vehicle, F when flipped and a dash when not, so the text
                    // shows their number and order as well. The only Flip entry belongs to the
                    // second wagon, after the padding.
                    for (const auto& vehicle : vehicles)
                        text += vehicle->Flip ? "F" : "-";
                    return text;
                } },
            { "stock", TS + "A\\a.wag", "SIMISA@@@@@@@@@@JINX0D0t______",
                "Wagon ( a\n\tType ( Freight )\n", "\tName ( \"Tail name\" )\n)",
                [this] {
                    ItemSet item;
                    item.Folder = "TRAINS\\TRAINSET";
                    item.FileName = "A\\a.wag";
                    CacheFileInfo stock;
                    StockInfo info;
                    const bool ok = ReadStockFile(scope, Msts(), item, info, stock);
                    return std::to_string(ok) + info.Name + "|" + std::to_string(info.PType) + "\n"
                        + Dump(stock.Ini);
                } },
            { "path", "ROUTES\\R1\\PATHS\\p.pat", PAT_HEADER,
                "Serial ( 1 )\nTrackPath (\n\tTrPathName ( \"p\" )\n\tName ( \"Path\" )\n",
                "\tTrPathStart ( \"A\" )\n\tTrPathEnd ( B )\n\tTrPathNodes ( 1\n\t)\n)",
                [this] {
                    PathInfo info;
                    info.Folder = "ROUTES\\R1\\PATHS";
                    info.FileName = "p.pat";
                    CacheFileInfo paths;
                    const bool ok = ReadPathFile(scope, Msts(), info, paths);
                    return std::to_string(ok) + info.Name + "|" + info.PathStart + "|"
                        + info.PathEnd + "|" + std::to_string(info.PType) + "\n" + Dump(paths.Ini);
                } },
            { "stock references", TS + "A\\s.eng", "SIMISA@@@@@@@@@@JINX0D0t______",
                "Wagon ( s\n\tSound ( ..\\..\\B\\SOUND\\x.sms )\n",
                "\tSound ( own.sms )\n\tSound ( ..\\..\\E\\gone.sms )\n)",
                [TS] {
                    // The reference in the head is to a file that exists; the tail has one that
                    // exists and one to the E folder. Both lists are reported, since either could
                    // keep an entry from the part read.
                    StringList files;
                    StringList aliases;
                    const bool ok = ScanStockReferences(ProgramCollection(), Msts(),
                        TS + "A\\s.eng", Store(), files, aliases, true);
                    return std::to_string(ok) + Joined(files.Items()) + "|"
                        + Joined(aliases.Items());
                } },
            { "cab-view references", TS + "A\\CABVIEW\\a.cvf", "SIMISA@@@@@@@@@@JINX0h0t______",
                "Tr_CabViewFile (\n\tGraphic ( ..\\..\\B\\SOUND\\x.sms )\n",
                "\tGraphic ( ..\\..\\E\\gone.ace )\n)",
                [TS] {
                    StringList aliases;
                    const bool ok = ScanCabViewReferences(ProgramCollection(), Msts(),
                        TS + "A\\CABVIEW\\a.cvf", Store(), aliases, true);
                    return std::to_string(ok) + Joined(aliases.Items());
                } },
            { "sound references", TS + "A\\SOUND\\a.sms", "SIMISA@@@@@@@@@@JINX0G0t______",
                "Tr_SMS (\n\tStream (\n\t\tFile ( ..\\..\\B\\SOUND\\x.sms -1 )\n",
                "\t\tFile ( ..\\..\\E\\SOUND\\none.wav -1 )\n\t)\n)",
                [TS] {
                    StringList aliases;
                    const bool ok = ScanSoundReferences(ProgramCollection(), Msts(),
                        TS + "A\\SOUND\\a.sms", Store(), aliases, true, true);
                    return std::to_string(ok) + Joined(aliases.Items());
                } },
        };

        for (const ReaderCase& c : cases) {
            SCOPED_TRACE(c.name);
            // A case may use the same path as the one before, as the two consist cases do; the
            // file is then written anew with its own content. The folders are settled only after
            // this.
            Write(Msts(), c.file, c.header, c.head + Padding() + c.tail);
            SettleFolders();
            // Run before anything is counted, as this also lists the folders that the later runs
            // need.
            const std::string whole = Outcome(c);
            // The file's own opening is the last one: the folders on the way are listed by now.
            bool fired = false;
            // The inner Count finishes before OutcomeWithFault arms the switch, so the two uses of
            // it do not mix. With three opens counted, for example, the third is made to fail.
            const std::string unreadable
                = OutcomeWithFault(c, FsOp::Open, Count(c, FsOp::Open), fired);
            ASSERT_TRUE(fired);
            // If both were equal, the comparisons below would hold for a reader that ignores
            // errors too.
            ASSERT_NE(whole, unreadable);

            // Armed, a stream is read a byte at a time: every read is one of the file's own.
            const uint64_t reads = Count(c, FsOp::Read);
            ASSERT_GE(reads, 4096u) << "the file takes several reads";
            // The first read, the middle one, the last but one and the last: for 8300 reads these
            // are 1, 4150, 8299 and 8300. The first element is spelled as uint64_t because all
            // elements of the list must have one type.
            for (const uint64_t n : { uint64_t { 1 }, reads / 2, reads - 1, reads }) {
                const std::string outcome = OutcomeWithFault(c, FsOp::Read, n, fired);
                ASSERT_TRUE(fired) << n;
                EXPECT_EQ(outcome, unreadable) << "read " << n << " of " << reads;
            }
        }
    }

} // namespace
} // namespace quenby::testing
