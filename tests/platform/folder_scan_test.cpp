// A folder read in one pass must answer as the lookups of each file by its full path do: the same
// names in the same order, the same dates, the same refusals of names that stand for several
// entries, and the same bytes.

#include "platform/file_system.h"
#include "platform/folder_scan.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace quenby {
namespace {

    // Each test builds a small host tree in a temporary folder mapped as drive C, scans it through
    // FolderScan or FolderScans, and checks the answers against lookups by path or against values
    // written out in the test. Three things are shared across the program: the drive map, the
    // listing cache, and the fault switch of the program's file system. A test that remaps the
    // drive, or needs a look to reach the disk again, therefore drops the cache first, and a test
    // that arms the switch disarms it before going on to ordinary checks.
    class FolderScanTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            SetDriveMap("C=" + m_root.Path());
            // Listings kept from an earlier test could otherwise answer for paths that now lead to
            // another host folder.
            InvalidateListingCache();
        }
        void TearDown() override
        {
            // The map is reset here, while m_root still exists: members are destroyed only after
            // TearDown has returned.
            ResetDriveMap();
            InvalidateListingCache();
        }

        // Gives the file a fixed modification time, so that date comparisons don't depend on when
        // the test runs. An ASSERT in a helper returns from the helper only; the calling test goes
        // on, with the failure recorded.
        void Write(const std::string& relative, const std::string& bytes, time_t when)
        {
            m_root.Write(relative, bytes);
            // The times are set after the bytes, because writing the file would move its
            // modification time to now.
            const struct utimbuf times {
                when, when
            };
            ASSERT_EQ(::utime((m_root / relative).c_str(), &times), 0);
        }

        // The scan of a folder against FindEntries, FileDosDateTime and ReadWholeFile of every
        // name the folder lists and of every name asked for.
        void ExpectAgreement(const std::string& folder, const std::string& mask,
            const std::vector<std::string>& asked)
        {
            // Compares in two rounds: first the whole list of names, then each name on its own for
            // date and bytes. Lists are compared as vectors, so order and repeated names count as
            // well as presence.
            FolderScan scan;
            ASSERT_TRUE(scan.Scan(folder, mask)) << folder;
            std::vector<std::string> listed, scanned;
            // FindEntries also gives folders, while a scan holds files only, so folders are left
            // out before comparing.
            for (const FindEntry& entry : FindEntries(folder, mask))
                if (!entry.isFolder)
                    listed.push_back(entry.name);
            for (const ScannedFile& file : scan.Files())
                scanned.push_back(file.name);
            EXPECT_EQ(scanned, listed) << folder;

            // The listed names come first, then the caller's: other spellings, absent names, and
            // names of folders or of several entries. A name may be checked twice, which does no
            // harm.
            std::vector<std::string> names = listed;
            names.insert(names.end(), asked.begin(), asked.end());
            for (const std::string& name : names) {
                const std::string path = folder + "\\" + name;
                const ScannedFile* file = scan.Find(name);
                const int32_t date = FileDosDateTime(path);
                // A null from Find stands for -1, which FileDosDateTime must then give too. For
                // "missing.eng" both sides are -1; for a file that only one side accepts, a real
                // date meets -1 and the check fails.
                EXPECT_EQ(file ? file->dosDate : -1, date) << path;
                std::string expected, got;
                // Bytes are compared only where there is one file to read. A refused name has
                // already been checked through its date.
                if (file) {
                    ASSERT_TRUE(ReadWholeFile(path, expected)) << path;
                    EXPECT_TRUE(scan.Read(*file, got)) << path;
                    EXPECT_EQ(got, expected) << path;
                }
            }
        }

        test::TempFolder m_root;
    };

    TEST_F(FolderScanTest, AnswersAsLookupsByFullPathDo)
    {
        // One folder in three spellings, as unpacked collections have them.
        Write("TRAINSET/SET000/a.eng", "engine a", 1300000000);
        Write("TRAINSET/set000/b.WAG", std::string(10000, 'b'), 1300000100);
        Write("TRAINSET/Set000/c.wag", "", 1300000200);
        // Two files of one name in two spellings of the folder, and in one: neither is one file.
        Write("TRAINSET/SET000/twice.wag", "1", 1300000000);
        Write("TRAINSET/set000/TWICE.wag", "2", 1300000000);
        Write("TRAINSET/SET000/pair.eng", "1", 1300000000);
        Write("TRAINSET/SET000/PAIR.eng", "2", 1300000000);
        // A file and a folder of one name; a folder that matches the mask.
        Write("TRAINSET/SET000/mixed.eng", "file", 1300000000);
        // The clash crosses two spellings of the folder: the file lies in SET000 and the folder in
        // set000, so it shows only once the spellings are merged.
        m_root.MakeFolders("TRAINSET/set000/MIXED.eng");
        m_root.MakeFolders("TRAINSET/SET000/folder.eng/inner");
        // Links: to a file, to a folder, and to nothing.
        ASSERT_EQ(::symlink("a.eng", (m_root / "TRAINSET/SET000/linked.eng").c_str()), 0);
        // Link targets are relative to the folder that holds the link, so this one leads to the
        // folder.eng beside it.
        ASSERT_EQ(::symlink("folder.eng", (m_root / "TRAINSET/SET000/linkdir.eng").c_str()), 0);
        ASSERT_EQ(::symlink("none.eng", (m_root / "TRAINSET/SET000/dangling.eng").c_str()), 0);
        // Names that sort by the fold: "_" and "[" after the letters.
        Write("TRAINSET/SET000/A_B.eng", "1", 1300000000);
        Write("TRAINSET/set000/AB.eng", "2", 1300000000);
        Write("TRAINSET/SET000/a^.eng", "3", 1300000000);
        Write("TRAINSET/Set000/A[1].eng", "4", 1300000000);
        // A name beyond the mask.
        Write("TRAINSET/SET000/shape.s", "shape", 1300000000);

        // The names asked for differ in case from those on disk, or stand for nothing, for two
        // entries or for a folder. The listing alone would not put these questions to Find.
        ExpectAgreement("C:\\TRAINSET\\set000", "*.*",
            { "A.ENG", "b.wag", "missing.eng", "twice.WAG", "pair.eng", "mixed.eng",
                "folder.eng" });
        // Here the parent is spelled differently from the disk as well, and the narrower mask
        // leaves the .wag files out of both lists.
        ExpectAgreement("C:\\trainset\\SET000", "*.eng", { "A.eng" });

        FolderScan scan;
        ASSERT_TRUE(scan.Scan("C:\\TRAINSET\\SET000", "*.WAG"));
        // The scan was asked for SET000 but this file lies in set000, so finding it proves the
        // spellings were merged. Find ignores case, yet the name it gives back keeps the spelling
        // on disk.
        const ScannedFile* b = scan.Find("B.wag");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->name, "b.WAG");
        EXPECT_EQ(b->size, 10000u);
        EXPECT_EQ(scan.Find("a.eng"), nullptr); // beyond the mask
    }

    TEST_F(FolderScanTest, ListsInTheProgramsOneOrder)
    {
        // The files are created out of sorted order, so an order that merely followed creation
        // would not pass.
        for (const char* name : { "A_B.trk", "a^.trk", "AZ.trk", "AB.trk", "A[1].trk" })
            Write(std::string("Order/") + name, "x", 1000000000);
        FolderScan scan;
        ASSERT_TRUE(scan.Scan("C:\\order", "*.trk"));
        std::vector<std::string> names;
        for (const ScannedFile& file : scan.Files())
            names.push_back(file.name);
        // The order follows from folding to upper case: B is 0x42, Z 0x5A, "[" 0x5B, "^" 0x5E and
        // "_" 0x5F, compared at the second character. Folding to lower case would put the three
        // signs before the letters, as "b" is 0x62.
        EXPECT_EQ(names,
            (std::vector<std::string> { "AB.trk", "AZ.trk", "A[1].trk", "a^.trk", "A_B.trk" }));
        ExpectAgreement("C:\\order", "*.trk", {});
    }

    TEST_F(FolderScanTest, OrdersByTheFoldThenByNameThenByHostFolder)
    {
        // One folder's worth of files with the list it must give. Each case has a folder name of
        // its own, so the cases don't add files to one another.
        struct Case {
            const char* folder; // its spellings on disk get the files in turn
            std::vector<std::pair<const char*, const char*>> files; // spelling, name
            std::vector<std::string> expected; // names, with "!" for no single file
        };
        // Names equal under the fold are ordered by their own bytes, where capitals come first. In
        // "Three", X.con precedes x.CON because "X" is below "x", and x.CON precedes x.con because
        // "C" is below "c". The host folder decides only between names spelled alike, such as the
        // two t.con in "Four".
        const std::vector<Case> cases = {
            { "One", { { "One", "b.con" }, { "One", "A.con" }, { "One", "c.CON" } },
                { "A.con", "b.con", "c.CON" } },
            // Case variants of a name in one folder: both listed, neither one file.
            { "Two", { { "Two", "b.con" }, { "Two", "B.con" }, { "Two", "a.con" } },
                { "a.con", "!B.con", "!b.con" } },
            // The same in two spellings of the folder: by name first, then by folder.
            { "Three",
                { { "Three", "x.con" }, { "THREE", "X.con" }, { "THREE", "x.CON" },
                    { "three", "y.con" } },
                { "!X.con", "!x.CON", "!x.con", "y.con" } },
            // Names of one spelling in two folders; "_" and "[" after the letters.
            { "Four",
                { { "Four", "m.con" }, { "FOUR", "M.con" }, { "Four", "A_.con" },
                    { "FOUR", "A[.con" }, { "four", "AZ.con" }, { "Four", "t.con" },
                    { "FOUR", "t.con" } },
                { "AZ.con", "A[.con", "A_.con", "!M.con", "!m.con", "!t.con", "!t.con" } },
        };
        for (const Case& c : cases) {
            // The file's bytes are its own name, so a read that picked a file of another name
            // would show in ExpectAgreement.
            for (const auto& [spelling, name] : c.files)
                Write(std::string(spelling) + "/" + name, name, 1000000000);
            FolderScan scan;
            ASSERT_TRUE(scan.Scan(std::string("C:\\") + c.folder, "*.con")) << c.folder;
            std::vector<std::string> names;
            // An ambiguous file stays in Files() with its flag set, so the list still matches
            // FindEntries although the name stands for no single file.
            for (const ScannedFile& file : scan.Files())
                names.push_back((file.ambiguous ? "!" : "") + file.name);
            EXPECT_EQ(names, c.expected) << c.folder;
            ExpectAgreement(std::string("C:\\") + c.folder, "*.con", {});
        }
    }

    TEST_F(FolderScanTest, AFailedListingOrReadIsNoScanAndNoBytes)
    {
        Write("F/one.wag", "bytes", 1000000000);
        FileSystem& fs = ProgramFileSystem();
        // Whichever look fails, the scan is no scan and the failure is kept: the file it holds
        // is not missing.
        for (const FsOp kind : { FsOp::Open, FsOp::List, FsOp::Stat }) {
            // Fails the first step of this kind, then the second, and so on, until a run ends
            // without reaching the armed step. If a scan took three steps, runs 1 to 3 would fail
            // and run 4 would be whole and end the loop.
            for (uint64_t nth = 1;; ++nth) {
                // Each run must look at the disk again. A listing answered from the cache would
                // take no step for the fault to hit, and the loop would end too early.
                InvalidateListingCache();
                const ReadFailureWatch watch;
                fs.Faults().Arm(kind, nth, EIO);
                FolderScan scan;
                const bool scanned = scan.Scan("C:\\f", "*.wag");
                // Read before Disarm, so that the answer doesn't depend on what disarming clears.
                const bool fired = fs.Faults().Fired();
                fs.Faults().Disarm();
                if (!fired) {
                    EXPECT_TRUE(scanned);
                    // A loop that ended on its first run would mean the scan takes no step of this
                    // kind, and nothing would have been tested.
                    EXPECT_GT(nth, 1u);
                    break;
                }
                EXPECT_FALSE(scanned) << static_cast<int>(kind) << " " << nth;
                // Missing is kept for folders known to be absent. A caller who took an I/O error
                // for absence would treat existing files as gone.
                EXPECT_FALSE(scan.Missing());
                EXPECT_TRUE(watch.Failed());
                EXPECT_EQ(watch.First().error.error, FsError::IoError);
            }
        }
        FolderScan scan;
        ASSERT_TRUE(scan.Scan("C:\\f", "*.wag"));
        const ScannedFile* file = scan.Find("ONE.WAG");
        ASSERT_TRUE(file);
        std::string bytes;
        // Only the first read step fails. The same ScannedFile must then read normally, so a
        // failed read leaves the scan usable.
        fs.Faults().Arm(FsOp::Read, 1, EIO);
        EXPECT_FALSE(scan.Read(*file, bytes));
        fs.Faults().Disarm();
        EXPECT_TRUE(scan.Read(*file, bytes));
        EXPECT_EQ(bytes, "bytes");
        // With the switch disarmed, this way of reading must give the same bytes as Read.
        EXPECT_TRUE(scan.ReadWithoutFaults(*file, bytes));
        EXPECT_EQ(bytes, "bytes");

        // A listing cut short by a failure at any step is not whole: what it lacks is unknown.
        Write("T/S/x.eng", "x", 1000000000);
        for (const FsOp kind : { FsOp::Open, FsOp::List }) {
            bool anyCut = false;
            // A fixed range serves here, because a run whose fault lies beyond the last step is
            // simply whole. The anyCut check after the loop makes sure that at least one of the
            // six runs was cut short.
            for (uint64_t nth = 1; nth <= 6; ++nth) {
                InvalidateListingCache();
                fs.Faults().Arm(kind, nth, EIO);
                FolderScans scans;
                bool whole = false;
                const size_t found = scans.AddSubfolders("C:\\T", { "*.eng" }, &whole).size();
                fs.Faults().Disarm();
                // The count is judged only for a whole listing, which must hold the one subfolder
                // S. A cut listing may hold fewer, and that is allowed as long as it says so.
                if (whole)
                    EXPECT_EQ(found, 1u) << nth;
                anyCut = anyCut || !whole;
            }
            EXPECT_TRUE(anyCut);
        }
    }

    TEST_F(FolderScanTest, MoreFoldersThanAProcessMayHoldOpenAreAllScannedAndRead)
    {
        // Thousands of stock folders are scanned for one operation; a scan that kept its
        // folder open would fail past the limit and lose those folders' files.
        constexpr int FOLDERS = 200;
        // Starting at 1000 gives every number four digits, so the order by name is the order by
        // number and subfolders[i] is the folder holding i. Counting from 0 would sort SET10
        // before SET2 and break the checks below.
        for (int i = 0; i < FOLDERS; ++i)
            Write("TRAINSET/SET" + std::to_string(1000 + i) + "/a.eng", std::to_string(i),
                1300000000);
        struct rlimit saved { };
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        struct rlimit low = saved;
        // Only the soft limit is lowered, well below the 200 folders. The hard limit is left as it
        // was, so the process may raise the soft one again without privileges.
        low.rlim_cur = 64;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        FolderScans scans;
        const auto subfolders = scans.AddSubfolders("C:\\TRAINSET", { "*.eng" });
        // Results are gathered here and judged only once the limit is restored. An ASSERT in
        // between could return early and leave the later tests with 64 descriptors.
        std::vector<std::string> bytes(subfolders.size());
        for (size_t i = 0; i < subfolders.size(); ++i) {
            const FolderScan& scan = *subfolders[i].scan;
            // A folder without exactly one file leaves its bytes empty, which fails below because
            // no number is written as an empty string.
            if (scan.Files().size() == 1)
                scan.Read(scan.Files()[0], bytes[i]);
        }
        ::setrlimit(RLIMIT_NOFILE, &saved);
        // The count must hold before the loop indexes both vectors up to FOLDERS.
        ASSERT_EQ(subfolders.size(), static_cast<size_t>(FOLDERS));
        for (int i = 0; i < FOLDERS; ++i) {
            ASSERT_EQ(subfolders[i].scan->Files().size(), 1u) << subfolders[i].name;
            EXPECT_EQ(bytes[i], std::to_string(i));
        }
    }

    TEST_F(FolderScanTest, SubfoldersScannedFromOneListingAreThoseScannedOneByOne)
    {
        // Case variants of the parent and of its subfolders, a subfolder clashing with a file, a
        // name no path lookup takes, a link to a folder, and a plain file beside them.
        Write("TRAINSET/SET0/a.eng", "a", 1300000000);
        Write("trainset/set0/b.wag", "b", 1300000100);
        // Once the spellings are merged, this file and SET0/a.eng are two entries of one name, so
        // Find has to refuse both in the same way as a path lookup.
        Write("TRAINSET/Set0/A.ENG", "A", 1300000000);
        Write("trainset/Solo/c.wag", "c", 1300000000);
        Write("TRAINSET/CLASH/d.eng", "d", 1300000000);
        Write("trainset/clash", "a file", 1300000000);
        Write("TRAINSET/bad?/e.eng", "e", 1300000000);
        Write("TRAINSET/loose.eng", "loose", 1300000000);
        ASSERT_EQ(::symlink("Solo", (m_root / "trainset/Linked").c_str()), 0);

        FolderScans together;
        // Starts false, so that a true afterwards can only have come from the call.
        bool whole = false;
        const auto subfolders
            = together.AddSubfolders("C:\\TrainSet", { "*.ENG", "*.WAG" }, &whole);
        EXPECT_TRUE(whole);
        std::vector<std::string> names, expected;
        for (const auto& subfolder : subfolders)
            names.push_back(subfolder.name);
        // The folder entries of the parent set the names and the order expected. Plain files such
        // as loose.eng drop out through isFolder.
        for (const FindEntry& entry : FindEntries("C:\\TrainSet", "*.*"))
            if (entry.isFolder)
                expected.push_back(entry.name);
        EXPECT_EQ(names, expected);

        for (const auto& subfolder : subfolders) {
            const std::string folder = "C:\\TrainSet\\" + subfolder.name;
            // A fresh set for each subfolder, so that its answers can't come from the scans made
            // together.
            FolderScans alone;
            const FolderScan& one
                = alone.Add(folder, std::vector<std::string> { "*.ENG", "*.WAG" });
            EXPECT_EQ(subfolder.scan->Missing(), one.Missing()) << folder;
            std::vector<std::string> got, want;
            for (const ScannedFile& file : subfolder.scan->Files())
                got.push_back(file.name);
            for (const ScannedFile& file : one.Files())
                want.push_back(file.name);
            EXPECT_EQ(got, want) << folder;
            // Both sets are asked by full path, and the answers must match even where a name is
            // refused. In that case the pointer stays null and the date on both sides is -1.
            for (const std::string& name : want) {
                const FolderScan* scanA = nullptr;
                const FolderScan* scanB = nullptr;
                const ScannedFile* a = nullptr;
                const ScannedFile* b = nullptr;
                const std::string path = folder + "\\" + name;
                EXPECT_EQ(together.Find(path, scanA, a), alone.Find(path, scanB, b)) << path;
                EXPECT_EQ(a ? a->dosDate : -1, FileDosDateTime(path)) << path;
            }
        }
    }

    TEST_F(FolderScanTest, AMissingFolderOrAFileGivesNoScan)
    {
        Write("TRAINS/CONSISTS/x.con", "x", 1300000000);
        FolderScan scan;
        // One object is refused three times: for a folder that doesn't exist, for a path that
        // names a file, and for a mask it can't take. Afterwards it must be empty and still able
        // to make the good scan below.
        EXPECT_FALSE(scan.Scan("C:\\TRAINS\\NONE", "*.*"));
        EXPECT_FALSE(scan.Scan("C:\\TRAINS\\CONSISTS\\x.con", "*.*"));
        EXPECT_FALSE(scan.Scan("C:\\TRAINS\\CONSISTS", "[bad"));
        EXPECT_TRUE(scan.Files().empty());
        EXPECT_EQ(scan.Find("x.con"), nullptr);
        ASSERT_TRUE(scan.Scan("c:\\trains\\consists", "*.CON"));
        ASSERT_EQ(scan.Files().size(), 1u);
    }

    TEST_F(FolderScanTest, AFileChangedAfterTheScanIsReadAsItIsNow)
    {
        Write("F/grows.con", "short", 1300000000);
        Write("F/goes.con", "here", 1300000000);
        FolderScan scan;
        ASSERT_TRUE(scan.Scan("C:\\F", "*.con"));
        // The file grows from 5 to 100000 bytes after the scan, so a read that trusted the scanned
        // size would return only its beginning.
        m_root.Write("F/grows.con", std::string(100000, 'g'));
        ASSERT_EQ(::unlink((m_root / "F/goes.con").c_str()), 0);
        std::string bytes;
        ASSERT_TRUE(scan.Read(*scan.Find("grows.con"), bytes));
        EXPECT_EQ(bytes, std::string(100000, 'g'));
        // Find still knows the file, since it answers from the scan and not from the disk. The
        // buffer holds the 100000 bytes of the read before, so finding it empty shows that a
        // failed Read clears it.
        EXPECT_FALSE(scan.Read(*scan.Find("goes.con"), bytes));
        EXPECT_TRUE(bytes.empty());
    }

    TEST_F(FolderScanTest, ScansAnswerForTheFoldersTheyHoldAndLeaveTheRestToTheFileSystem)
    {
        Write("TRAINS/CONSISTS/a.con", "a", 1300000000);
        Write("TRAINS/CONSISTS/note.txt", "n", 1300000000);
        Write("TRAINS/TRAINSET/SET1/e.eng", "e", 1300000000);
        Write("TRAINS/TRAINSET/SET1/DEEP/d.eng", "d", 1300000000);
        FolderScans scans;
        // The folders are held in three ways: one scanned and present, one scanned but absent, and
        // a parent whose subfolders are scanned only when a path below them is asked for.
        scans.Add("C:\\TRAINS\\CONSISTS", "*.CON");
        scans.Add("C:\\STORE\\TRAINS\\CONSISTS", "*.CON");
        scans.ScanSubfoldersOnDemand("C:\\Trains\\Trainset", { "*.WAG", "*.ENG" });
        using Answer = FolderScans::Answer;
        // Missing is a firm answer, given only where a scan covers the name. NotScanned sends the
        // caller to the file system: note.txt exists but lies outside the mask, so Missing would
        // be wrong for it. DEEP lies one level further down than the subfolders scanned on demand.
        const struct {
            const char* path;
            Answer answer;
        } cases[] = {
            { "C:\\trains\\consists\\A.CON", Answer::Found },
            { "C:\\TRAINS\\CONSISTS\\b.con", Answer::Missing },
            { "C:\\STORE\\TRAINS\\CONSISTS\\a.con", Answer::Missing }, // no such folder
            { "C:\\TRAINS\\CONSISTS\\note.txt", Answer::NotScanned }, // beyond the mask
            { "C:\\TRAINS\\CONSISTS\\a?.con", Answer::NotScanned }, // no plain name
            { "C:\\TRAINS\\CONSISTS\\..\\a.con", Answer::NotScanned },
            { "C:\\TRAINS\\TRAINSET\\set1\\E.eng", Answer::Found }, // scanned when asked
            { "C:\\TRAINS\\TRAINSET\\NONE\\x.eng", Answer::Missing },
            { "C:\\TRAINS\\TRAINSET\\SET1\\DEEP\\d.eng", Answer::NotScanned },
            { "C:\\ROUTES\\x.trk", Answer::NotScanned },
        };
        for (const auto& c : cases) {
            const FolderScan* scan = nullptr;
            const ScannedFile* file = nullptr;
            EXPECT_EQ(scans.Find(c.path, scan, file), c.answer) << c.path;
            if (c.answer == Answer::Found) {
                ASSERT_NE(file, nullptr);
                EXPECT_EQ(file->dosDate, FileDosDateTime(c.path)) << c.path;
            }
            // Checked for all the answers, so it also covers the unscanned ones: for note.txt both
            // sides must be true although Find gave no file.
            EXPECT_EQ(scans.FileExists(c.path), FileExists(c.path)) << c.path;
        }
    }

    TEST_F(FolderScanTest, ReadsThroughFolderHandlesGiveWhatReadsByPathGive)
    {
        // A folder in two spellings, links to a file and to a folder, and more folders than
        // stay open, read in turns so that handles are dropped and opened again.
        Write("TRAINSET/SET0/a.eng", "a", 1300000000);
        Write("trainset/set0/b.wag", "bb", 1300000000);
        Write("TRAINSET/SET0/empty.wag", "", 1300000000);
        ASSERT_EQ(::symlink("a.eng", (m_root / "TRAINSET/SET0/linked.eng").c_str()), 0);
        m_root.MakeFolders("TRAINSET/SET0/inner");
        ASSERT_EQ(::symlink("inner", (m_root / "TRAINSET/SET0/dir.wag").c_str()), 0);
        constexpr int MANY = 9;
        for (int i = 0; i < MANY; ++i)
            Write(
                "TRAINSET/SET" + std::to_string(10 + i) + "/c.eng", std::to_string(i), 1300000000);
        FolderScans scans;
        const auto subfolders = scans.AddSubfolders("C:\\TrainSet", { "*.ENG", "*.WAG" });
        // The two spellings of SET0 make one subfolder, which gives the extra one beside the nine
        // others.
        ASSERT_EQ(subfolders.size(), static_cast<size_t>(MANY + 1));
        for (int turn = 0; turn < 3; ++turn)
            for (const auto& subfolder : subfolders)
                for (const ScannedFile& file : subfolder.scan->Files()) {
                    std::string byPath, byHandle;
                    // The read by path through the scan itself is the measure; the read through
                    // FolderScans must match it in result and in bytes.
                    const bool readByPath = subfolder.scan->Read(file, byPath);
                    EXPECT_EQ(scans.Read(*subfolder.scan, file, byHandle), readByPath)
                        << subfolder.name << "\\" << file.name;
                    EXPECT_EQ(byHandle, byPath) << subfolder.name << "\\" << file.name;
                }
        // Scans not made by these, one after the other in the same place: each is read from
        // its own folder.
        for (int turn = 0; turn < 2; ++turn)
            for (int i = 0; i < MANY; ++i) {
                // Each turn builds a new object, likely at the address of the one before. A handle
                // remembered by that address alone would read SET10 again for SET11 and give "0"
                // where "1" is due.
                FolderScan alone;
                ASSERT_TRUE(alone.Scan("C:\\TRAINSET\\SET" + std::to_string(10 + i), "*.eng"));
                std::string got;
                ASSERT_TRUE(scans.Read(alone, *alone.Find("c.eng"), got));
                EXPECT_EQ(got, std::to_string(i));
            }
        std::string bytes;
        // SET0 sorts before SET10 to SET18, so it is the first subfolder. Its two reads reach into
        // different host folders, set0 for b.wag and SET0 for the link, which must give the bytes
        // of a.eng.
        const FolderScan& set0 = *subfolders[0].scan;
        ASSERT_TRUE(scans.Read(set0, *set0.Find("B.WAG"), bytes));
        EXPECT_EQ(bytes, "bb");
        ASSERT_TRUE(scans.Read(set0, *set0.Find("LINKED.ENG"), bytes));
        EXPECT_EQ(bytes, "a");
    }

    TEST_F(FolderScanTest, AReadThroughAFolderHandleFailsAsAReadByPathFails)
    {
        Write("F/one.wag", "one", 1300000000);
        Write("F/two.wag", "two", 1300000000);
        Write("F/goes.wag", "goes", 1300000000);
        Write("F/folder.wag", "file", 1300000000);
        Write("G/three.wag", "three", 1300000000);
        FolderScans scans;
        const FolderScan& f = scans.Add("C:\\F", "*.wag");
        // The reference f is used after this second Add, so adding a folder must not move the
        // scans already held.
        const FolderScan& g = scans.Add("C:\\G", "*.wag");
        FileSystem& fs = ProgramFileSystem();
        std::string bytes;

        // A read steps the switch as a read by path does, whether the folder's handle is open
        // already or not; a failed step fails that read only, and is kept.
        for (const FsOp kind : { FsOp::Open, FsOp::Read }) {
            // A step number too high to be reached turns the switch into a counter: nothing fails,
            // and Seen tells how many steps the read took. Arming again starts the count afresh,
            // on which the comparison below rests.
            fs.Faults().Arm(kind, 1000000, EIO);
            ASSERT_TRUE(f.Read(*f.Find("one.wag"), bytes));
            const uint64_t steps = fs.Faults().Seen(kind);
            fs.Faults().Arm(kind, 1000000, EIO);
            ASSERT_TRUE(scans.Read(f, *f.Find("one.wag"), bytes));
            EXPECT_EQ(fs.Faults().Seen(kind), steps) << static_cast<int>(kind);
            for (uint64_t nth = 1; nth <= steps; ++nth) {
                const ReadFailureWatch watch;
                // The read of one.wag uses up the first "steps" steps, so the fault lands on step
                // nth of two.wag. With 2 steps a read and nth 1, step 3 fails, which is the first
                // of the second read.
                fs.Faults().Arm(kind, steps + nth, EIO);
                EXPECT_TRUE(scans.Read(f, *f.Find("one.wag"), bytes));
                EXPECT_FALSE(scans.Read(f, *f.Find("two.wag"), bytes)) << static_cast<int>(kind);
                // The buffer held "one" from the read just before, so it must have been cleared by
                // the failure.
                EXPECT_TRUE(bytes.empty());
                EXPECT_TRUE(fs.Faults().Fired());
                fs.Faults().Disarm();
                ASSERT_TRUE(watch.Failed());
                EXPECT_EQ(watch.First().error.error, FsError::IoError);
                // The same file reads well once the switch is off, so the failure has not spoiled
                // the folder's handle for later reads.
                EXPECT_TRUE(scans.Read(f, *f.Find("two.wag"), bytes));
                EXPECT_EQ(bytes, "two");
            }
        }

        // A file gone or become a folder since the scan, and a folder gone with its handle
        // still closed, give what a read by path gives.
        ASSERT_EQ(::unlink((m_root / "F/goes.wag").c_str()), 0);
        ASSERT_EQ(::unlink((m_root / "F/folder.wag").c_str()), 0);
        m_root.MakeFolders("F/folder.wag");
        // G has not been read through scans, so no handle is open on it. F was read above, which
        // covers the other state of the handle.
        std::filesystem::remove_all(m_root / "G");
        const struct {
            const FolderScan* scan;
            const char* name;
        } gone[] = { { &f, "goes.wag" }, { &f, "folder.wag" }, { &g, "three.wag" } };
        for (const auto& c : gone) {
            const ScannedFile& file = *c.scan->Find(c.name);
            const ReadFailureWatch byPath;
            // Filled beforehand to show what a failed read does to the buffer. Both ways of
            // reading must leave the same thing in it.
            std::string expected = "left";
            EXPECT_FALSE(c.scan->Read(file, expected)) << c.name;
            // Taken before the second read, because the first watch is still alive then and could
            // note that read's failure too.
            const bool failedByPath = byPath.Failed();
            const ReadFailureWatch byHandle;
            bytes = "left";
            EXPECT_FALSE(scans.Read(*c.scan, file, bytes)) << c.name;
            EXPECT_EQ(bytes, expected) << c.name;
            EXPECT_EQ(byHandle.Failed(), failedByPath) << c.name;
        }
    }

    TEST_F(FolderScanTest, AFolderScannedAgainIsReadFromItsNewHost)
    {
        Write("Old/F/x.con", "old", 1300000000);
        Write("New/F/x.con", "new", 1300000000);
        SetDriveMap("C=" + (m_root / "Old"));
        InvalidateListingCache();
        FolderScans scans;
        std::string bytes;
        const FolderScan& before = scans.Add("C:\\F", "*.con");
        // This read gives the set reason to hold a handle on the host folder under Old, which must
        // not serve the reads after the remapping.
        ASSERT_TRUE(scans.Read(before, *before.Find("x.con"), bytes));
        EXPECT_EQ(bytes, "old");
        SetDriveMap("C=" + (m_root / "New"));
        InvalidateListingCache();
        const FolderScan& after = scans.Add("C:\\F", "*.con");
        // Adding the same folder again fills the same object, so neither its address nor its path
        // tells the old host from the new one.
        ASSERT_EQ(&after, &before);
        ASSERT_TRUE(scans.Read(after, *after.Find("x.con"), bytes));
        EXPECT_EQ(bytes, "new");
    }

    TEST_F(FolderScanTest, FoldersBelowAMissingParentAreMissingWithoutAScanOfEach)
    {
        Write("MSTS/TRAINS/TRAINSET/SET1/e.eng", "e", 1300000000);
        // STORE/TRAINS exists but has no TRAINSET, so it is the registered parent itself that is
        // absent.
        m_root.MakeFolders("STORE/TRAINS");
        FileSystem& fs = ProgramFileSystem();
        using Answer = FolderScans::Answer;
        const FolderScan* scan = nullptr;
        const ScannedFile* file = nullptr;

        FolderScans scans;
        scans.ScanSubfoldersOnDemand("C:\\STORE\\TRAINS\\TRAINSET", { "*.WAG", "*.ENG" });
        scans.ScanSubfoldersOnDemand("C:\\MSTS\\TRAINS\\TRAINSET", { "*.WAG", "*.ENG" });
        EXPECT_EQ(
            scans.Find("C:\\STORE\\TRAINS\\TRAINSET\\SET1\\e.eng", scan, file), Answer::Missing);
        // The parent was looked for once: the next folders below it cost no look at all.
        fs.Faults().Arm(FsOp::Any, 1000000, EIO);
        // One folder not asked for before, and one asked for in another spelling: both must be
        // answered from what is known of the parent.
        for (const char* path : { "C:\\STORE\\TRAINS\\TRAINSET\\SET2\\a.wag",
                 "C:\\store\\trains\\trainset\\set1\\E.ENG" })
            EXPECT_EQ(scans.Find(path, scan, file), Answer::Missing) << path;
        // The fault was armed far beyond reach, so Seen only counts. Zero means that no step of
        // any kind was taken.
        EXPECT_EQ(fs.Faults().Seen(FsOp::Any), 0u);
        fs.Faults().Disarm();
        // The absent parent under STORE must not affect this one. SET2 is missing here because it
        // is created only further down.
        EXPECT_EQ(scans.Find("C:\\MSTS\\TRAINS\\TRAINSET\\set1\\E.eng", scan, file), Answer::Found);
        EXPECT_EQ(
            scans.Find("C:\\MSTS\\TRAINS\\TRAINSET\\SET2\\e.eng", scan, file), Answer::Missing);

        // A parent that could not be looked at is not missing: its folders are scanned each.
        Write("MSTS/TRAINS/TRAINSET/SET2/e.eng", "e", 1300000000);
        for (uint64_t nth = 1;; ++nth) {
            // SET2 has just been created, and listings kept from the lookups above would not show
            // it. Dropping them also makes each run take its listing steps anew.
            InvalidateListingCache();
            // A new set for each run, as one that had already answered would keep its scans and
            // take fewer steps.
            FolderScans failing;
            failing.ScanSubfoldersOnDemand("C:\\MSTS\\TRAINS\\TRAINSET", { "*.ENG" });
            fs.Faults().Arm(FsOp::List, nth, EIO);
            const Answer first
                = failing.Find("C:\\MSTS\\TRAINS\\TRAINSET\\SET1\\e.eng", scan, file);
            const bool fired = fs.Faults().Fired();
            fs.Faults().Disarm();
            if (!fired)
                break;
            // The failed look may leave the first path unanswered but must not declare it missing.
            // The second lookup runs with the switch off and must find its file, so the failure
            // was not remembered as an absent parent.
            EXPECT_NE(first, Answer::Missing) << nth;
            EXPECT_EQ(
                failing.Find("C:\\MSTS\\TRAINS\\TRAINSET\\SET2\\e.eng", scan, file), Answer::Found)
                << nth;
        }
    }

} // namespace
} // namespace quenby
