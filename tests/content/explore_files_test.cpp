// Removal of the files an explore session leaves in a route, in both folders.

#include "content/explore_files.h"
#include "core/string_list.h"
#include "platform/file_system.h"
#include "tests/support/msts_files.h"
#include "tests/support/test_env.h"

#include <gmock/gmock.h>

#include <optional>
#include <vector>

namespace quenby::testing {
namespace {

    using ::testing::ElementsAre;
    using ::testing::ElementsAreArray;
    using ::testing::HasSubstr;
    using ::testing::IsEmpty;

    // The explore files of route R, in both roots and in every case the simulator may write.
    const std::vector<std::string> EXPLORE_FILES = {
        "C:\\MSTS\\ROUTES\\R\\ACTIVITIES\\QB_~TEMP7.act",
        "C:\\MSTS\\ROUTES\\R\\ACTIVITIES\\EXPLORER.ACT",
        "C:\\MSTS\\ROUTES\\R\\SERVICES\\QB_~TEMP7.srv",
        "C:\\STORE\\ROUTES\\R\\ACTIVITIES\\qb_~temp2.ACT",
        "C:\\STORE\\ROUTES\\R\\ACTIVITIES\\explorer.act",
        "C:\\STORE\\ROUTES\\R\\SERVICES\\QB_~TEMP2.SRV",
    };
    // Beside them, files that only look alike and must stay.
    const std::vector<std::string> OTHER_FILES = {
        "C:\\MSTS\\ROUTES\\R\\ACTIVITIES\\run.act",
        "C:\\MSTS\\ROUTES\\R\\ACTIVITIES\\QB_~TEMP7.asv",
        "C:\\MSTS\\ROUTES\\R\\ACTIVITIES\\QB_TEMP7.act",
        "C:\\MSTS\\ROUTES\\R\\ACTIVITIES\\QB_~TEMP7.srv",
        "C:\\MSTS\\ROUTES\\R\\SERVICES\\QB_~TEMP7.act",
        "C:\\MSTS\\ROUTES\\R\\SERVICES\\keep.srv",
        "C:\\MSTS\\ROUTES\\R\\QB_~TEMP7.act",
        "C:\\MSTS\\ROUTES\\OTHER\\ACTIVITIES\\QB_~TEMP7.act",
        "C:\\MSTS\\ROUTES\\OTHER\\ACTIVITIES\\EXPLORER.ACT",
        "C:\\STORE\\ROUTES\\R\\ACTIVITIES\\stored.act",
    };

    class ExploreFilesTest : public EnvironmentTest {
    protected:
        void SetUp() override { WriteFiles(); }

        static void WriteFiles()
        {
            for (const auto* files : { &EXPLORE_FILES, &OTHER_FILES })
                for (const std::string& file : *files)
                    WriteBytes(file, "x");
            InvalidateListingCache();
        }

        static std::vector<std::string> Existing(const std::vector<std::string>& files)
        {
            std::vector<std::string> found;
            for (const std::string& file : files)
                if (FileExists(file))
                    found.push_back(file);
            return found;
        }
    };

    TEST_F(ExploreFilesTest, NameListDecidesWhetherAnythingIsDeleted)
    {
        const struct {
            const char* name;
            std::optional<std::vector<std::string>> names; // none: no list is given
            std::vector<std::string> namesAfter;
            bool deletes;
        } cases[] = {
            { "no list", std::nullopt, {}, true },
            { "explore names in lower case",
                std::vector<std::string> { "explorer.act", "qb_~temp7.act", "run.act" },
                { "run.act" }, true },
            { "an explore name alone", std::vector<std::string> { "QB_~TEMP99.act" }, {}, true },
            { "no explore name",
                std::vector<std::string> { "QB_TEMP7.act", "explorer.act.bak", "run.act" },
                { "explorer.act.bak", "QB_TEMP7.act", "run.act" }, false },
            { "an empty list", std::vector<std::string> {}, {}, false },
        };
        for (const auto& c : cases) {
            WriteFiles();
            std::optional<StringList> list;
            if (c.names) {
                list.emplace();
                list->SetSorted(true);
                for (const std::string& name : *c.names)
                    list->Add(name);
            }
            DeleteExploreTempFiles(ProgramCollection(), "ROUTES\\R", list ? &*list : nullptr);

            if (list) {
                EXPECT_THAT(list->Items(), ElementsAreArray(c.namesAfter)) << c.name;
            }
            EXPECT_THAT(
                Existing(EXPLORE_FILES), c.deletes ? std::vector<std::string>() : EXPLORE_FILES)
                << c.name;
            EXPECT_THAT(Existing(OTHER_FILES), ElementsAreArray(OTHER_FILES)) << c.name;
        }
        EXPECT_THAT(env.messages.Texts(), IsEmpty());
    }

    TEST_F(ExploreFilesTest, MissingFoldersAndAFolderNamedLikeTheMarkerAreNoError)
    {
        ASSERT_TRUE(CreateFolders("C:\\MSTS\\ROUTES\\EMPTY\\ACTIVITIES\\EXPLORER.ACT"));
        InvalidateListingCache();
        DeleteExploreTempFiles(ProgramCollection(), "ROUTES\\EMPTY", nullptr);
        DeleteExploreTempFiles(ProgramCollection(), "ROUTES\\NOWHERE", nullptr);
        EXPECT_TRUE(FolderExists("C:\\MSTS\\ROUTES\\EMPTY\\ACTIVITIES\\EXPLORER.ACT"));
        EXPECT_THAT(env.messages.Texts(), IsEmpty());
        EXPECT_THAT(env.window.informationPane.LineTexts(), IsEmpty());
    }

    TEST_F(ExploreFilesTest, ARouteFolderThatLeavesItsRootIsReportedAndNothingGoes)
    {
        // C:\MSTS\ROUTES\..\..\OUTSIDE is C:\OUTSIDE, outside both roots.
        const std::vector<std::string> outside = { "C:\\OUTSIDE\\Activities\\QB_~TEMP1.act",
            "C:\\OUTSIDE\\Activities\\EXPLORER.ACT", "C:\\OUTSIDE\\Services\\QB_~TEMP1.srv" };
        for (const std::string& file : outside)
            WriteBytes(file, "x");
        InvalidateListingCache();

        for (const std::string& folder : { std::string("ROUTES\\..\\..\\OUTSIDE"),
                 std::string("C:\\OUTSIDE"), std::string("\\OUTSIDE"), std::string() }) {
            StringList names { "QB_~TEMP1.act", "run.act" };
            DeleteExploreTempFiles(ProgramCollection(), folder, &names);
            EXPECT_THAT(names.Items(), ElementsAre("run.act")) << folder;
        }
        EXPECT_THAT(Existing(outside), ElementsAreArray(outside));
        EXPECT_THAT(Existing(EXPLORE_FILES), ElementsAreArray(EXPLORE_FILES));
        EXPECT_THAT(env.window.informationPane.Text(), HasSubstr("ROUTES\\..\\..\\OUTSIDE"));
    }

} // namespace
} // namespace quenby::testing
