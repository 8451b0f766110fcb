// The flat list of the object tree: headings, routes, activities and named lists in tree order,
// from the two folders and from scenarios.

#include "content/activity_reader.h"
#include "content/consist_reader.h"
#include "content/list_registry.h"
#include "content/parse_ahead.h"
#include "content/path_reader.h"
#include "content/stock_reader.h"
#include "content/tree_items.h"
#include "core/data_files.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/string_list.h"
#include "platform/file_system.h"
#include "tests/support/msts_files.h"
#include "tests/support/test_env.h"

#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <ostream>
#include <vector>

namespace quenby::testing {

// One item as the tree shows it: everything but the extra texts.
struct Row {
    // Depth in the tree: 0 for the two main headings, 1 for a route or a list heading of the
    // global settings, 2 for a heading inside a route or one of several lists, and 3 for
    // activities and most list entries.
    int level;
    // Kind and marks in one word. The tests compare it whole, so an unexpected mark fails a row.
    uint32_t type;
    // For files 1 is the MSTS folder, 2 the storage folder and -1 found in neither. Plain headings
    // have -1 as well. A heading that stands for a list has the number from the list index
    // instead, such as 12 for "CON1=12,Main".
    int store;
    std::string description;
    std::string folder;
    std::string file;
    // Compares member by member, which is what lets the matchers compare rows directly.
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this through the namespace of Row, so it must stay beside the type and outside
// the unnamed namespace below. Without it a failure would print raw bytes. The stream goes back to
// decimal after the type because std::hex stays in force.
void PrintTo(const Row& row, std::ostream* os)
{
    *os << "{" << row.level << ", 0x" << std::hex << row.type << std::dec << ", " << row.store
        << ", \"" << row.description << "\", \"" << row.folder << "\", \"" << row.file << "\"}";
}

namespace {

    using ::testing::Each;
    using ::testing::ElementsAre;
    using ::testing::ElementsAreArray;
    using ::testing::HasSubstr;
    using ::testing::IsEmpty;

    const std::string HEADER = "SIMISA@@@@@@@@@@JINX0D0t______";
    const std::string GLOBAL = "TRAINS\\CONSISTS";
    const std::string ALPHA = "Routes\\ALPHA";
    const std::string BETA = "Routes\\BETA";
    // The tree shows this spelling even for run2.act, whose folder on disk is written ACTIVITIES.
    const std::string ALPHA_ACTIVITIES = "Routes\\ALPHA\\Activities";
    const std::string BETA_ACTIVITIES = "Routes\\BETA\\Activities";

    constexpr uint32_t EXPCON = PTYPE_EXPLORE_MODE_CONSIST;
    // This is 0x1000000, the 16777216 that WriteLists puts into the path list as a decimal PType.
    constexpr uint32_t EXPPATH = PTYPE_EXPLORE_MODE_PATH;
    // Marks the one entry that the tree form reads from a list, so that it can be told from
    // entries of a list read in full.
    constexpr uint32_t FIRST = PTYPE_FIRST_ENTRY_ONLY;
    // Added to a list kind it gives the type of that list's heading.
    constexpr uint32_t H = PTYPE_HEADING;

    // Copies the items into values that can be compared. The copy does not follow later changes of
    // the list, so it can also serve as a record of an earlier state.
    std::vector<Row> Rows(const RecordList<ItemSet>& items)
    {
        std::vector<Row> rows;
        for (const auto& item : items)
            rows.push_back({ item->PLevel, item->PType, item->StoreInd, item->Description,
                item->Folder, item->FileName });
        return rows;
    }

    // The reverse of Rows, for adding handmade nodes to a list. The list owns its items, so the
    // caller moves the result in.
    std::unique_ptr<ItemSet> Item(const Row& row)
    {
        auto item = std::make_unique<ItemSet>();
        item->PLevel = row.level;
        item->PType = row.type;
        item->StoreInd = row.store;
        item->Description = row.description;
        item->Folder = row.folder;
        item->FileName = row.file;
        return item;
    }

    // Rows of the headings, routes and activities of a tree built with list mode 2 (no lists).
    const Row GLOBAL_HEADING { 0, 17, -1, "Global Settings", GLOBAL, "" };
    // The type of a heading is 16 more than that of the nodes below it: 18 over routes of type 2,
    // 20 over activities of type 4.
    const Row ROUTES_HEADING { 0, 18, -1, "Routes", "Routes", "" };
    // The names run against the folders: BETA is called "Alpha Line" and ALPHA "Zulu Line". BETA
    // therefore comes first in the tree, and sorting by folder instead of by name would fail the
    // tests.
    Row Route(int store, bool beta)
    {
        // The added 0x8000 comes with the Electrified ( 1 ) line of BETA's route file.
        return beta ? Row { 1, 0x8002, store, "Alpha Line", BETA, "Beta.trk" }
                    : Row { 1, 2, store, "Zulu Line", ALPHA, "ALPHA.trk" };
    }
    // Expected for a route without any activity too, as BETA shows.
    Row ActivitiesHeading(const std::string& folder)
    {
        return { 2, 20, -1, "Activities", folder, "" };
    }
    // Fixed to route ALPHA, the one route here that has activities.
    Row Activity(int store, const std::string& name, const std::string& file)
    {
        return { 3, 4, store, name, ALPHA_ACTIVITIES, file };
    }

