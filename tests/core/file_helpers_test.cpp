#include "core/file_helpers.h"

#include "core/messages.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/string_list.h"
#include "core/text.h"
#include "drive_fixture.h"
#include "platform/file_system.h"
#include "tests/support/recording_messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace quenby {
namespace {

    namespace fs = std::filesystem;
    using testing::DriveFixture;
    using testing::RecordingMessages;

    // A main window that keeps every text its status bar's detail panel was given.
    class RecordingMainWindow : public MainWindowHost, public StatusPanels {
    public:
        RecordingMainWindow()
            : m_previous(Program().MainWindow)
        {
            Program().MainWindow = this;
        }
        ~RecordingMainWindow() override { Program().MainWindow = m_previous; }

        std::string PanelText(int panel) const override { return panel == 1 ? m_detail : ""; }
        void SetPanelText(int panel, const std::string& text) override
        {
            if (panel == 1) {
                m_detail = text;
                details.push_back(text);
            }
        }
        void SetPanelWidth(int, int) override { }
        int Height() const override { return 20; } // the bar's, and the window's alike
        void Repaint() override { ++repaints; }

        StatusPanels* StatusBar() override { return this; }
        TextPane* InformationPane() override { return nullptr; }
        int Top() const override { return 0; }
        int Left() const override { return 0; }
        int Width() const override { return 800; }
        void SetHeight(int) override { }
        bool IsMaximized() const override { return false; }
        void SetBusyControlsEnabled(bool) override { }
        void ProcessPendingEvents() override { ++eventRuns; }
        void SetHourglass(bool) override { }
        bool Hourglass() const override { return false; }
        std::string CurrentHint() const override { return ""; }
        std::vector<int> LanguageMenuTags() const override { return {}; }
        void SetLanguageMenuChecked(int, bool) override { }
        void ApplySettingsToMainForm() override { }

        std::vector<std::string> details;
        int repaints = 0;
        int eventRuns = 0;

    private:
        MainWindowHost* m_previous;
        std::string m_detail;
    };

    TEST(IsValidAbsolutePath, TakesDrivePathsOnly)
    {
        struct Case {
            const char* path;
            bool valid;
        };
        const std::vector<Case> cases = {
            { "", false },
            { ".", false },
            { "..", false },
            { "D:", true },
            { "D:\\", true },
            { "C:\\Program Files\\Microsoft Games\\Train Simulator", true },
            { "C:\\Store*", true },
            { "C:\\Gare d'\xC3\xA6t\xC3\xA9", true }, // the broken bar's byte inside a letter
            { "C:\\bar\xC2\xA6here", false },
            { "C:\\a|b", false },
            { "C:\\a/b", false },
            { "C:/store", false },
            { "C:\\a?", false },
            { "C:\\\"a\"", false },
            { "C:\\<a>", false },
            { "C:\\a>", false },
            { "\\\\server\\share", false },
            { "C:\\store\\\\sub", false },
            { "C:\\a:b", false },
            { "store", false },
            { "\\store", false },
            { ":\\store", false },
            { "CD:\\store", false },
        };
        for (const Case& c : cases)
            EXPECT_EQ(IsValidAbsolutePath(c.path), c.valid) << c.path;
    }

