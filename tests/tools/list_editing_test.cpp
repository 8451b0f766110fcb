// The named lists as the editors change them: naming, activation, missing entries, the Current
// list of a new maintenance list and the files behind an editor's OK.

#include "tools/list_editing.h"

#include "content/list_registry.h"
#include "content/object_tree.h"
#include "core/ini_file.h"
#include "core/item_set.h"
#include "core/messages.h"
#include "core/program_identity.h"
#include "core/text.h"
#include "platform/file_system.h"
#include "tests/support/items.h"
#include "tests/support/missing_entries.h"
#include "tests/support/msts_files.h"
#include "tests/support/msts_world.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <string>
#include <vector>

namespace quenby::testing {
namespace {

    const std::string VERSION = "[QUENBY_INFORMATION]\r\nVersion=3.0\r\n\r\n";
    const std::string INDEX = "C:\\STORE\\QBDATA\\R1\\ROUTE.QBC";
    const std::string DATA = "C:\\STORE\\QBDATA\\R1\\";

    std::string IndexValue(const std::string& section, const std::string& key)
    {
        const IniFile index(INDEX);
        return index.ReadString(section, key, "<none>");
    }

    RouteListsInfo InfoFor(const std::string& file, uint32_t kind)
    {
        ItemSet item;
        item.Folder = "Routes\\R1";
        item.FileName = file;
        RouteListsInfo info;
        FillRouteListsInfo(item, info, kind);
        return info;
    }

    RecordList<ItemSet> Entries(uint32_t kind, std::initializer_list<std::string> files)
    {
        RecordList<ItemSet> list;
        for (const std::string& file : files)
            list.push_back(ItemOf(4, kind, 1, file, "Routes\\R1", file));
        return list;
    }

    class ScriptedName : public ListNameQuestion {
    public:
        std::optional<std::string> Ask(const std::string& caption, const std::string& prompt,
            const std::string& current) override
        {
            asked.push_back(caption + "|" + prompt + "|" + current);
            return answer;
        }
        std::optional<std::string> answer;
        std::vector<std::string> asked;
    };

    using ListEditingTest = EnvironmentTest;

    TEST_F(ListEditingTest, NewListsAreNumberedAfterTheHighestKey)
    {
        struct Case {
            std::string index;
            std::string file;
            std::string name;
        };
        const std::vector<Case> cases {
            { "", "CONSISTS.QBC", "Original List" },
            { "[CONSISTS]\r\nCONSISTS=12,A\r\nCONSISTS2=11,B\r\n\r\n", "CONSISTS3.QBC",
                "New List (3)" },
            { "[CONSISTS]\r\nconsists5=12,A\r\n\r\n", "CONSISTS6.QBC", "New List (6)" },
        };
        for (const Case& c : cases) {
            WriteBytes(INDEX, c.index + VERSION);
            RouteListsInfo info = InfoFor("", PTYPE_EXPLORE_MODE_CONSIST);
            ASSERT_TRUE(NameNewList(ProgramCollection(), info, env.messages)) << c.index;
            EXPECT_EQ(info.NewListFile, c.file);
            EXPECT_EQ(info.ListName, c.name);
            EXPECT_EQ(info.State, STORE_IND_LIST_ON);
        }
        EXPECT_TRUE(env.messages.shown.empty());
    }

    TEST_F(ListEditingTest, KeysGivingNoNumberAreAnErrorNotAStop)
    {
        WriteBytes(INDEX, "[CONSISTS]\r\nYard=12,A\r\nX9=11,B\r\n\r\n" + VERSION);
        RouteListsInfo info = InfoFor("", PTYPE_EXPLORE_MODE_CONSIST);
        EXPECT_FALSE(NameNewList(ProgramCollection(), info, env.messages));
        EXPECT_EQ(env.messages.Texts(),
            std::vector<std::string> { InternalErrorText("ListEditorCommon", 1271, "-1") });
        EXPECT_TRUE(info.NewListFile.empty());
    }

