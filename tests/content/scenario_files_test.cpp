/*
 * Checks how scenarios are saved, read back, filtered and refused. A scenario file has one section
 * per item, in item order, and a closing section with the version. SaveTreeScenario flattens an
 * object tree without its named lists and hands the items out as copies, writes them to a file, or
 * does both; WriteScenarioItems writes a ready list. ReadScenarioItems takes its items from a file
 * or from a list in memory and narrows them by folder and type bits. Refused files and failed
 * writes return false with a message box, and the status stack must be empty again after success
 * and failure alike.
 */
#include "content/scenario_files.h"

#include "content/list_files.h"
#include "content/object_tree.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "platform/file_system.h"
#include "tests/support/msts_files.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quenby::testing {
namespace {

    const std::string SCENARIO = "C:\\Scenarios\\mine.QBS";
    // The writer puts this section last, and the reader refuses a file that lacks it or has an
    // unknown version.
    const std::string VERSION = "[QUENBY_INFORMATION]\r\nVersion=3.0\r\n\r\n";

    std::unique_ptr<ItemSet> Item(int32_t level, uint32_t pType, int32_t storeInd,
        const std::string& description, const std::string& folder, const std::string& fileName)
    {
        auto item = std::make_unique<ItemSet>();
        item->PLevel = level;
        item->PType = pType;
        item->StoreInd = storeInd;
        item->Description = description;
        item->Folder = folder;
        item->FileName = fileName;
        // Never stored: they must read back as "0".
        item->Extra1 = "engine";
        item->Extra2 = "42";
        return item;
    }

    // Builds the exact bytes of one stored item: the order of the keys, the line breaks and the
    // blank line at the end all count, because tests compare whole files. The usual name is the
    // folder followed directly by the item's position, so Routes\R1 at position 2 is the section
    // Routes\R12.
    std::string Section(const std::string& name, const std::string& level, const std::string& pType,
        const std::string& storeInd, const std::string& description, const std::string& folder,
        const std::string& fileName)
    {
        return "[" + name + "]\r\nPLevel=" + level + "\r\nPType=" + pType
            + "\r\nStoreInd=" + storeInd + "\r\nDescription=" + description + "\r\nFolder=" + folder
            + "\r\nFileName=" + fileName + "\r\n\r\n";
    }

    // The text of the message box for a file that was refused or could not be written. The lead
    // tells the two cases apart.
    std::string FileMessage(const char* lead, const std::string& path)
    {
        return Msg(lead) + Msg("GENERAL_NOT_FOUND3") + path + "'";
    }

    // Folder / FileName / PType / StoreInd of each item, for compact comparisons.
    std::vector<std::string> Keys(const RecordList<ItemSet>& items)
    {
        std::vector<std::string> out;
        for (const auto& i : items)
            out.push_back(i->Folder + "/" + i->FileName + "/" + std::to_string(i->PType) + "/"
                + std::to_string(i->StoreInd));
        return out;
    }

    std::vector<std::string> SectionNames(const std::string& path)
    {
        return IniFile(path).SectionNames();
    }