    class TreeItemsTest : public EnvironmentTest {
    protected:
        // The interval is not part of the test object and outlives it, so TearDown puts back 20
        // for the tests that run later.
        void SetUp() override { SetProgressRefreshInterval(0); }
        void TearDown() override { SetProgressRefreshInterval(20); }

        static void Write(const std::string& path, const std::string& body)
        {
            WriteMstsFile(path, HEADER, body);
        }
        // 8-bit INI text of the program's own files; lines are given without their ends.
        static void WriteIni(const std::string& path, const std::vector<std::string>& lines)
        {
            // Lines get the CR LF ends of Windows INI files.
            std::string text;
            for (const std::string& line : lines)
                text += line + "\r\n";
            WriteBytes(path, text);
        }
        // Turns a name below the program's data folder into a full path. Caches, list indexes and
        // list files lie there, not in the simulator's folders.
        static std::string Data(const std::string& relative)
        {
            return DataFolderPath(ProgramCollection()) + "\\" + relative;
        }

        // Route ALPHA lies in the MSTS folder with one activity there and one stored, beside
        // the files of an explore session; route BETA is stored and has no activity.
        void WriteRoutes()
        {
            Write("C:\\MSTS\\Routes\\ALPHA\\ALPHA.trk",
                "Tr_RouteFile (\n\tName ( \"Zulu Line\" )\n)\n");
            Write("C:\\STORE\\Routes\\BETA\\Beta.trk",
                "Tr_RouteFile (\n\tName ( \"Alpha Line\" )\n\tElectrified ( 1 )\n)\n");
            // File names and activity names sort the same way, but the two files lie in different
            // roots. The tree has to merge both folders before it sorts, or "Second run" would
            // come first.
            WriteActivity("C:\\MSTS\\Routes\\ALPHA\\ACTIVITIES\\run2.act", "Second run");
            WriteActivity("C:\\STORE\\Routes\\ALPHA\\Activities\\run1.act", "First run");
            for (const std::string& file : EXPLORE_FILES)
                WriteActivity(file, "Explore");
            // Folder listings are remembered, so files written behind the program's back could be
            // missed without this call. Tests that add or remove files by themselves have to make
            // it too.
            InvalidateListingCache();
        }
        // Also used for files whose content plays no part, such as the explore leftovers, one of
        // which is a service file.
        static void WriteActivity(const std::string& path, const std::string& name)
        {
            Write(path,
                "Tr_Activity (\n\tTr_Activity_Header (\n\t\tName ( \"" + name
                    + "\" )\n\t\tMode ( 2 )\n\t)\n)\n");
        }
        // Leftovers that a build with activities deletes. They cover both roots, the services
        // folder and different letter cases. Ordinary files beside them, such as run2.act, must
        // stay.
        const std::vector<std::string> EXPLORE_FILES = {
            "C:\\MSTS\\Routes\\ALPHA\\ACTIVITIES\\QB_~TEMP3.act",
            "C:\\MSTS\\Routes\\ALPHA\\ACTIVITIES\\EXPLORER.ACT",
            "C:\\MSTS\\Routes\\ALPHA\\SERVICES\\QB_~TEMP3.srv",
            "C:\\STORE\\Routes\\ALPHA\\Activities\\qb_~temp3.act",
        };