    TEST(FormatFileSize, BytesKilobytesAndMegabytesInEnglish)
    {
        struct Case {
            long long size;
            const char* text;
        };
        const std::vector<Case> cases = {
            { 0, "0 bytes" },
            { 1023, "1023 bytes" },
            { 1024, "1.00 KB (1,024 bytes)" },
            { 1536, "1.50 KB (1,536 bytes)" },
            { 1048575, "1,024.00 KB (1,048,575 bytes)" },
            { 1048576, "1.00 MB (1,048,576 bytes)" },
            { 5242880, "5.00 MB (5,242,880 bytes)" },
            { 3000000000LL, "2,861.02 MB (3,000,000,000 bytes)" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(FormatFileSize(c.size), c.text) << c.size;
    }

    TEST(GetTextLine, PicksALineByIndexOrUnknown)
    {
        struct Case {
            std::string text;
            int index;
            std::string line;
        };
        const std::string unknown = Msg("TYPE_UNKNOWN_LEG");
        const std::vector<Case> cases = {
            { "Spring\rSummer\rAutumn\rWinter", 3, "Winter" },
            { "Spring\rSummer\rAutumn\rWinter", 2, "Autumn" },
            { "Spring\rSummer\rAutumn\rWinter", 4, unknown },
            { "Spring\rSummer\rAutumn\rWinter", -1, unknown },
            { "a\r\nb\nc\rd", 3, "d" },
            { "a\r\nb\nc\rd", 1, "b" },
            { "a\n\nc", 1, "" },
            { "a\n\nc", 2, "c" },
            { "a\r\n", 1, unknown },
            { "a\r\n\r\n", 1, "" },
            { "", 0, unknown },
        };
        for (const Case& c : cases)
            EXPECT_EQ(GetTextLine(c.text, c.index), c.line) << c.text << " / " << c.index;
        EXPECT_EQ(GetTextLine(Msg("SEASONS_LEG_STRINGS"), 3), "Winter");
        EXPECT_EQ(GetTextLine(Msg("SEASONS_LEG_STRINGS"), 4), "Unknown");
    }

    StringList List(std::initializer_list<std::string> items)
    {
        StringList list(items);
        list.SetSorted(true);
        return list;
    }

    TEST(SortedLists, IntersectionAndDifferenceWalkIgnoringCase)
    {
        struct Case {
            StringList first, second;
            std::vector<std::string> intersection, difference;
        };
        const std::vector<Case> cases = {
            { List({ "abc" }), List({ "ABC" }), { "abc" }, {} },
            { List({}), List({ "a", "b" }), {}, { "a", "b" } },
            { List({ "a", "b" }), List({}), {}, {} },
            { List({ "a", "c", "e" }), List({ "B", "c", "D", "E", "f", "g" }), { "c", "e" },
                { "B", "D", "f", "g" } },
            { List({ "x", "y", "z" }), List({ "a", "b" }), {}, { "a", "b" } },
            { List({ "Alpha.con", "beta.con" }), List({ "ALPHA.CON", "BETA.CON" }),
                { "Alpha.con", "beta.con" }, {} },
        };
        for (const Case& c : cases) {
            StringList intersection, difference;
            intersection.Add("kept");
            EXPECT_EQ(
                IntersectSortedLists(c.first, c.second, intersection), !c.intersection.empty());
            EXPECT_EQ(SubtractSortedLists(c.first, c.second, difference), !c.difference.empty());
            std::vector<std::string> expected = { "kept" };
            expected.insert(expected.end(), c.intersection.begin(), c.intersection.end());
            EXPECT_EQ(intersection.Items(), expected);
            EXPECT_EQ(difference.Items(), c.difference);
        }
    }

    TEST(CreateFileMask, TrimsMatchesIgnoringCaseAndRefusesBadMasks)
    {
        RecordingMessages messages;
        Program().ProductNameText = "Quenby";
        EXPECT_EQ(CreateFileMask(""), nullptr);
        EXPECT_TRUE(messages.shown.empty());

        auto mask = CreateFileMask("  *.CON \t");
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->Text(), "*.CON");
        EXPECT_TRUE(mask->Matches("dash9 freight.con"));
        EXPECT_TRUE(mask->Matches("X.CON"));
        EXPECT_FALSE(mask->Matches("x.cons"));
        EXPECT_FALSE(mask->Matches("x.eng"));
        auto set = CreateFileMask("[ab]?9*");
        ASSERT_NE(set, nullptr);
        EXPECT_TRUE(set->Matches("Bx9 consist"));
        EXPECT_FALSE(set->Matches("cx9"));
        EXPECT_TRUE(messages.shown.empty());

        EXPECT_EQ(CreateFileMask(" [abc*.con"), nullptr);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, Msg("INVALID_MASK_LEG") + " " + " [abc*.con");
        EXPECT_EQ(messages.shown[0].caption, "Quenby");
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
        EXPECT_EQ(messages.shown[0].buttons, MessageButtons::Ok);
    }

    class EnvironmentScope {
    public:
        EnvironmentScope(const char* name, const std::string& value)
            : m_name(name)
        {
            const char* old = std::getenv(name);
            m_had = old != nullptr;
            m_old = old ? old : "";
            ::setenv(name, value.c_str(), 1);
        }
        ~EnvironmentScope()
        {
            if (m_had)
                ::setenv(m_name, m_old.c_str(), 1);
            else
                ::unsetenv(m_name);
        }