    // An unregistered CONSISTS.QBC is taken in as "Original List"; a new list beside it is
    // "New List (1)", active; saved empty it goes again, and the first list is active.
    TEST_F(ListEditingTest, NewListBesideTheOriginalAndItsRemoval)
    {
        WriteBytes(
            DATA + "CONSISTS.QBC", "[C1.con]\r\nPType=8\r\nDescription=C1\r\n\r\n" + VERSION);
        EXPECT_EQ(
            GetRouteLists(ProgramCollection(), "Routes\\R1", PTYPE_EXPLORE_MODE_CONSIST, false)
                .Items(),
            std::vector<std::string> { "CONSISTS.QBC=12,Original List" });
        EXPECT_EQ(IndexValue("CONSISTS", "CONSISTS"), "12,Original List");

        ItemTree tree;
        auto* route = tree.AddTopLevel(ItemOf(2, PTYPE_ROUTE, 1, "Route One", "Routes\\R1"));
        auto* heading = route->AddChild(ItemOf(3, PTYPE_EXPLORE_MODE_CONSIST | PTYPE_HEADING, 12,
            "Explore Mode Consists", "Routes\\R1", "CONSISTS.QBC"));
        heading->AddChild(ItemOf(4, PTYPE_EXPLORE_MODE_CONSIST, 1, "C1", "Routes\\R1", "C1.con"));

        RouteListsInfo info = InfoFor("CONSISTS.QBC", PTYPE_EXPLORE_MODE_CONSIST);
        ASSERT_TRUE(NameNewList(ProgramCollection(), info, env.messages));
        EXPECT_EQ(info.ListName, "New List (1)");
        RecordList<ItemSet> current = Entries(PTYPE_EXPLORE_MODE_CONSIST, { "C2.con" });
        ListEditOutcome done = ApplyListEdit(ProgramCollection(), current, heading,
            PTYPE_EXPLORE_MODE_CONSIST, info, LIST_EDITOR_NEW, env.messages);
        EXPECT_TRUE(done.Done);
        EXPECT_EQ(done.ListFile, "CONSISTS1.QBC");
        EXPECT_FALSE(done.Removed);
        EXPECT_EQ(IndexValue("CONSISTS", "CONSISTS1"), "12,New List (1)");
        EXPECT_EQ(IndexValue("CONSISTS", "CONSISTS"), "12,Original List");
        const IniFile written(DATA + "CONSISTS1.QBC");
        EXPECT_TRUE(written.SectionExists("C2.con"));

        // The first list switched off, then a second new list saved empty.
        WriteBytes(INDEX,
            "[CONSISTS]\r\nCONSISTS=11,Original List\r\nCONSISTS1=12,New List (1)\r\n\r\n"
                + VERSION);
        RecordList<ItemSet> none;
        RouteListsInfo edit = InfoFor("CONSISTS1.QBC", PTYPE_EXPLORE_MODE_CONSIST);
        ASSERT_TRUE(AccessRouteList(ProgramCollection(), edit, ROUTE_LIST_OPEN | ROUTE_LIST_READ));
        done = ApplyListEdit(ProgramCollection(), none, heading, PTYPE_EXPLORE_MODE_CONSIST, edit,
            LIST_EDITOR_EDIT, env.messages);
        EXPECT_TRUE(done.Done);
        EXPECT_TRUE(done.Removed);
        EXPECT_EQ(done.EntriesLeft, 1);
        EXPECT_EQ(done.RemainingListFile, "CONSISTS.QBC");
        EXPECT_EQ(IndexValue("CONSISTS", "CONSISTS1"), "<none>");
        EXPECT_EQ(IndexValue("CONSISTS", "CONSISTS"), "12,Original List");
        EXPECT_FALSE(FileExists(DATA + "CONSISTS1.QBC"));
        EXPECT_TRUE(FileExists(DATA + "CONSISTS.QBC"));
        EXPECT_TRUE(env.messages.shown.empty());
    }