        // Global explore consist lists Branch, Main and Spare (whose file is missing), a global
        // stock list, and one explore path list of ALPHA. The list files hold their entries in
        // another order than their names sort.
        void WriteLists()
        {
            // One consist is stored, one lies in the MSTS folder and gone.con exists nowhere, so
            // the entries of CON1 come out with the states 2, 1 and -1.
            Write("C:\\STORE\\TRAINS\\CONSISTS\\c1.con", Consist("Alpha consist"));
            Write("C:\\MSTS\\TRAINS\\CONSISTS\\c2.con", Consist("Bravo consist"));
            // The name in the file differs from the "Loco" in the list, which shows whether a row
            // took its text from the file.
            Write("C:\\MSTS\\TRAINS\\TRAINSET\\LOCO\\loco.eng",
                "Wagon ( Loco\n\tType ( Engine )\n)\nEngine ( Loco\n\tType ( Diesel )\n"
                "\tName ( \"Loco one\" )\n)\n");
            Write("C:\\MSTS\\Routes\\ALPHA\\PATHS\\east.pat",
                "Serial ( 1 )\nTrackPath (\n\tTrPathName ( \"east\" )\n"
                "\tName ( \"East to West\" )\n\tTrPathStart ( A )\n\tTrPathEnd ( B )\n)\n");

            // The key is the list's file name without its extension, the value its state and its
            // shown name. Sorted by name the lists are Branch, Main and Spare, which is neither
            // the order here nor the order of the keys.
            WriteIni(Data(ListIndexFile(GLOBAL)),
                { "[CONSISTS]", "CON1=12,Main", "CON3=11,Spare", "CON2=11,Branch", "[MAINTSTK]",
                    "STK1=12,Stock", "[QUENBY_INFORMATION]", "Version=3.0" });
            // The first entry is the one without a file. Tree form therefore shows "Gone consist",
            // using the list's own text because there is no file to take a name from.
            WriteIni(Data("GLOBAL SETTINGS\\CON1.QBC"),
                { "[gone.con]", "PType=8", "Description=Gone consist", "[c1.con]", "PType=8",
                    "Description=c1", "[c2.con]", "PType=8", "Description=c2",
                    "[QUENBY_INFORMATION]", "Version=3.0" });
            // The consist file replaces "old name" with "Bravo consist": a list's text counts only
            // while the file cannot be found.
            WriteIni(Data("GLOBAL SETTINGS\\CON2.QBC"),
                { "[c2.con]", "PType=8", "Description=old name", "[QUENBY_INFORMATION]",
                    "Version=3.0" });
            WriteIni(Data("GLOBAL SETTINGS\\STK1.QBC"),
                { "[LOCO\\loco.eng]", "PType=64", "Description=Loco", "[QUENBY_INFORMATION]",
                    "Version=3.0" });
            // ALPHA has a single path list, so its heading carries that list itself and no list
            // node is put in between.
            WriteIni(Data(ListIndexFile(ALPHA)),
                { "[PATHS]", "PAT1=12,Yard", "[QUENBY_INFORMATION]", "Version=3.0" });
            // The missing path stands first: tree form shows it as the first entry, while flat
            // form sorts "East to West" before it.
            WriteIni(Data("ALPHA\\PAT1.QBC"),
                { "[west.pat]", "PType=16777216", "Description=West spur", "[east.pat]",
                    "PType=16777216", "Description=east", "[QUENBY_INFORMATION]", "Version=3.0" });
            InvalidateListingCache();
        }
        static std::string Consist(const std::string& name)
        {
            return "Train (\n\tTrainCfg ( \"" + name + "\"\n\t\tName ( \"" + name
                + "\" )\n\t\tSerial ( 1 )\n\t)\n)\n";
        }

        // A scenario file of item rows, in the program's section naming.
        void WriteScenario(const std::string& path, const std::vector<Row>& rows,
            const std::string& version = "3.0")
        {
            std::vector<std::string> lines;
            for (size_t i = 0; i < rows.size(); ++i) {
                const Row& r = rows[i];
                // The row number makes the section names unique where several rows share a folder.
                // Row 2 of OLD_SCENARIO, for example, becomes [Routes\ALPHA2].
                lines.push_back("[" + r.folder + std::to_string(i) + "]");
                lines.push_back("PLevel=" + std::to_string(r.level));
                lines.push_back("PType=" + std::to_string(r.type));
                lines.push_back("StoreInd=" + std::to_string(r.store));
                lines.push_back("Description=" + r.description);
                lines.push_back("Folder=" + r.folder);
                lines.push_back("FileName=" + r.file);
            }
            // A version that is not accepted, such as "9.9", makes the program refuse the whole
            // scenario.
            lines.push_back("[QUENBY_INFORMATION]");
            lines.push_back("Version=" + version);
            WriteIni(path, lines);
            InvalidateListingCache();
        }

        // Returns the files that are still there in the order given, so a test can expect an empty
        // result after tidying or the full list when nothing was touched.
        static std::vector<std::string> Existing(const std::vector<std::string>& files)
        {
            std::vector<std::string> found;
            for (const std::string& file : files)
                if (FileExists(file))
                    found.push_back(file);
            return found;
        }

        std::vector<std::string> Reported() const { return env.window.informationPane.LineTexts(); }
    };