    class ScenarioTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            // The folder has to exist beforehand, because writing a scenario does not create
            // missing folders.
            ASSERT_TRUE(CreateFolders("C:\\Scenarios"));
            SetProgressRefreshInterval(0);
        }
        // The interval is a setting outside the fixture, so it is put back to 20 for the tests
        // that follow.
        void TearDown() override { SetProgressRefreshInterval(20); }

        // The object tree of one route with two activities and named lists around them: the
        // list headings, nodes and entries are no part of a scenario.
        void BuildTree(ItemTree& tree)
        {
            // The first argument is the depth, and a parent comes before its children. Of these
            // eleven items six belong to a scenario. The consist list with its entry, the
            // maintenance stock heading, and the path list with its entry are left out.
            RecordList<ItemSet> flat;
            flat.push_back(Item(0, 17, -1, "Global Settings", "TRAINS\\CONSISTS", ""));
            flat.push_back(
                Item(1, 0x18, 12, "Explore Mode Consists", "TRAINS\\CONSISTS", "CONSISTS.QBC"));
            flat.push_back(Item(2, 0x8 | PTYPE_FIRST_ENTRY_ONLY | PTYPE_ENGINE, 1, "Express",
                "TRAINS\\CONSISTS", "Express.con"));
            flat.push_back(Item(1, 0x50, -1, "Maintenance Mode Stock", "TRAINS\\TRAINSET", ""));
            flat.push_back(Item(0, 18, -1, "Routes", "Routes", ""));
            flat.push_back(Item(1, 2 | PTYPE_ELECTRIFIED, 2, "Route One", "Routes\\R1", "R1.trk"));
            flat.push_back(Item(2, 20, -1, "Activities", "Routes\\R1\\Activities", ""));
            flat.push_back(Item(3, 4, 1, "Morning run", "Routes\\R1\\Activities", "am.act"));
            flat.push_back(Item(3, 4, 2, "Evening run", "Routes\\R1\\Activities", "pm.act"));
            flat.push_back(Item(2, 0x1000010, 11, "Explore Mode Paths", "Routes\\R1", "PATHS.QBC"));
            flat.push_back(Item(3, 0x1000000 | PTYPE_DRIVEABLE, 1, "Yard", "Routes\\R1", "y.pat"));
            tree = ItemTree(flat);
        }

        std::vector<std::string> Texts() const { return env.messages.Texts(); }
    };

    TEST_F(ScenarioTest, TreeScenarioRoundTrip)
    {
        ItemTree tree;
        BuildTree(tree);
        RecordList<ItemSet> copies;
        ASSERT_TRUE(SaveTreeScenario(tree, SCENARIO, &copies));
        // Saving may put texts on the status stack while it runs, but must take them off again
        // before it returns.
        EXPECT_TRUE(Program().StatusStack.Empty());
        EXPECT_TRUE(Texts().empty());

        // Positions are counted over the saved items, not over the tree: Routes is the fifth item
        // of the tree but the second one saved, so its section is Routes1. The type 32770 is
        // 0x8002, a route with the electrified bit.
        EXPECT_EQ(ReadBytes(SCENARIO),
            Section("TRAINS\\CONSISTS0", "0", "17", "-1", "Global Settings", "TRAINS\\CONSISTS", "")
                + Section("Routes1", "0", "18", "-1", "Routes", "Routes", "")
                + Section("Routes\\R12", "1", "32770", "2", "Route One", "Routes\\R1", "R1.trk")
                + Section("Routes\\R1\\Activities3", "2", "20", "-1", "Activities",
                    "Routes\\R1\\Activities", "")
                + Section("Routes\\R1\\Activities4", "3", "4", "1", "Morning run",
                    "Routes\\R1\\Activities", "am.act")
                + Section("Routes\\R1\\Activities5", "3", "4", "2", "Evening run",
                    "Routes\\R1\\Activities", "pm.act")
                + VERSION);

        const std::vector<std::string> saved = {
            "TRAINS\\CONSISTS//17/-1",
            "Routes//18/-1",
            "Routes\\R1/R1.trk/32770/2",
            "Routes\\R1\\Activities//20/-1",
            "Routes\\R1\\Activities/am.act/4/1",
            "Routes\\R1\\Activities/pm.act/4/2",
        };
        // The copies keep every field, the extra texts included; the tree keeps its items.
        EXPECT_EQ(Keys(copies), saved);
        EXPECT_EQ(copies[2]->Extra2, "42");
        // Both pointers stand for Route One. They must differ, so that a caller can change or drop
        // the copies without touching the tree.
        EXPECT_NE(tree.TopLevel(1)->Child(0)->Data(), copies[2].get());
        EXPECT_EQ(tree.TopLevel(1)->Child(0)->Data()->Description, "Route One");

        RecordList<ItemSet> read;
        // The folder "0" means no filter. The two masks after it then have no effect.
        ASSERT_TRUE(ReadScenarioItems(read, SCENARIO, nullptr, "0", 0, 0, false));
        EXPECT_EQ(Keys(read), saved);
        // Level and description are not part of Keys and are compared here. The extra texts are in
        // the copies but not in the file, so they come back as "0".
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i]->PLevel, copies[i]->PLevel);
            EXPECT_EQ(read[i]->Description, copies[i]->Description);
            EXPECT_EQ(read[i]->Extra1, "0");
            EXPECT_EQ(read[i]->Extra2, "0");
        }
        EXPECT_TRUE(Program().StatusStack.Empty());
    }

    TEST_F(ScenarioTest, TreeScenarioWithoutAFileOnlyCopies)
    {
        ItemTree tree;
        BuildTree(tree);
        RecordList<ItemSet> copies;
        // The path "0" means that no file is wanted. The copies are still made, and no file called
        // 0 may appear, neither in the scenario folder nor under the bare name.
        EXPECT_TRUE(SaveTreeScenario(tree, "0", &copies));
        EXPECT_EQ(copies.size(), 6u);
        EXPECT_FALSE(FileExists("C:\\Scenarios\\0"));
        EXPECT_FALSE(FileExists("0"));
        EXPECT_TRUE(SaveTreeScenario(tree, SCENARIO, nullptr));
        // Six items and the version section.
        EXPECT_EQ(SectionNames(SCENARIO).size(), 7u);
        EXPECT_TRUE(Program().StatusStack.Empty());
    }

    TEST_F(ScenarioTest, FolderFilterAndMasks)
    {
        // The file has two routes with their activities. The section Routes\R1\Activities5 is
        // written by hand, because it must lack the keys PType and Description.
        WriteBytes(SCENARIO,
            Section("TRAINS\\CONSISTS0", "0", "17", "-1", "Global", "TRAINS\\CONSISTS", "")
                + Section("Routes1", "0", "18", "-1", "Routes", "Routes", "")
                + Section("Routes\\R12", "1", "2", "1", "Route One", "Routes\\R1", "R1.trk")
                + Section("Routes\\R1\\Activities3", "2", "20", "-1", "Activities",
                    "Routes\\R1\\Activities", "")
                + Section("Routes\\R1\\Activities4", "3", "4", "1", "a", "Routes\\R1\\Activities",
                    "a.act")
                + "[Routes\\R1\\Activities5]\r\nPLevel=3\r\nStoreInd=2\r\nFolder="
                  "Routes\\R1\\Activities"
                  "\r\nFileName=untyped.act\r\n\r\n"
                + Section("Routes\\R26", "1", "2", "2", "Route Two", "Routes\\R2", "R2.trk")
                + Section("Routes\\R2\\Activities7", "2", "20", "-1", "Activities",
                    "Routes\\R2\\Activities", "")
                + Section("Routes\\R2\\Activities8", "3", "4", "2", "b", "Routes\\R2\\Activities",
                    "b.act")
                + VERSION);
        const std::string acts1 = "Routes\\R1\\Activities";
        struct Case {
            const char* filter;
            int32_t include, exclude;
            std::vector<std::string> files;
        };
        // With a folder given, an item needs a bit of the include mask and must have none of the
        // exclude mask, where -1 excludes nothing. The Activities heading has type 20, which is
        // 0x14: include 0x4 accepts it, and it takes exclude 0x10 to drop it. The activities have
        // type 4 and pass both. The untyped item has all bits set, so exclude 0x10 drops it as
        // well.
        const Case cases[] = {
            // No filter: every item section whatever the masks say.
            { "0", 0x4, 0x10,
                { "", "", "R1.trk", "", "a.act", "untyped.act", "R2.trk", "", "b.act" } },
            // One route's activities, not their heading; the untyped one has every bit.
            { "Routes\\R1\\Activities", 0x4, -1, { "", "a.act", "untyped.act" } },
            { "Routes\\R1\\Activities", 0x4, 0x10, { "a.act" } },
            { "Routes\\R1\\Activities", -1, -1, { "", "a.act", "untyped.act" } },
            { "Routes\\R2\\Activities", 0x4, 0x10, { "b.act" } },
            // Sections of Routes\R1\Activities begin with Routes\R1 too: their Folder differs.
            { "Routes\\R1", 0x2, 0x10, { "R1.trk" } },
            { "Routes", 0x10, 0, { "" } },
            // Case counts.
            { "routes\\r1\\activities", -1, -1, {} },
            { "Routes\\R3", -1, -1, {} },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.filter + std::string(" ") + std::to_string(c.include) + " "
                + std::to_string(c.exclude));
            RecordList<ItemSet> items;
            ASSERT_TRUE(
                ReadScenarioItems(items, SCENARIO, nullptr, c.filter, c.include, c.exclude, false));
            std::vector<std::string> files;
            for (const auto& i : items)
                files.push_back(i->FileName);
            EXPECT_EQ(files, c.files);
        }
        EXPECT_TRUE(Program().StatusStack.Empty());

        // First entry only: the first item taken, marked.
        RecordList<ItemSet> items;
        // Both a.act and untyped.act lie in this folder, but the mask 0x10 removes the untyped
        // one. The item taken gets the first entry bit on top of its type 4, and this changes the
        // record in memory, not the file.
        ASSERT_TRUE(ReadScenarioItems(items, SCENARIO, nullptr, acts1, 0x4, 0x10, true));
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0]->FileName, "a.act");
        EXPECT_EQ(items[0]->PType, 4u | PTYPE_FIRST_ENTRY_ONLY);
        // The untyped section's missing keys read as their defaults.
        items.clear();
        ASSERT_TRUE(ReadScenarioItems(items, SCENARIO, nullptr, "0", 0, 0, false));
        // Without a filter the items keep the order of the file, so the untyped section, the
        // sixth, is at index 5. A missing type reads as all bits set and a missing description as
        // empty text.
        const ItemSet& untyped = *items[5];
        EXPECT_EQ(untyped.PType, 0xFFFFFFFFu);
        EXPECT_EQ(untyped.Description, "");
        EXPECT_EQ(untyped.StoreInd, 2);
    }

    TEST_F(ScenarioTest, SourceListIsFilteredWithoutTheFile)
    {
        RecordList<ItemSet> source;
        // The heading falls to the exclude mask 0x10, and c.act falls to its folder, which is
        // spelled ACTIVITIES: letter case counts in the filter here as well.
        source.push_back(Item(2, 20, -1, "Activities", "Routes\\R1\\Activities", ""));
        source.push_back(Item(3, 4, 1, "a", "Routes\\R1\\Activities", "a.act"));
        source.push_back(Item(3, 4, 2, "b", "Routes\\R1\\Activities", "b.act"));
        source.push_back(Item(3, 4, 2, "c", "Routes\\R1\\ACTIVITIES", "c.act"));
        RecordList<ItemSet> items;
        // The file is neither read nor needed, and first entry only does not apply.
        ASSERT_TRUE(ReadScenarioItems(
            items, "C:\\none.QBS", &source, "Routes\\R1\\Activities", 0x4, 0x10, true));
        EXPECT_EQ(Keys(items),
            (std::vector<std::string> {
                "Routes\\R1\\Activities/a.act/4/1", "Routes\\R1\\Activities/b.act/4/2" }));
        // Items from a list are copied with their extra texts, which a file would have lost. The
        // copy of a.act is a record of its own, not the one in the source.
        EXPECT_EQ(items[0]->Extra2, "42");
        EXPECT_NE(items[0].get(), source[1].get());
        items.clear();
        // With "0" as the folder the whole list is copied, and the masks are ignored just as they
        // are for a file.
        ASSERT_TRUE(ReadScenarioItems(items, "0", &source, "0", 0x4, 0x10, false));
        EXPECT_EQ(items.size(), 4u);
        EXPECT_TRUE(Texts().empty());
    }

    TEST_F(ScenarioTest, SectionNamesThatWouldClashAreKeptApart)
    {
        // Folder + position alone: Routes\R1 at 2 and routes\r at 12 both give Routes\R12 (names
        // ignore case); Routes\R at 123 meets both Routes\R123 (Routes\R12 at 3) and, as its first
        // way out, Routes\R|123 (Routes\R|1 at 23).
        const std::map<size_t, std::string> clashing = { { 2, "Routes\\R1" }, { 3, "Routes\\R12" },
            { 12, "routes\\r" }, { 23, "Routes\\R|1" }, { 123, "Routes\\R" } };
        RecordList<ItemSet> items;
        // This item takes position 0, so the loop counter below is also the position that goes
        // into the section name.
        items.push_back(Item(0, 18, -1, "Routes", "Routes", ""));
        // The other folders cannot clash among themselves: Routes\X5 at position 5 gives
        // Routes\X55, the number written twice, which differs for every position.
        for (size_t i = 1; i <= 123; ++i) {
            const auto it = clashing.find(i);
            const std::string folder
                = it != clashing.end() ? it->second : "Routes\\X" + std::to_string(i);
            items.push_back(Item(1, 2, 1 + static_cast<int>(i % 2), folder, folder, "r.trk"));
        }
        ASSERT_TRUE(WriteScenarioItems(items, SCENARIO));
        const std::vector<std::string> names = SectionNames(SCENARIO);
        // One section for each item and one for the version. Two items under one name would make
        // the count too small.
        ASSERT_EQ(names.size(), items.size() + 1);
        // Whatever is added to keep names apart goes behind the folder, so a section name still
        // begins with the folder of its item.
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(names[i].rfind(items[i]->Folder, 0), 0u) << names[i];
        EXPECT_EQ(names[2], "Routes\\R12");
        EXPECT_EQ(names[3], "Routes\\R123");
        // The plain name routes\r12 equals Routes\R12 when letter case is ignored, so "|" is put
        // between folder and position.
        EXPECT_EQ(names[12], "routes\\r|12");
        EXPECT_EQ(names[23], "Routes\\R|123");
        // For Routes\R at 123 the plain name Routes\R123 is taken by position 3, and Routes\R|123
        // by position 23. The next way out is a counter, here #1.
        EXPECT_EQ(names[123], "Routes\\R|123#1");
        EXPECT_EQ(names.back(), "QUENBY_INFORMATION");

        RecordList<ItemSet> read;
        ASSERT_TRUE(ReadScenarioItems(read, SCENARIO, nullptr, "0", 0, 0, false));
        EXPECT_EQ(Keys(read), Keys(items));
        // Routes\R begins the names of several other sections, and routes\r differs from it in
        // letter case alone. Each filter must still find its single item, so the Folder value
        // decides and not the section name.
        for (const auto& [position, folder] : clashing) {
            SCOPED_TRACE(folder);
            read.clear();
            ASSERT_TRUE(ReadScenarioItems(read, SCENARIO, nullptr, folder, 0x2, 0x10, false));
            ASSERT_EQ(read.size(), 1u);
            EXPECT_EQ(read[0]->Folder, folder);
            EXPECT_EQ(read[0]->StoreInd, items[position]->StoreInd);
        }
    }

    TEST_F(ScenarioTest, ExistingFilesWithPlainNamesAreRead)
    {
        // As earlier versions wrote them, the later item of a clash already lost.
        WriteBytes(SCENARIO,
            Section("Routes0", "0", "18", "-1", "Routes", "Routes", "")
                + Section("Routes\\R11", "1", "2", "1", "One", "Routes\\R1", "r1.trk")
                + Section(
                    "Routes\\R\\Activities2", "2", "4", "2", "a", "Routes\\R\\Activities", "a.act")
                + VERSION);
        RecordList<ItemSet> read;
        ASSERT_TRUE(
            ReadScenarioItems(read, SCENARIO, nullptr, "Routes\\R\\Activities", 0x4, 0x10, false));
        EXPECT_EQ(Keys(read), std::vector<std::string> { "Routes\\R\\Activities/a.act/4/2" });
    }

    TEST_F(ScenarioTest, DamagedFilesAreRefusedAndLeftAlone)
    {
        struct Case {
            const char* what;
            std::string bytes;
        };
        // The length 11 is passed for the junk because the bytes contain zeros; without it the
        // string would end at the first of them and the case would test just two bytes.
        const Case cases[] = {
            { "unknown version",
                Section("Routes0", "0", "18", "-1", "R", "Routes", "")
                    + "[QUENBY_INFORMATION]\r\nVersion=4.0\r\n" },
            { "no version", Section("Routes0", "0", "18", "-1", "R", "Routes", "") },
            { "binary junk", std::string("\xff\xfe\x00[\x00]\x01\r\n=\x80", 11) },
            { "empty file", "" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            WriteBytes(SCENARIO, c.bytes);
            env.messages.shown.clear();
            RecordList<ItemSet> items;
            EXPECT_FALSE(ReadScenarioItems(items, SCENARIO, nullptr, "0", 0, 0, false));
            // The version is checked with a filter as well. Each of the two calls shows its own
            // box, hence the box is expected twice.
            EXPECT_FALSE(ReadScenarioItems(items, SCENARIO, nullptr, "Routes", -1, -1, false));
            EXPECT_TRUE(items.empty());
            const std::string box = FileMessage("INVALID_QBS_FILE", SCENARIO);
            EXPECT_EQ(Texts(), (std::vector<std::string> { box, box }));
            EXPECT_EQ(env.messages.shown[0].icon, MessageIcon::Error);
            // Refusing a file must not rewrite it; its bytes stay as they were.
            EXPECT_EQ(ReadBytes(SCENARIO), c.bytes);
            EXPECT_TRUE(Program().StatusStack.Empty());
        }
        env.messages.shown.clear();
        RecordList<ItemSet> items;
        // A file that does not exist is a failure too, but one without a message box, unlike a
        // damaged file.
        EXPECT_FALSE(
            ReadScenarioItems(items, "C:\\Scenarios\\none.QBS", nullptr, "0", 0, 0, false));
        EXPECT_TRUE(Texts().empty());
    }

    TEST_F(ScenarioTest, ItemsNamingPathsOutsideTheirRootAreReportedAndSkipped)
    {
        // Three items leave their root in different ways: the folder climbs, the file name climbs,
        // or the folder is absolute. For the second, Routes\R1 is two levels deep, so the third
        // "..\" goes above the root.
        WriteBytes(SCENARIO,
            Section("Routes0", "0", "18", "-1", "Routes", "Routes", "")
                + Section("..\\..\\Windows1", "1", "2", "1", "Climber", "..\\..\\Windows", "w.trk")
                + Section("Routes\\R12", "1", "2", "1", "Sneaky", "Routes\\R1", "..\\..\\..\\x.trk")
                + Section("C:\\abs3", "1", "2", "1", "Absolute", "C:\\abs", "a.trk")
                + Section("Routes\\R14", "1", "2", "2", "Good", "Routes\\R1", "r1.trk") + VERSION);
        RecordList<ItemSet> items;
        // The read as a whole succeeds. One bad item costs only itself, and the good one after it
        // is still read.
        ASSERT_TRUE(ReadScenarioItems(items, SCENARIO, nullptr, "0", 0, 0, false));
        EXPECT_EQ(
            Keys(items), (std::vector<std::string> { "Routes//18/-1", "Routes\\R1/r1.trk/2/2" }));
        // Each skipped item is named in the Information pane by its file name, and no message box
        // interrupts the read.
        const std::string pane = env.window.informationPane.Text();
        for (const char* file : { "w.trk", "..\\..\\..\\x.trk", "a.trk" })
            EXPECT_NE(pane.find("File: '" + std::string(file) + "'"), std::string::npos) << file;
        EXPECT_NE(pane.find(Msg("INVALID_FILENAME")), std::string::npos);
        EXPECT_TRUE(Texts().empty());
    }

    TEST_F(ScenarioTest, WritingReplacesTheFileOrReportsWhyItCannot)
    {
        RecordList<ItemSet> items;
        items.push_back(Item(0, 18, -1, "Routes", "Routes", ""));
        // Whatever the file held, its version included, is replaced.
        WriteBytes(SCENARIO, "[Old0]\r\nPLevel=1\r\n[QUENBY_INFORMATION]\r\nVersion=9\r\n");
        ASSERT_TRUE(WriteScenarioItems(items, SCENARIO));
        EXPECT_EQ(ReadBytes(SCENARIO),
            Section("Routes0", "0", "18", "-1", "Routes", "Routes", "") + VERSION);
        EXPECT_TRUE(Texts().empty());

        // A read-only file keeps its content.
        const std::string old = ReadBytes(SCENARIO);
        ASSERT_TRUE(SetReadOnly(SCENARIO, true));
        // A second item makes the new content differ from the old, so a write that got through
        // would show in the bytes.
        items.push_back(Item(1, 2, 1, "New", "Routes\\N", "n.trk"));
        EXPECT_FALSE(WriteScenarioItems(items, SCENARIO));
        EXPECT_EQ(
            Texts(), std::vector<std::string> { FileMessage("DATA_FILE_WRITE_ERROR", SCENARIO) });
        EXPECT_EQ(env.messages.shown[0].icon, MessageIcon::Error);
        EXPECT_EQ(ReadBytes(SCENARIO), old);
        ASSERT_TRUE(SetReadOnly(SCENARIO, false));

        // A folder that does not exist, and a name held by a folder.
        for (const std::string path :
            { std::string("C:\\Nowhere\\s.QBS"), std::string("C:\\Scenarios") }) {
            env.messages.shown.clear();
            EXPECT_FALSE(WriteScenarioItems(items, path));
            EXPECT_EQ(
                Texts(), std::vector<std::string> { FileMessage("DATA_FILE_WRITE_ERROR", path) });
        }
        EXPECT_FALSE(FolderExists("C:\\Nowhere"));

        // The tree's save passes the failure on.
        ItemTree tree;
        // One heading is enough here. The save must return the failure of the write, show its box
        // once and not a second time, and leave the status stack empty on this way out too.
        tree.AddTopLevel(Item(0, 18, -1, "Routes", "Routes", ""));
        env.messages.shown.clear();
        EXPECT_FALSE(SaveTreeScenario(tree, "C:\\Nowhere\\s.QBS", nullptr));
        EXPECT_EQ(Texts().size(), 1u);
        EXPECT_TRUE(Program().StatusStack.Empty());
    }

} // namespace
} // namespace quenby::testing