    TEST_F(ListEditingTest, ANewListSavedEmptyWritesNothing)
    {
        WriteBytes(INDEX, "[CONSISTS]\r\nCONSISTS=11,Original List\r\n\r\n" + VERSION);
        WriteBytes(DATA + "CONSISTS.QBC", "[C1.con]\r\nPType=8\r\n\r\n" + VERSION);
        ItemTree tree;
        auto* heading = tree.AddTopLevel(ItemOf(3, PTYPE_EXPLORE_MODE_CONSIST | PTYPE_HEADING, 11,
            "Explore Mode Consists", "Routes\\R1", "CONSISTS.QBC"));
        RouteListsInfo info = InfoFor("CONSISTS.QBC", PTYPE_EXPLORE_MODE_CONSIST);
        ASSERT_TRUE(NameNewList(ProgramCollection(), info, env.messages));
        RecordList<ItemSet> none;
        const ListEditOutcome done = ApplyListEdit(ProgramCollection(), none, heading,
            PTYPE_EXPLORE_MODE_CONSIST, info, LIST_EDITOR_NEW, env.messages);
        EXPECT_TRUE(done.Removed);
        EXPECT_EQ(done.RemainingListFile, "CONSISTS.QBC");
        EXPECT_EQ(IndexValue("CONSISTS", "CONSISTS"), "12,Original List");
        EXPECT_EQ(IndexValue("CONSISTS", "CONSISTS1"), "<none>");
        EXPECT_FALSE(FileExists(DATA + "CONSISTS1.QBC"));
    }

    TEST_F(ListEditingTest, TheOnlyListEditedEmptyLeavesNoSection)
    {
        WriteBytes(INDEX, "[PATHS]\r\nPATHS=12,Original List\r\n\r\n" + VERSION);
        WriteBytes(DATA + "PATHS.QBC", "[P1.pat]\r\nPType=16777216\r\n\r\n" + VERSION);
        ItemTree tree;
        auto* heading = tree.AddTopLevel(ItemOf(3, PTYPE_EXPLORE_MODE_PATH | PTYPE_HEADING, 12,
            "Explore Mode Paths", "Routes\\R1", "PATHS.QBC"));
        auto* entry = heading->AddChild(
            ItemOf(4, PTYPE_EXPLORE_MODE_PATH, 1, "P1", "Routes\\R1", "P1.pat"));
        RouteListsInfo info = InfoFor("PATHS.QBC", PTYPE_EXPLORE_MODE_PATH);
        RecordList<ItemSet> none;
        // Called on an entry, the list that holds it is meant.
        const ListEditOutcome done = ApplyListEdit(ProgramCollection(), none, entry,
            PTYPE_EXPLORE_MODE_PATH, info, LIST_EDITOR_EDIT, env.messages);
        EXPECT_TRUE(done.Removed);
        EXPECT_EQ(done.EntriesLeft, 0);
        EXPECT_FALSE(IniFile(INDEX).SectionExists("PATHS"));
        EXPECT_FALSE(FileExists(DATA + "PATHS.QBC"));
    }

    TEST_F(ListEditingTest, ARenameIsWrittenOnOk)
    {
        WriteBytes(INDEX, "[MAINTCON]\r\nMAINTCON=11,Yard\r\n\r\n" + VERSION);
        ItemTree tree;
        auto* heading = tree.AddTopLevel(ItemOf(3, PTYPE_MAINTENANCE_CONSIST | PTYPE_HEADING, 11,
            "Maintenance Mode Consists", "Routes\\R1", "MAINTCON.QBC"));
        RouteListsInfo info = InfoFor("MAINTCON.QBC", PTYPE_MAINTENANCE_CONSIST);
        ASSERT_TRUE(AccessRouteList(ProgramCollection(), info, ROUTE_LIST_OPEN | ROUTE_LIST_READ));
        ScriptedName question;
        question.answer = "   ";
        EXPECT_FALSE(RenameList(question, "Edit List Name", info));
        question.answer.reset();
        EXPECT_FALSE(RenameList(question, "Edit List Name", info));
        question.answer = " Yard, east";
        EXPECT_TRUE(RenameList(question, "Edit List Name", info));
        EXPECT_EQ(
            question.asked.front(), "Edit List Name|" + Msg("LIST_NAME_EDIT_PROMPT") + "|Yard");
        EXPECT_TRUE(info.NameChanged);
        const RecordList<ItemSet> current = Entries(PTYPE_MAINTENANCE_CONSIST, { "C1.con" });
        EXPECT_TRUE(ApplyListEdit(ProgramCollection(), current, heading, PTYPE_MAINTENANCE_CONSIST,
            info, LIST_EDITOR_EDIT, env.messages)
                        .Done);
        EXPECT_EQ(IndexValue("MAINTCON", "MAINTCON"), "11, Yard, east");
    }