    TEST_F(TreeItemsTest, TreeFromTheFoldersReadsTheFirstEntryOfEachList)
    {
        WriteRoutes();
        WriteLists();
        // Set to false so that the check at the end shows that the build itself sets it.
        Program().TreeSynchronised = false;
        RecordList<ItemSet> items;
        // The first flag asks for tree form with headings and first entries, the second for the
        // activities.
        BuildTreeItems(scope, items, LIST_MODE_SIMULATION, true, true);

        EXPECT_THAT(Rows(items),
            ElementsAreArray(std::vector<Row> {
                GLOBAL_HEADING,
                { 1, EXPCON | H, -1, "Explore Mode Consists", GLOBAL, "" },
                // several lists: a node per list, by list name
                { 2, EXPCON | H, 11, "Branch", GLOBAL, "CON2.QBC" },
                { 3, EXPCON | FIRST, 1, "Bravo consist", GLOBAL, "c2.con" },
                { 2, EXPCON | H, 12, "Main", GLOBAL, "CON1.QBC" },
                // the file's first entry, found nowhere
                { 3, EXPCON | FIRST, -1, "Gone consist", GLOBAL, "gone.con" },
                { 2, EXPCON | H, 11, "Spare", GLOBAL, "CON3.QBC" },
                ROUTES_HEADING,
                Route(2, true),
                ActivitiesHeading(BETA_ACTIVITIES),
                { 2, EXPCON | H, -1, "Explore Mode Consists", BETA, "" },
                { 2, EXPPATH | H, -1, "Explore Mode Paths", BETA, "" },
                Route(1, false),
                ActivitiesHeading(ALPHA_ACTIVITIES),
                Activity(2, "First run", "run1.act"),
                Activity(1, "Second run", "run2.act"),
                { 2, EXPCON | H, -1, "Explore Mode Consists", ALPHA, "" },
                // one list: the heading carries it
                { 2, EXPPATH | H, 12, "Explore Mode Paths", ALPHA, "PAT1.QBC" },
                { 3, EXPPATH | FIRST, -1, "West spur", ALPHA, "west.pat" },
            }));
        // Extra texts are expected at most on entries read from a list. A plain heading, route or
        // activity must come out with both of them empty.
        for (const auto& item : items) {
            if (!(item->PType & FIRST)) {
                EXPECT_EQ(item->Extra1 + item->Extra2, "") << item->Description;
            }
        }
        EXPECT_TRUE(Program().TreeSynchronised);
        EXPECT_THAT(Existing(EXPLORE_FILES), IsEmpty());
        EXPECT_TRUE(FileExists("C:\\MSTS\\Routes\\ALPHA\\ACTIVITIES\\run2.act"));
        // Neither the missing consist nor the list CON3 without a file counts as an error, so
        // nothing is reported.
        EXPECT_THAT(Reported(), IsEmpty());
        EXPECT_THAT(env.messages.Texts(), IsEmpty());
        // Whatever the build puts on the status stack it has to take off again.
        EXPECT_THAT(Program().StatusStack.Items(), IsEmpty());
    }

    // The caches of the named lists are opened only when a list is read: a cache of a version
    // not accepted shows its message and is emptied then, and only then.
    TEST_F(TreeItemsTest, ListCachesAreOpenedWhenAListIsRead)
    {
        // The order matters: the messages are compared in sequence, so this is also the order in
        // which the caches are opened.
        const std::vector<std::string> caches
            = { STOCK_CACHE_FILE, CONSIST_CACHE_FILE, PATH_CACHE_FILE };
        // The run without lists must come first, since both runs use the same folders and the
        // files of WriteLists stay there.
        for (const bool withLists : { false, true }) {
            SCOPED_TRACE(withLists ? "with lists" : "without lists");
            WriteRoutes();
            if (withLists)
                WriteLists();
            // Written in both runs because the run that opens the caches replaces their text.
            for (const std::string& cache : caches)
                WriteIni(Data(cache), { "[QUENBY_INFORMATION]", "Version=0.9" });
            InvalidateListingCache();
            env.messages.shown.clear();
            RecordList<ItemSet> items;
            BuildTreeItems(scope, items, LIST_MODE_BOTH, true, true);

            // Collects the cache files named in the messages. A cache refused for its version
            // names itself, so a message tells that the cache was opened.
            std::vector<std::string> opened;
            for (const std::string& text : env.messages.Texts())
                for (const std::string& cache : caches)
                    if (text.find(cache) != std::string::npos)
                        opened.push_back(cache);
            EXPECT_EQ(opened, withLists ? caches : std::vector<std::string> {});
            // Emptied, and written again when a reader changed it; untouched when never opened.
            for (const std::string& cache : caches) {
                IniFile ini(Data(cache));
                EXPECT_EQ(ini.ReadString(VERSION_SECTION, "Version", "") == "0.9", !withLists)
                    << cache;
            }
        }
    }

