// The fixed-object lists as the dialog edits them: the folders offered, the alias targets that
// stock reaches, and what may be added.

#include "engine/fixed_objects.h"

#include "core/settings.h"
#include "core/shared_state.h"
#include "engine/wanted_lists.h"
#include "tests/engine/engine_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quenby::testing {
namespace {

    using ::testing::ElementsAre;
    using ::testing::HasSubstr;

    const std::string TS = "TRAINS\\TRAINSET\\";
    const std::string HEADER = "SIMISA@@@@@@@@@@JINX0D0t______";

    std::vector<std::string> Paths(const RecordList<ExclusionInfo>& list)
    {
        std::vector<std::string> paths;
        for (const auto& entry : list)
            paths.push_back((entry->IsFolder ? "D " : "F ") + entry->Path);
        return paths;
    }

    class FixedObjectsTest : public EnvironmentTest { };

    TEST_F(FixedObjectsTest, FoldersOfBothRootsAreOfferedOnceAndAliasTargetsFound)
    {
        WriteMstsFile("C:\\MSTS\\" + TS + "A\\a.eng", HEADER,
            "Wagon ( a\n\tSound ( \"..\\\\..\\\\B\\\\SOUND\\\\x.sms\" )\n)");
        WriteMstsFile("C:\\STORE\\" + TS + "B\\SOUND\\x.sms", HEADER, "Tr_SMS (\n)");
        WriteMstsFile("C:\\STORE\\" + TS + "a\\extra.wag", HEADER, "Wagon ( extra\n)");
        EXPECT_THAT(ListTrainsetFolders().Items(), ElementsAre("A", "B"));
        StringList aliases = SortedNameList();
        FindAliasFolders(aliases);
        EXPECT_THAT(aliases.Items(), ElementsAre("B"));
    }

    TEST_F(FixedObjectsTest, EmptyKeysGiveTheirDefaultsAndAdditionsAreNeverDoubled)
    {
        RecordList<ExclusionInfo> list;
        LoadExclusionList(list);
        EXPECT_THAT(Paths(list),
            ElementsAre("D TRAINS\\TRAINSET\\DEFAULT", "F TRAINS\\TRAINSET\\DEFAULT\\DEFAULT.WAG"));
        StringList names;
        names.Add("default");
        names.Add("US");
        names.Add("US");
        const auto added = AddFixedFolders(list, names);
        EXPECT_THAT(added, ElementsAre(2u));

        WriteBytes("C:\\STORE\\" + TS + "US\\gp.eng", "e");
        WriteBytes("C:\\MSTS\\" + TS + "US\\gp.eng", "e");
        WriteBytes("C:\\ELSE\\x.eng", "x");
        const auto files = AddFixedFiles(list,
            { "C:\\STORE\\" + TS + "US\\gp.eng", "C:\\MSTS\\" + TS + "US\\GP.ENG",
                "C:\\MSTS\\" + TS + "US\\gone.eng", "C:\\ELSE\\x.eng",
                "C:\\MSTS\\" + TS + "DEFAULT\\DEFAULT.WAG" });
        EXPECT_THAT(files, ElementsAre(3u));
        EXPECT_EQ(list[3]->Path, TS + "US\\gp.eng");
        ASSERT_EQ(env.messages.shown.size(), 1u);
        EXPECT_THAT(env.messages.shown[0].text, HasSubstr("must be within the folders"));

        ASSERT_TRUE(SaveExclusionList(list));
        RecordList<ExclusionInfo> again;
        LoadExclusionList(again);
        EXPECT_THAT(Paths(again),
            ElementsAre("D TRAINS\\TRAINSET\\DEFAULT", "F TRAINS\\TRAINSET\\DEFAULT\\DEFAULT.WAG",
                "D TRAINS\\TRAINSET\\US", "F TRAINS\\TRAINSET\\US\\gp.eng"));
    }

} // namespace
} // namespace quenby::testing