    TEST_F(ListEditingTest, CaptionsNameTheOwnerListAndState)
    {
        env.state.ProductNameText = "Quenby";
        ItemTree tree;
        auto* route = tree.AddTopLevel(ItemOf(2, PTYPE_ROUTE, 1, "Route One", "Routes\\R1"));
        const uint32_t kind = PTYPE_EXPLORE_MODE_CONSIST | PTYPE_HEADING;
        auto* heading = route->AddChild(ItemOf(3, kind, -1, "Explore Mode Consists", "Routes\\R1"));
        auto* list = heading->AddChild(ItemOf(4, kind, 11, "Yard", "Routes\\R1", "CONSISTS1.QBC"));
        RouteListsInfo info = InfoFor("CONSISTS1.QBC", PTYPE_EXPLORE_MODE_CONSIST);
        info.ListName = "Yard";
        info.State = 11;
        EXPECT_EQ(MakeListEditorCaption(LIST_EDITOR_EDIT, list, info),
            "Quenby - Edit: Explore Mode Consist List - Route One - Yard (DeActivated)");
        info.ListName = "New List (2)";
        info.State = 12;
        EXPECT_EQ(MakeListEditorCaption(LIST_EDITOR_NEW, heading, info),
            "Quenby - Edit: Explore Mode Consist List - Route One - New List (2) (Activated)");
        info.ListType = PTYPE_PATH;
        EXPECT_EQ(MakeListEditorCaption(LIST_EDITOR_VIEW_ALL, route, info),
            "Quenby - View All: Path List Details - Route: Route One");
    }