    TEST_F(TreeItemsTest, FlatFormReadsEveryEntryAtItsTreeLevel)
    {
        WriteRoutes();
        WriteLists();
        RecordList<ItemSet> items;
        // Neither tree form nor activities: entries stand without their list headings, but keep
        // the level they would have in the tree.
        BuildTreeItems(scope, items, LIST_MODE_BOTH, false, false);

        // Two headings, one entry of Branch, three of Main, one stock item, two routes and two
        // paths make 11. The stock item comes after the global heading and four consists, hence
        // index 5.
        ASSERT_EQ(items.size(), 11u);
        const ItemSet& stock = *items[5];
        // The list gives the kind and the engine file adds its own flags. The mask leaves out
        // other flags the reader may set.
        EXPECT_EQ(stock.PType & (PTYPE_LIST_KINDS | PTYPE_ENGINE | PTYPE_DIESEL),
            PTYPE_MAINTENANCE_STOCK | PTYPE_ENGINE | PTYPE_DIESEL);
        // The type is copied from the item because it was checked above. The level is 2 because
        // the heading carries the single stock list, while the consists lie one deeper, below
        // their list nodes.
        EXPECT_EQ(Rows(items)[5],
            (Row { 2, stock.PType, 1, "Loco one", "TRAINS\\TRAINSET", "LOCO\\loco.eng" }));
        // Taken out so that the other rows can be compared exactly. It ends the life of the object
        // behind stock, so the checks on it have to stand above.
        items.erase(items.begin() + 5);
        EXPECT_THAT(Rows(items),
            ElementsAreArray(std::vector<Row> {
                GLOBAL_HEADING,
                { 3, EXPCON, 1, "Bravo consist", GLOBAL, "c2.con" }, // Branch
                { 3, EXPCON, 2, "Alpha consist", GLOBAL, "c1.con" }, // Main, sorted
                { 3, EXPCON, 1, "Bravo consist", GLOBAL, "c2.con" },
                { 3, EXPCON, -1, "Gone consist", GLOBAL, "gone.con" },
                ROUTES_HEADING,
                Route(2, true),
                Route(1, false),
                { 3, EXPPATH, 1, "East to West", "Routes\\ALPHA\\Paths", "east.pat" },
                { 3, EXPPATH, -1, "West spur", ALPHA, "west.pat" },
            }));
        // Without activities nothing was listed, so nothing was tidied.
        EXPECT_THAT(Existing(EXPLORE_FILES), ElementsAreArray(EXPLORE_FILES));
        // Even with entries whose files are missing, nothing is reported.
        EXPECT_THAT(Reported(), IsEmpty());
    }

    TEST_F(TreeItemsTest, AnOpenedListGivesAllItsEntriesOnly)
    {
        WriteLists();
        // AddListSectionItems works on caches that are already open, so the test opens the three
        // it takes and closes them again at the end.
        auto stock = OpenCacheFile(ProgramCollection(), STOCK_CACHE_FILE);
        auto consist = OpenCacheFile(ProgramCollection(), CONSIST_CACHE_FILE);
        auto path = OpenCacheFile(ProgramCollection(), PATH_CACHE_FILE);
        // The lists come sorted by name, so index 1 used below is Main, between Branch and Spare.
        const StringList lists = GetRouteLists(ProgramCollection(), GLOBAL, EXPCON, false);
        ASSERT_EQ(lists.Count(), 3);

        RecordList<ItemSet> items;
        // With the last flag false the list gives no node of its own, and its entries come sorted
        // by name instead of in file order.
        AddListSectionItems(
            scope, items, EXPCON, GLOBAL, lists, 1, *consist, *stock, *path, -1, false);
        EXPECT_THAT(Rows(items),
            ElementsAre(Row { 3, EXPCON, 2, "Alpha consist", GLOBAL, "c1.con" },
                Row { 3, EXPCON, 1, "Bravo consist", GLOBAL, "c2.con" },
                Row { 3, EXPCON, -1, "Gone consist", GLOBAL, "gone.con" }));

        // The same list in tree form, as the tree builds it beside its first node.
        items.clear();
        // With the flag true the list's own node comes first, followed by the first entry in file
        // order, which is the missing consist.
        AddListSectionItems(
            scope, items, EXPCON, GLOBAL, lists, 1, *consist, *stock, *path, -1, true);
        EXPECT_THAT(Rows(items),
            ElementsAre(Row { 2, EXPCON | H, 12, "Main", GLOBAL, "CON1.QBC" },
                Row { 3, EXPCON | FIRST, -1, "Gone consist", GLOBAL, "gone.con" }));
        // Closing takes over ownership, so the pointers must not be used after this.
        CloseCacheFile(std::move(stock));
        CloseCacheFile(std::move(consist));
        CloseCacheFile(std::move(path));
    }

