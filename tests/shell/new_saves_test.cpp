// The first tick's check for games saved since the last close, and its question.

#include "content/explore_files.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/user_interface.h"
#include "engine/shell_services.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "shell/classic_tree.h"
#include "shell/easy_page.h"
#include "shell/startup_settings.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace quenby::testing {
namespace {

    class LoadingShell : public QuietShell {
    public:
        void LoadObjectTree(const std::string& scenario, int) override
        {
            loads.push_back(scenario);
        }
        std::vector<std::string> loads;
    };

    class NewSavesTest : public EnvironmentTest {
    protected:
        // A saved game written the given number of hours from now.
        void Save(const std::string& route, const std::string& name, int hours)
        {
            const std::string path = std::string(TestEnvironment::Msts) + "\\SAVES\\" + route;
            CreateFolders(path);
            WriteFileAtomic(path + "\\" + name, "save");
            std::filesystem::last_write_time(env.HostPath(path + "\\" + name),
                std::filesystem::file_time_type::clock::now() + std::chrono::hours(hours));
            InvalidateListingCache();
        }
        static std::string HoursAgo(int hours)
        {
            return LastCloseText(NowSeconds() - hours * 3600);
        }
    };

    TEST_F(NewSavesTest, OnlyAGameSavedAfterTheLastCloseCounts)
    {
        const Collection roots = ProgramCollection();
        EXPECT_FALSE(NewActivitySavesFound(roots, HoursAgo(1))); // no SAVES folder at all
        Save("USA1", "old.sav", -3);
        EXPECT_FALSE(NewActivitySavesFound(roots, HoursAgo(2)));
        // The saves of explore sessions are not the user's concern here.
        Save("USA1", "QB_~TEMP3_1.sav", 0);
        Save("USA1", "qb_~temp4_2.SAV", 0);
        EXPECT_FALSE(NewActivitySavesFound(roots, HoursAgo(2)));
        Save("USA2", "Mine.SAV", 0);
        EXPECT_TRUE(NewActivitySavesFound(roots, HoursAgo(2)));
        // Without a last close (a first run), or with one that is not a date, the reference is
        // now: nothing saved is newer.
        EXPECT_FALSE(NewActivitySavesFound(roots, ""));
        EXPECT_FALSE(NewActivitySavesFound(roots, "yesterday"));
    }

    TEST_F(NewSavesTest, OneQuestionAndYesSavesTheScenarioOnATreeThatIsThere)
    {
        Save("USA1", "a.sav", 0);
        Save("USA2", "b.sav", 0);
        ClassicTree tree;
        LoadingShell shell;
        int saves = 0;
        const auto save = [&saves] { ++saves; };
        const struct {
            const char* lastScenario;
            const char* suppressed;
            int answer; // 0: no question expected
            int saves;
        } cases[] = {
            { "", "false", IDYES, 1 },
            { "", "false", IDNO, 0 },
            { "D:\\mine.QBS", "false", 0, 0 },
            { "", "true", 0, 0 },
        };
        for (const auto& c : cases) {
            WriteSetting("Last Close", HoursAgo(1));
            WriteSetting("Last Close Scenario", c.lastScenario);
            WriteSetting("Suppress Activity Saved Warning", c.suppressed);
            env.messages.shown.clear();
            env.messages.answers.clear();
            if (c.answer)
                env.messages.answers.push_back(c.answer);
            saves = 0;
            shell.loads.clear();
            CheckForNewActivitySaves(tree, shell, save);
            ASSERT_EQ(env.messages.shown.size(), c.answer ? 1u : 0u) << c.lastScenario;
            EXPECT_EQ(saves, c.saves);
            if (c.answer) {
                EXPECT_EQ(env.messages.shown[0].icon, MessageIcon::Question);
                EXPECT_EQ(
                    env.messages.shown[0].text.rfind("At least one Activity was saved", 0), 0u);
                EXPECT_NE(
                    env.messages.shown[0].text.find("Do you want to save the current Scenario?"),
                    std::string::npos);
            }
            // The tree is built first when it is empty, so that there is something to save.
            EXPECT_EQ(shell.loads,
                c.saves ? std::vector<std::string> { "0" } : std::vector<std::string> {});
        }
    }

} // namespace
} // namespace quenby::testing