    // Three explore-path lists under one heading.
    class ListActivationTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            WriteBytes(
                INDEX, "[PATHS]\r\nPATHS=12,A\r\nPATHS1=11,B\r\nPATHS2=12,C\r\n\r\n" + VERSION);
            route = tree.AddTopLevel(ItemOf(2, PTYPE_ROUTE, 1, "Route One", "Routes\\R1"));
            const uint32_t heading = PTYPE_EXPLORE_MODE_PATH | PTYPE_HEADING;
            head = route->AddChild(ItemOf(3, heading, -1, "Explore Mode Paths", "Routes\\R1"));
            for (const char* file : { "PATHS.QBC", "PATHS1.QBC", "PATHS2.QBC" }) {
                auto* list = head->AddChild(ItemOf(4, heading, 0, file, "Routes\\R1", file));
                list->AddChild(ItemOf(5, PTYPE_EXPLORE_MODE_PATH, 1, "P", "Routes\\R1", "P.pat"));
                lists.push_back(list);
            }
        }
        std::vector<std::string> States()
        {
            std::vector<std::string> states;
            for (const char* key : { "PATHS", "PATHS1", "PATHS2" })
                states.push_back(IndexValue("PATHS", key).substr(0, 2));
            return states;
        }
        std::vector<int> Nodes()
        {
            std::vector<int> states;
            for (auto* list : lists)
                states.push_back(list->Data()->StoreInd);
            return states;
        }
        ItemTree tree;
        ItemTree::Node* route = nullptr;
        ItemTree::Node* head = nullptr;
        std::vector<ItemTree::Node*> lists;
    };

    TEST_F(ListActivationTest, ActivateOnlyTurnsTheOthersOff)
    {
        EXPECT_TRUE(SetListActivation(ProgramCollection(), lists[1], STORE_IND_LIST_ON, true));
        EXPECT_EQ(States(), (std::vector<std::string> { "11", "12", "11" }));
        EXPECT_EQ(Nodes(), (std::vector<int> { 11, 12, 11 }));
        // The names stay.
        EXPECT_EQ(IndexValue("PATHS", "PATHS1"), "12,B");
    }

    TEST_F(ListActivationTest, HeadingChangesAllAnEntryNothing)
    {
        EXPECT_TRUE(SetListActivation(ProgramCollection(), head, STORE_IND_LIST_OFF, false));
        EXPECT_EQ(States(), (std::vector<std::string> { "11", "11", "11" }));
        const std::string before = ReadBytes(INDEX);
        EXPECT_FALSE(
            SetListActivation(ProgramCollection(), lists[0]->Child(0), STORE_IND_LIST_ON, true));
        EXPECT_FALSE(SetListActivation(ProgramCollection(), route, STORE_IND_LIST_ON, true));
        EXPECT_EQ(ReadBytes(INDEX), before);
    }

    TEST(MissingListEntries, AnswersDecideWhatGoes)
    {
        using A = MissingEntryAnswer;
        struct Case {
            std::vector<A> answers;
            std::vector<std::string> kept;
            size_t asked;
        };
        const std::vector<Case> cases {
            { { A::No, A::YesToAll }, { "ok" }, 2 },
            { { A::Yes, A::NoToAll }, { "a", "b", "ok", "c" }, 2 },
            { { A::Yes, A::No, A::Yes }, { "b", "ok" }, 3 },
            { { A::Yes, A::Closed }, { "b", "ok", "c" }, 2 },
            { {}, { "a", "b", "ok", "c" }, 1 },
        };
        for (const Case& c : cases) {
            RecordList<ItemSet> list;
            for (const char* name : { "a", "b", "ok", "c" })
                list.push_back(ItemOf(4, PTYPE_EXPLORE_MODE_CONSIST,
                    std::string(name) == "ok" ? 1 : -1, name, "Routes\\R1", name));
            ScriptedMissing question;
            question.answers.assign(c.answers.begin(), c.answers.end());
            const bool removed = ConfirmMissingListItems(
                question, "Original List", list, PTYPE_EXPLORE_MODE_CONSIST);
            std::vector<std::string> kept;
            for (const auto& entry : list)
                kept.push_back(entry->Description);
            EXPECT_EQ(kept, c.kept);
            EXPECT_EQ(removed, kept.size() < 4);
            EXPECT_EQ(question.texts.size(), c.asked);
        }
        ScriptedMissing question;
        RecordList<ItemSet> list;
        list.push_back(ItemOf(4, PTYPE_EXPLORE_MODE_CONSIST, -1, "Express", "R", "x.con"));
        ConfirmMissingListItems(question, "Original List", list, PTYPE_EXPLORE_MODE_CONSIST);
        EXPECT_EQ(question.texts.at(0),
            "The file for the Explore Mode Consist 'Express' in 'Original List' cannot be "
            "found!\r\rDo you want to delete this entry from the Current Explore Mode Consist "
            "List?");
    }

    // Three missing entries of a saved list, answered No, then Yes to All: the saved file keeps
    // none of them.
    TEST_F(ListEditingTest, MissingEntriesRemovedLeaveTheSavedFile)
    {
        WriteBytes(INDEX, "[CONSISTS]\r\nCONSISTS=12,Original List\r\n\r\n" + VERSION);
        WriteBytes(DATA + "CONSISTS.QBC",
            "[G1.con]\r\nPType=8\r\n\r\n[G2.con]\r\nPType=8\r\n\r\n[G3.con]\r\nPType=8\r\n\r\n"
                + VERSION);
        ItemTree tree;
        auto* route = tree.AddTopLevel(ItemOf(2, PTYPE_ROUTE, 1, "Route One", "Routes\\R1"));
        auto* heading = route->AddChild(ItemOf(3, PTYPE_EXPLORE_MODE_CONSIST | PTYPE_HEADING, 12,
            "Original List", "Routes\\R1", "CONSISTS.QBC"));
        heading->AddChild(ItemOf(4, PTYPE_EXPLORE_MODE_CONSIST | PTYPE_FIRST_ENTRY_ONLY, -1,
            "G1.con", "Routes\\R1", "G1.con"));
        ScriptedMissing question;
        question.answers = { MissingEntryAnswer::No, MissingEntryAnswer::YesToAll };
        RecordList<ItemSet> current;
        EXPECT_TRUE(LoadCurrentList(scope, heading, current, PTYPE_EXPLORE_MODE_CONSIST,
            LIST_EDITOR_EDIT, question, env.messages));
        EXPECT_EQ(question.texts.size(), 2u);
        EXPECT_TRUE(current.empty());
        RouteListsInfo info = InfoFor("CONSISTS.QBC", PTYPE_EXPLORE_MODE_CONSIST);
        ASSERT_TRUE(AccessRouteList(ProgramCollection(), info, ROUTE_LIST_OPEN | ROUTE_LIST_READ));
        EXPECT_TRUE(ApplyListEdit(ProgramCollection(), current, heading, PTYPE_EXPLORE_MODE_CONSIST,
            info, LIST_EDITOR_EDIT, env.messages)
                        .Removed);
        EXPECT_FALSE(FileExists(DATA + "CONSISTS.QBC"));
    }

    TEST_F(ListEditingTest, ANewMaintenanceListStartsFromTheRouteNeeds)
    {
        WriteEngineFile(TestEnvironment::Msts, "US\\GP38.eng");
        WriteConsistFile(TestEnvironment::Msts, "C1", { "GP38 US" }, {});
        WriteRouteFile(TestEnvironment::Msts, "R1", "Route One");
        WritePathFile(TestEnvironment::Msts, "R1", "P1");
        WriteServiceFile(TestEnvironment::Msts, "R1", "S1", "C1", "P1");
        ItemTree tree;
        auto* route = tree.AddTopLevel(ItemOf(2, PTYPE_ROUTE, 1, "Route One", "Routes\\R1"));
        auto* heading = route->AddChild(ItemOf(3, PTYPE_MAINTENANCE_CONSIST | PTYPE_HEADING, -1,
            "Maintenance Mode Consists", "Routes\\R1"));
        KeepMissingEntries keep;
        RecordList<ItemSet> current;
        EXPECT_TRUE(LoadCurrentList(scope, heading, current, PTYPE_MAINTENANCE_CONSIST,
            LIST_EDITOR_NEW, keep, env.messages));
        ASSERT_EQ(current.size(), 1u);
        EXPECT_TRUE(SameText(current[0]->FileName, "C1.con"));
        // An explore-mode list, or one of the global settings, starts empty.
        EXPECT_FALSE(LoadCurrentList(scope, heading, current, PTYPE_EXPLORE_MODE_CONSIST,
            LIST_EDITOR_NEW, keep, env.messages));
        EXPECT_TRUE(current.empty());
    }

    // A key of a hand-edited index that is no plain file name: unreadable, never written or
    // deleted through.
    TEST_F(ListEditingTest, AKeyThatIsNoPlainNameIsNeverActedOn)
    {
        const std::string index
            = "[CONSISTS]\r\n..\\..\\VICTIM=12,Bad\r\nCONSISTS=12,Good\r\n\r\n" + VERSION;
        WriteBytes(INDEX, index);
        WriteBytes("C:\\STORE\\VICTIM.QBC", "keep");
        EXPECT_EQ(GetRouteLists(ProgramCollection(), "Routes\\R1", PTYPE_EXPLORE_MODE_CONSIST, true)
                      .Items(),
            std::vector<std::string> { "CONSISTS.QBC=12,Good" });
        RouteListsInfo info = InfoFor("..\\..\\VICTIM.QBC", PTYPE_EXPLORE_MODE_CONSIST);
        EXPECT_FALSE(AccessRouteList(ProgramCollection(), info, ROUTE_LIST_OPEN | ROUTE_LIST_READ));
        EXPECT_EQ(info.State, -1);
        ItemTree tree;
        auto* heading = tree.AddTopLevel(ItemOf(3, PTYPE_EXPLORE_MODE_CONSIST | PTYPE_HEADING, 12,
            "Bad", "Routes\\R1", "..\\..\\VICTIM.QBC"));
        RecordList<ItemSet> none;
        EXPECT_FALSE(ApplyListEdit(ProgramCollection(), none, heading, PTYPE_EXPLORE_MODE_CONSIST,
            info, LIST_EDITOR_EDIT, env.messages)
                         .Done);
        EXPECT_EQ(ReadBytes("C:\\STORE\\VICTIM.QBC"), "keep");
        EXPECT_EQ(ReadBytes(INDEX), index);
        EXPECT_EQ(env.messages.shown.size(), 1u);
    }

    // Under every single failure of the file system the index and the list file end either as
    // they were or as asked, never half-written; without one, both as asked.
    TEST_F(ListEditingTest, FailuresLeaveTheFilesWholeAndReported)
    {
        const std::string index = "[CONSISTS]\r\nCONSISTS=12,A\r\nCONSISTS1=11,B\r\n\r\n" + VERSION;
        const std::string list = "[C1.con]\r\nPType=8\r\n\r\n" + VERSION;
        ItemTree tree;
        auto* head = tree.AddTopLevel(ItemOf(3, PTYPE_EXPLORE_MODE_CONSIST | PTYPE_HEADING, -1,
            "Explore Mode Consists", "Routes\\R1"));
        auto* node = head->AddChild(ItemOf(
            4, PTYPE_EXPLORE_MODE_CONSIST | PTYPE_HEADING, 11, "B", "Routes\\R1", "CONSISTS1.QBC"));
        const auto run = [&] {
            WriteBytes(INDEX, index);
            WriteBytes(DATA + "CONSISTS1.QBC", list);
            RouteListsInfo info = InfoFor("CONSISTS1.QBC", PTYPE_EXPLORE_MODE_CONSIST);
            AccessRouteList(ProgramCollection(), info, ROUTE_LIST_OPEN | ROUTE_LIST_READ);
            RecordList<ItemSet> none;
            ApplyListEdit(ProgramCollection(), none, node, PTYPE_EXPLORE_MODE_CONSIST, info,
                LIST_EDITOR_EDIT, env.messages);
        };
        FaultSwitch& faults = ProgramFileSystem().Faults();
        faults.Arm(FsOp::Any, 0, 0);
        run();
        const uint64_t total = faults.Seen(FsOp::Any);
        faults.Disarm();
        ASSERT_GT(total, 0u);
        for (uint64_t n = 1; n <= total; ++n) {
            env.messages.shown.clear();
            faults.Arm(FsOp::Any, n, EIO);
            run();
            const bool fired = faults.Fired();
            faults.Disarm();
            const std::string after = ReadBytes(INDEX);
            const bool indexWhole
                = after == index || IniFile(INDEX).ReadString("CONSISTS", "CONSISTS1", "-") == "-";
            EXPECT_TRUE(indexWhole) << n;
            if (FileExists(DATA + "CONSISTS1.QBC")) {
                EXPECT_EQ(ReadBytes(DATA + "CONSISTS1.QBC"), list) << n;
            }
            if (!fired) {
                EXPECT_NE(after, index) << n;
                EXPECT_FALSE(FileExists(DATA + "CONSISTS1.QBC")) << n;
            }
        }
    }

} // namespace
} // namespace quenby::testing