    TEST_F(TreeItemsTest, ListModeDecidesTheListKindsOfTheGlobalSettingsAndOfEachRoute)
    {
        WriteRoutes();
        const std::string TRAINSET = "TRAINS\\TRAINSET";
        const struct {
            int mode;
            // Sums of the list kinds shown: 0x60 is 0x20 + 0x40, and 0x68 adds the 0x8 of the
            // simulation mode. Routes add the path kinds 0x1000000 and 0x2000000, which the global
            // settings do not have.
            uint32_t globalKinds;
            uint32_t routeKinds;
            // The folder is listed because it depends on the kind: the global stock list belongs
            // to TRAINSET, the consist lists to the consists folder. Below a route the route's own
            // folder is used for every kind.
            std::vector<std::pair<uint32_t, std::string>> globalHeadings; // kind, folder
            std::vector<uint32_t> routeHeadings;
        } cases[] = {
            { LIST_MODE_SIMULATION, 0x8, 0x1000008, { { 0x8, GLOBAL } }, { 0x8, 0x1000000 } },
            { LIST_MODE_MAINTENANCE, 0x60, 0x2000060, { { 0x20, GLOBAL }, { 0x40, TRAINSET } },
                { 0x20, 0x40, 0x2000000 } },
            { LIST_MODE_BOTH, 0x68, 0x3000068,
                { { 0x8, GLOBAL }, { 0x20, GLOBAL }, { 0x40, TRAINSET } },
                { 0x8, 0x20, 0x40, 0x1000000, 0x2000000 } },
            { 2, 0, 0, {}, {} },
            { -1, 0, 0, {}, {} },
        };
        for (const auto& c : cases) {
            EXPECT_EQ(GlobalListKinds(c.mode), c.globalKinds) << c.mode;
            EXPECT_EQ(RouteListKinds(c.mode), c.routeKinds) << c.mode;

            std::vector<Row> expected { GLOBAL_HEADING };
            // No list files are written in this test, so the headings are expected with state -1
            // and without a file name.
            for (const auto& [kind, folder] : c.globalHeadings)
                expected.push_back({ 1, kind | H, -1, "", folder, "" });
            expected.push_back(ROUTES_HEADING);
            // BETA comes first because its name, "Alpha Line", sorts first.
            for (const bool beta : { true, false }) {
                expected.push_back(Route(beta ? 2 : 1, beta));
                for (const uint32_t kind : c.routeHeadings)
                    expected.push_back({ 2, kind | H, -1, "", beta ? BETA : ALPHA, "" });
            }
            RecordList<ItemSet> items;
            BuildTreeItems(scope, items, c.mode, true, false);
            std::vector<Row> rows = Rows(items);
            // The descriptions are emptied so that this test compares kind, level and folder
            // alone.
            for (Row& row : rows)
                if (row.type & PTYPE_LIST_KINDS)
                    row.description.clear(); // the heading texts are checked elsewhere
            EXPECT_THAT(rows, ElementsAreArray(expected)) << c.mode;

            // Flat form shows no heading of a kind without lists.
            items.clear();
            BuildTreeItems(scope, items, c.mode, false, false);
            EXPECT_THAT(Rows(items),
                ElementsAre(GLOBAL_HEADING, ROUTES_HEADING, Route(2, true), Route(1, false)))
                << c.mode;
        }
    }

    TEST_F(TreeItemsTest, HeadingTextsOfTheFiveListKinds)
    {
        WriteRoutes();
        RecordList<ItemSet> items;
        BuildTreeItems(scope, items, LIST_MODE_BOTH, true, false);
        // The folder alone would also match the route's own row, so the filter asks for the
        // heading mark too. The order found is the order in which the kinds appear below a route.
        std::vector<std::string> alpha;
        for (const auto& item : items)
            if (item->Folder == ALPHA && (item->PType & H))
                alpha.push_back(item->Description);
        EXPECT_THAT(alpha,
            ElementsAre("Explore Mode Consists", "Maintenance Mode Consists",
                "Maintenance Mode Stock", "Explore Mode Paths", "Maintenance Mode Paths"));
    }

    TEST_F(TreeItemsTest, AnActivityThatCannotBeReadIsReportedAndLeftOut)
    {
        WriteRoutes();
        // The simulator's platform opens no path this long, and neither do we.
        const std::string longName = std::string(240, 'x') + ".act";
        // The folder part has 32 characters and the name 244, so the path comes to 276, beyond the
        // 260 of the classic Windows limit.
        WriteActivity("C:\\MSTS\\Routes\\ALPHA\\ACTIVITIES\\" + longName, "Too long");
        InvalidateListingCache();

        // Parsed ahead on workers, its bytes are read all the same: they must not be taken.
        for (int threads : { 4, 1 }) {
            SCOPED_TRACE(threads);
            SetParseThreads(threads);
            // Without this the second round could take the activities from the cache the first one
            // wrote, and would not parse them again.
            DeleteFileAt(DataFolderPath(ProgramCollection()) + "\\" + ACTIVITY_CACHE_FILE);
            // Emptied so that the message found below belongs to this round.
            env.window.informationPane.Clear();
            RecordList<ItemSet> items;
            BuildTreeItems(scope, items, 2, true, true);
            SetParseThreads(0);
            // The unreadable file costs just its own row: the other activities and the headings
            // stay as they are.
            EXPECT_THAT(Rows(items),
                ElementsAre(GLOBAL_HEADING, ROUTES_HEADING, Route(2, true),
                    ActivitiesHeading(BETA_ACTIVITIES), Route(1, false),
                    ActivitiesHeading(ALPHA_ACTIVITIES), Activity(2, "First run", "run1.act"),
                    Activity(1, "Second run", "run2.act")));
            EXPECT_THAT(env.window.informationPane.Text(),
                HasSubstr("Activity information in the following file was not found"));
            EXPECT_THAT(env.window.informationPane.Text(), HasSubstr(longName));
        }
    }