    private:
        const char* m_name;
        bool m_had;
        std::string m_old;
    };

    class FileHelpersTest : public DriveFixture {
    protected:
        RecordingMainWindow m_window;
    };

    TEST_F(FileHelpersTest, FolderEmptinessSeesEveryEntry)
    {
        fs::create_directories(Host("empty"));
        Put("hidden/.secret", "x");
        fs::create_directories(Host("withfolder/sub"));
        InvalidateListingCache();
        EXPECT_TRUE(IsFolderEmpty("C:\\empty"));
        EXPECT_TRUE(IsFolderEmpty("C:\\EMPTY\\"));
        EXPECT_FALSE(IsFolderEmpty("C:\\hidden"));
        EXPECT_FALSE(IsFolderEmpty("C:\\Hidden\\"));
        EXPECT_FALSE(IsFolderEmpty("C:\\withfolder"));
    }

    TEST_F(FileHelpersTest, AFolderThatCannotBeReadIsNotCalledEmpty)
    {
        fs::create_directories(Host("empty"));
        Put("file.txt", "x");
        FsErrorInfo error;
        EXPECT_FALSE(IsFolderEmpty("C:\\missing", &error));
        EXPECT_EQ(error.error, FsError::NotFound);
        EXPECT_FALSE(IsFolderEmpty("C:\\file.txt", &error));
        EXPECT_EQ(error.error, FsError::NotFolder);
        // Unreadable, as root too: the folder's own listing fails to read. Folders changed a
        // moment ago are read again at each look, so they are dated back first.
        for (const char* folder : { "", "empty" })
            fs::last_write_time(
                Host(folder), fs::file_time_type::clock::now() - std::chrono::hours(1));
        InvalidateListingCache();
        ASSERT_TRUE(FileExists("C:\\file.txt"));
        ProgramFileSystem().Faults().Arm(FsOp::List, 1, EACCES);
        EXPECT_FALSE(IsFolderEmpty("C:\\empty", &error));
        ProgramFileSystem().Faults().Disarm();
        EXPECT_EQ(error.error, FsError::AccessDenied);
        EXPECT_TRUE(IsFolderEmpty("C:\\empty", &error));
        EXPECT_EQ(error.error, FsError::None);
    }

    TEST_F(FileHelpersTest, FileLengthIsOneWhenTheFileCannotBeOpened)
    {
        Put("files/empty.txt", "");
        Put("files/ten.txt", "0123456789");
        fs::create_directories(Host("files/folder"));
        InvalidateListingCache();
        EXPECT_EQ(GetFileLength("C:\\files\\missing.txt"), 1);
        EXPECT_EQ(GetFileLength("C:\\files\\empty.txt"), 0);
        EXPECT_EQ(GetFileLength("C:\\FILES\\TEN.TXT"), 10);
        EXPECT_EQ(GetFileLength("C:\\files\\folder"), 1);
    }