    // The scenario saved from an older state of the folders.
    const std::vector<Row> OLD_SCENARIO = {
        GLOBAL_HEADING,
        ROUTES_HEADING,
        { 1, 2, 2, "Zulu Line", ALPHA, "ALPHA.trk" }, // wanted in store while in use
        { 2, 20, -1, "Activities", ALPHA_ACTIVITIES, "" },
        { 3, 4, 2, "Second run", ALPHA_ACTIVITIES, "run2.act" },
        { 3, 4, 1, "Old name", ALPHA_ACTIVITIES, "run1.act" },
        { 3, 4, 1, "Deleted", ALPHA_ACTIVITIES, "gone.act" },
        { 1, 2, 1, "Gone Line", "Routes\\GONE", "GONE.trk" },
        { 2, 20, -1, "Activities", "Routes\\GONE\\Activities", "" },
        { 3, 4, 1, "Gone run", "Routes\\GONE\\Activities", "g.act" },
    };

    TEST_F(TreeItemsTest, ScenarioIsBroughtInLineWithTheFolders)
    {
        // Both cases run on the same folders, because building from a scenario changes the list
        // and not the place of a route or activity.
        WriteRoutes();
        const struct {
            const char* name;
            std::vector<Row> scenario;
            // The expected result of the build: true when items had to be added, dropped or
            // renamed. Wanted states that differ from the folders are what a scenario is for and
            // do not count.
            bool changed;
            // A known item keeps its saved state even where the file lies elsewhere: run1.act is
            // stored but stays at 1, as saved. A new item such as BETA gets the state it has now,
            // and items without a file are dropped.
            std::vector<Row> tree;
        } cases[] = {
            { "older scenario", OLD_SCENARIO, true,
                { GLOBAL_HEADING, ROUTES_HEADING, Route(2, true), // new since: its present state
                    ActivitiesHeading(BETA_ACTIVITIES), Route(2, false),
                    ActivitiesHeading(ALPHA_ACTIVITIES),
                    Activity(1, "First run", "run1.act"), // new name, saved state
                    Activity(2, "Second run", "run2.act") } },
            { "matching scenario, other wanted states",
                { GLOBAL_HEADING, ROUTES_HEADING, Route(1, true),
                    ActivitiesHeading(BETA_ACTIVITIES), Route(2, false),
                    ActivitiesHeading(ALPHA_ACTIVITIES), Activity(1, "First run", "run1.act"),
                    Activity(2, "Second run", "run2.act") },
                false,
                { GLOBAL_HEADING, ROUTES_HEADING, Route(1, true),
                    ActivitiesHeading(BETA_ACTIVITIES), Route(2, false),
                    ActivitiesHeading(ALPHA_ACTIVITIES), Activity(1, "First run", "run1.act"),
                    Activity(2, "Second run", "run2.act") } },
        };
        for (const auto& c : cases) {
            const std::string file = "C:\\Scenarios\\saved.qbs";
            WriteScenario(file, c.scenario);
            // Unlike a build from the folders, one from a scenario leaves this false, since the
            // wanted states may differ from where the files are.
            Program().TreeSynchronised = false;
            RecordList<ItemSet> items;
            EXPECT_EQ(BuildTreeItemsFromScenario(scope, items, file, nullptr, 2, true), c.changed)
                << c.name;
            EXPECT_THAT(Rows(items), ElementsAreArray(c.tree)) << c.name;
            // The saved rows have no extra texts, and items taken from them show zeros. Beta.trk
            // is passed over because the older scenario does not hold it.
            for (const auto& item : items) {
                if (!(item->PType & H) && item->FileName != "Beta.trk") {
                    EXPECT_EQ(item->Extra1 + item->Extra2, "00") << c.name << item->FileName;
                }
            }
            EXPECT_FALSE(Program().TreeSynchronised) << c.name;
        }
        EXPECT_THAT(env.messages.Texts(), IsEmpty());
        EXPECT_THAT(Existing(EXPLORE_FILES), IsEmpty());
    }

    TEST_F(TreeItemsTest, DamagedOrMissingScenarioGivesWhatExistsWithOneMessage)
    {
        WriteRoutes();
        // What the folders give by themselves, so each case shows that an unusable scenario leaves
        // no trace in the tree.
        const std::vector<Row> present
            = { GLOBAL_HEADING, ROUTES_HEADING, Route(2, true), ActivitiesHeading(BETA_ACTIVITIES),
                  Route(1, false), ActivitiesHeading(ALPHA_ACTIVITIES),
                  Activity(2, "First run", "run1.act"), Activity(1, "Second run", "run2.act") };
        const std::string file = "C:\\Scenarios\\damaged.qbs";
        const struct {
            const char* name;
            // Called at the start of a round, so each case puts its own file at the shared path.
            // The missing case writes nothing.
            std::function<void()> write;
            // A missing file is passed over in silence, while one that cannot be used gives a
            // single message.
            size_t messages;
        } cases[] = {
            { "missing", [] {}, 0 },
            { "refused version", [&] { WriteScenario(file, OLD_SCENARIO, "9.9"); }, 1 },
            { "binary", [&] { WriteBytes(file, std::string("\xff\xfe\0\x01[Routes\\ALPHA", 16)); },
                1 },
            { "truncated", [&] { WriteBytes(file, "[Routes\\ALPHA2]\r\nPLevel=1\r\nPTy"); }, 1 },
        };
        for (const auto& c : cases) {
            // Removes what the round before wrote, or a shorter or absent file would not be what
            // the case says.
            DeleteFileAt(file);
            c.write();
            InvalidateListingCache();
            env.messages.shown.clear();
            RecordList<ItemSet> items;
            // True in each case: the result is not what a saved scenario held, so it counts as
            // changed.
            EXPECT_TRUE(BuildTreeItemsFromScenario(scope, items, file, nullptr, 2, true)) << c.name;
            EXPECT_THAT(Rows(items), ElementsAreArray(present)) << c.name;
            EXPECT_EQ(env.messages.Texts().size(), c.messages) << c.name;
            // Each also holds for an empty list, so the missing case passes here without a
            // message.
            EXPECT_THAT(env.messages.Texts(), Each(HasSubstr("damaged.qbs"))) << c.name;
        }
    }

    TEST_F(TreeItemsTest, SourceListIsTakenAsItStandsButForRouteFoldersOutsideTheRoot)
    {
        WriteRoutes();
        WriteLists();
        RecordList<ItemSet> source;
        BuildTreeItems(scope, source, 2, true, true);
        // Index 4 comes after the two headings, BETA and BETA's activities heading. The mark
        // differs from the folders, so losing it would show that the list had been merged.
        source[4]->StoreInd = 2; // ALPHA, in use: an unsaved mark
        // Taken before new.act is written, so the comparison below fails if that file finds its
        // way into the tree.
        const std::vector<Row> expected = Rows(source);
        // A changed file does not count: the source list is not merged.
        WriteActivity("C:\\MSTS\\Routes\\ALPHA\\ACTIVITIES\\new.act", "New run");
        InvalidateListingCache();

        RecordList<ItemSet> items;
        // The result is false because nothing was dropped, even though the folders now hold one
        // more activity than the list.
        EXPECT_FALSE(BuildTreeItemsFromScenario(scope, items, "0", &source, 2, true));
        EXPECT_THAT(Rows(items), ElementsAreArray(expected));

        // Seen from C:\MSTS the two steps up cancel Routes and MSTS, which leads to C:\OUTSIDE.
        const std::string bad = "Routes\\..\\..\\OUTSIDE";
        source.push_back(Item({ 1, 2, 1, "Outside", bad, "x.trk" }));
        // The name is that of an explore leftover, the sort of file that tidying deletes. The file
        // put at this place must still be there at the end.
        source.push_back(Item({ 3, 4, 1, "Outside run", bad + "\\Activities", "QB_~TEMP1.act" }));
        WriteBytes("C:\\OUTSIDE\\Activities\\QB_~TEMP1.act", "x");
        InvalidateListingCache();
        items.clear();
        // True this time, because the two rows outside the root are left out of the copy.
        EXPECT_TRUE(BuildTreeItemsFromScenario(scope, items, "0", &source, LIST_MODE_BOTH, false));
        std::vector<std::string> folders;
        for (const auto& item : items)
            folders.push_back(item->Folder);
        EXPECT_THAT(folders, Each(::testing::Not(HasSubstr(".."))));
        // The refused folder is named to the user instead of vanishing without a word.
        EXPECT_THAT(env.window.informationPane.Text(), HasSubstr(bad));
        EXPECT_TRUE(FileExists("C:\\OUTSIDE\\Activities\\QB_~TEMP1.act"));
    }

    TEST_F(TreeItemsTest, BuildRouteActivityItemsRefusesARouteFolderOutsideTheRoot)
    {
        WriteBytes("C:\\OUTSIDE\\Activities\\QB_~TEMP1.act", "x");
        // A readable activity stands beside the leftover, so an empty result comes from the
        // refusal and not from an empty folder.
        WriteActivity("C:\\OUTSIDE\\Activities\\run.act", "Outside run");
        InvalidateListingCache();
        auto cache = OpenCacheFile(ProgramCollection(), ACTIVITY_CACHE_FILE);
        RecordList<ItemSet> items;
        // Called directly because the check has to hold here too, without a tree build that might
        // sort out such a route first. A refusal gives false, adds no item and deletes nothing.
        EXPECT_FALSE(BuildRouteActivityItems(
            ProgramCollection(), items, "Routes\\..\\..\\OUTSIDE", *cache, "0", nullptr));
        EXPECT_THAT(items, IsEmpty());
        EXPECT_TRUE(FileExists("C:\\OUTSIDE\\Activities\\QB_~TEMP1.act"));
        EXPECT_THAT(env.window.informationPane.Text(), HasSubstr("Routes\\..\\..\\OUTSIDE"));
        CloseCacheFile(std::move(cache));
    }

} // namespace
} // namespace quenby::testing