    TEST_F(FileHelpersTest, ListingTakesFilesOrFoldersWithPrefixAndShowsWhereItSearches)
    {
        Put("TRAINS/CONSISTS/Dash9 Freight.con", "");
        Put("TRAINS/CONSISTS/readme.txt", "");
        Put("TRAINS/CONSISTS/.Hidden.CON", "");
        fs::create_directories(Host("TRAINS/CONSISTS/Folder.con"));
        InvalidateListingCache();

        StringList files;
        files.SetSorted(true);
        ListFolderEntries(files, "C:\\TRAINS\\CONSISTS", false, "*.CON", "0");
        EXPECT_EQ(files.Items(), (std::vector<std::string> { ".Hidden.CON", "Dash9 Freight.con" }));
        ASSERT_EQ(m_window.details.size(), 2u);
        EXPECT_EQ(m_window.details[0], Msg("STATUS_TEXT_SEARCHING") + " 'C:\\TRAINS\\CONSISTS'");
        EXPECT_EQ(m_window.details[1], "");
        EXPECT_GE(m_window.repaints, 2);

        StringList prefixed;
        ListFolderEntries(prefixed, "C:\\trains\\consists", false, "*.con", "TRAINS\\CONSISTS");
        ListFolderEntries(prefixed, "C:\\trains\\consists", false, "*.con", "TRAINS\\CONSISTS");
        // An unsorted list takes everything again; a sorted one with ignored duplicates does not.
        EXPECT_EQ(prefixed.Count(), 4);
        EXPECT_TRUE(prefixed.Contains("TRAINS\\CONSISTS\\Dash9 Freight.con"));
        files.SetDuplicates(StringList::Duplicates::Ignore);
        ListFolderEntries(files, "C:\\TRAINS\\CONSISTS", false, "*.*", "0");
        EXPECT_EQ(files.Items(),
            (std::vector<std::string> { ".Hidden.CON", "Dash9 Freight.con", "readme.txt" }));

        StringList folders;
        ListFolderEntries(folders, "C:\\TRAINS", true, "*.*", "0");
        ListFolderEntries(folders, "C:\\TRAINS\\CONSISTS", true, "*", "X");
        EXPECT_EQ(folders.Items(), (std::vector<std::string> { "CONSISTS", "X\\Folder.con" }));

        StringList none;
        ListFolderEntries(none, "C:\\nowhere", false, "*.*", "0");
        EXPECT_TRUE(none.Empty());
        EXPECT_EQ(m_window.details.back(), "");

        // The names alone, from the listing, are the same names; a link counts as what it
        // leads to.
        fs::create_directory_symlink(Host("TRAINS/CONSISTS/Folder.con"), Host("TRAINS/Linked"));
        fs::create_symlink(Host("TRAINS/CONSISTS/readme.txt"), Host("TRAINS/CONSISTS/link.con"));
        InvalidateListingCache();
        for (const bool subfolders : { false, true })
            for (const char* folder : { "C:\\TRAINS", "C:\\trains\\consists", "C:\\nowhere" }) {
                SCOPED_TRACE(std::string(folder) + (subfolders ? " folders" : " files"));
                StringList full, names;
                ListFolderEntries(full, folder, subfolders, "*", "P");
                m_window.details.clear();
                ListFolderNames(names, folder, subfolders, "*", "P");
                EXPECT_EQ(names.Items(), full.Items());
                EXPECT_EQ(
                    m_window.details.front(), Msg("STATUS_TEXT_SEARCHING") + " '" + folder + "'");
            }
    }

    TEST_F(FileHelpersTest, AListingSaysWhetherAnEntryWasWrittenAfterTheLastClose)
    {
        Put("TRAINS/CONSISTS/old.con", "");
        Put("TRAINS/CONSISTS/new.con", "");
        InvalidateListingCache();
        const int64_t closed = 1700000000; // 14 November 2023
        FileTimes before { closed - 3600, closed - 3600, closed - 3600 };
        ASSERT_TRUE(SetFileTimes("C:\\TRAINS\\CONSISTS\\old.con", before));
        FileTimes after { closed + 3600, closed + 3600, closed + 3600 };
        ASSERT_TRUE(SetFileTimes("C:\\TRAINS\\CONSISTS\\new.con", after));
        const int32_t saved = Program().LastCloseFileDate;
        Program().LastCloseFileDate = ToDosDateTime(closed);

        StringList list;
        EXPECT_FALSE(ListFolderEntries(list, "C:\\TRAINS\\CONSISTS", false, "old.*", "0"));
        EXPECT_TRUE(ListFolderEntries(list, "C:\\TRAINS\\CONSISTS", false, "*.con", "0"));
        // Nothing listed, nothing newer.
        EXPECT_FALSE(ListFolderEntries(list, "C:\\TRAINS\\CONSISTS", true, "*", "0"));
        // Never closed: everything is newer.
        Program().LastCloseFileDate = 0;
        EXPECT_TRUE(ListFolderEntries(list, "C:\\TRAINS\\CONSISTS", false, "old.*", "0"));
        Program().LastCloseFileDate = saved;
    }

    TEST_F(FileHelpersTest, CountingFollowsMaskAndDepth)
    {
        Put("count/a.ENG", "");
        Put("count/b.eng", "");
        Put("count/c.wag", "");
        Put("count/noext", "");
        Put("count/ENG", "");
        Put("count/sub/d.Eng", "");
        Put("count/sub/a.eng", "");
        Put("count/sub/deeper/e.eng", "");
        Put("count/sub/deeper/deepest/f.eng", "");
        struct Case {
            const char* mask;
            int depth;
            int count;
        };
        const std::vector<Case> cases = {
            { "0", 0, 5 },
            { "0", -1, 9 },
            { ".ENG", 0, 2 },
            { ".eng", 1, 4 },
            { ".ENG", 2, 5 },
            { ".ENG", -1, 6 },
            { "A.ENG", -1, 2 },
            { "a.eng", 0, 1 },
            { "ENG", 0, 1 },
            { "*.eng", -1, 0 }, // no wildcards here
            { ".wag", -1, 1 },
        };
        for (const Case& c : cases)
            EXPECT_EQ(CountFiles("C:\\count", c.mask, c.depth), c.count)
                << c.mask << " depth " << c.depth;
        EXPECT_EQ(CountFiles("C:\\count\\", "0", -1), 9);
        // Linked folders are not followed, so a link back up cannot make the count endless.
        fs::create_directory_symlink("..", Host("count/sub/up"));
        fs::create_directory_symlink(Host("count/sub"), Host("count/again"));
        InvalidateListingCache();
        EXPECT_EQ(CountFiles("C:\\count", "0", -1), 9);
        EXPECT_EQ(CountFiles("C:\\missing", "0", -1), 0);

        m_window.details.clear();
        CountFiles("C:\\count", "0", 1);
        EXPECT_EQ(m_window.details,
            std::vector<std::string> { Msg("STATUS_TEXT_COUNTING") + " C:\\count\\sub" });
    }

    TEST_F(FileHelpersTest, StoredFilesLeaveOutTheDataFolderAndLooseFiles)
    {
        Put("store/loose.txt", "");
        Put("store/QBDATA/CACHESCN.QBC", "");
        Put("store/QBDATA/EUROPE1/ROUTE.QBC", "");
        EXPECT_EQ(CountStoredFiles(Program().StoreFolder), 0);
        EXPECT_TRUE(Program().StatusStack.Empty());

        Put("store/TRAINS/TRAINSET/DASH9/dash9.eng", "");
        Put("store/TRAINS/TRAINSET/DASH9/.hidden", "");
        Put("store/ROUTES/USA1/ACTIVITIES/a.act", "");
        fs::create_directories(Host("store/ROUTES/USA2/empty"));
        InvalidateListingCache();
        EXPECT_EQ(CountStoredFiles(Program().StoreFolder), 3);
        EXPECT_TRUE(Program().StatusStack.Empty());

        // The data folder is the data folder whatever its letters.
        Remove("store/QBDATA");
        Put("store/QbData/CACHESCN.QBC", "");
        EXPECT_EQ(CountStoredFiles(Program().StoreFolder), 3);

        Program().StoreFolder = "C:\\no store";
        EXPECT_EQ(CountStoredFiles(Program().StoreFolder), 0);
    }

    TEST_F(FileHelpersTest, TempFileIsMadeEmptyAndClosed)
    {
        const auto openFiles = [] {
            return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
        };
        // The system's temporary folder, inside the mapped drive.
        fs::create_directories(Host("Temp"));
        EnvironmentScope tmp("TMPDIR", Host("Temp").string());
        const auto before = openFiles();
        const std::string first = MakeTempFileName("QBtrace");
        const std::string second = MakeTempFileName("QBtrace");
        EXPECT_EQ(openFiles(), before);
        ASSERT_FALSE(first.empty());
        EXPECT_NE(first, second);
        for (const std::string& path : { first, second }) {
            const std::string name = ExtractFileName(path);
            EXPECT_TRUE(StartsWithText(name, "QBt")) << path;
            EXPECT_FALSE(StartsWithText(name, "QBtr")) << path;
            EXPECT_TRUE(EndsWithText(name, ".TMP")) << path;
            EXPECT_TRUE(FileExists(path)) << path;
            EXPECT_EQ(GetFileLength(path), 0) << path;
            EXPECT_TRUE(StartsWithText(path, "C:\\Temp\\")) << path;
        }
    }

} // namespace
} // namespace quenby
