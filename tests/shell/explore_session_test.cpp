// A whole explore session against the stand-in simulator on a private X server: the window the
// launcher must recognise as Wine shows it, the marker the simulator deletes, and the tidy-up.

#include "content/explore_files.h"
#include "core/launch.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/text.h"
#include "engine/move_engine.h"
#include "engine/where_used_search.h"
#include "platform/clock.h"
#include "platform/desktop_windows.h"
#include "platform/file_system.h"
#include "platform/text_encoding.h"
#include "shell/apply_launch.h"
#include "shell/explore_services.h"
#include "shell/program_services.h"
#include "shell/shell_state.h"
#include "tests/shell/fake_form.h"
#include "tests/support/items.h"
#include "tests/support/msts_world.h"
#include "tests/support/test_env.h"
#include "tools/where_used.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Xlib's macros come after every header of the program.
#include "tests/support/x_server.h"

namespace quenby::testing {
namespace {

    class QuietHost : public LaunchHost {
    public:
        void MinimiseApplication() override { }
        void RestoreApplication() override { }
        WindowHandle ApplicationWindow() override { return 0; }
    };

    class TreeShell : public QuietShell {
    public:
        explicit TreeShell(ClassicTree& tree)
            : m_tree(tree)
        {
        }
        ObjectTree* QuenbyObjects() override { return &m_tree; }

    private:
        ClassicTree& m_tree;
    };

    class KeepQuestion : public DuplicateFileQuestion {
    public:
        DuplicateChoice Ask(const DuplicateFile&) override { return DuplicateChoice::Keep; }
    };

    std::string ReadHost(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // Route R with the base activity "base" driving service P (consist C1 over path Loop), all in
    // the MSTS folder, the tree marking R and the activity In Use, and an explore of it set up.
    class ExploreSessionTest : public EnvironmentTest {
    protected:
        static constexpr const char* MSTS = TestEnvironment::Msts;
        static constexpr const char* ACTIVITIES = "C:\\MSTS\\ROUTES\\R\\ACTIVITIES";

        void SetUp() override
        {
            if (!server.Client())
                GTEST_SKIP() << "no X server to test with";
            ::setenv("DISPLAY", server.Name().c_str(), 1);
            WriteWagonFile(MSTS, "DEFAULT\\DEFAULT.WAG", "DEFAULT");
            WriteEngineFile(MSTS, "US\\GP38.eng");
            WriteWagonFile(MSTS, "US\\BOX.wag");
            WriteConsistFile(MSTS, "C1", { "GP38 US" }, { "BOX US" });
            WriteRouteFile(MSTS, "R", "Route R");
            WritePathFile(MSTS, "R", "Loop");
            WriteServiceFile(MSTS, "R", "P", "C1", "Loop");
            ActivityContents base;
            base.name = "Zurich run";
            base.playerService = "P";
            base.pathId = "Loop";
            WriteActivityFile(MSTS, "R", "base", base);
            WriteFileAtomic("C:\\MSTS\\TRAIN.EXE", "MZ");
            CreateFolders("C:\\STORE\\QBDATA");
            InvalidateListingCache();

            RecordList<ItemSet> items;
            items.push_back(ItemOf(0, 0x12, -1, "Routes", "Routes"));
            items.push_back(
                ItemOf(1, PTYPE_ROUTE, STORE_IND_IN_USE, "Route R", "ROUTES\\R", "R.trk"));
            items.push_back(ItemOf(2, 0x14, -1, "Activities", "ROUTES\\R\\ACTIVITIES"));
            items.push_back(ItemOf(3, PTYPE_ACTIVITY, STORE_IND_IN_USE, "Zurich run",
                "ROUTES\\R\\ACTIVITIES", "base.act"));
            tree.FillFromItemList(items);

            services.engine = { &shell, &explore, &whereUsed, &question };
            FillWindowlessHooks(services);
            services.links.LaunchProgram
                = [this](const std::string& path, const std::string& params,
                      const std::string& label, bool noWait, int mode, bool minimise) {
                      const LaunchOutcome outcome = launcher.LaunchProgram(
                          path, params, label, noWait, static_cast<LAUNCH_MODE>(mode), minimise);
                      return outcome == LaunchOutcome::NotStarted ? -1 : 0;
                  };
            explore.SetProgramFolder("C:\\PROGRAM");
            ActivityInfo& info = explore.BaseActivityInfo();
            info.Name = "Zurich run";
            info.Folder = "ROUTES\\R\\ACTIVITIES";
            info.FileName = "base.act";
            info.RouteID = "R1";

            Program().ExploreBaseActivity = *tree.NodeAt(3)->Data();
            ExploreActivitySaveInfo& setup = Program().ExploreSetup;
            setup = {};
            setup.SaveNumber = -1;
            setup.Name = "Zurich run";
            setup.Folder = "ROUTES\\R\\ACTIVITIES";
            setup.FileName = "base.act";
            setup.ConsistFileName = "C1.con";
            setup.PlayerPathFileName = "ROUTES\\R\\PATHS\\Loop.pat";
            setup.StartTime = 10 / 24.0;

            WriteSetting(WINDOWS_RUNNER_SETTING, QUENBY_STAND_IN_SIMULATOR);
            WriteSetting("MSTS EXE Path", "C:\\MSTS\\TRAIN.EXE");
            WriteSetting("Spawn Wait", "true");
            form["LaunchMSTSCbx"].checked = true;
            form["ExploreLoadCmbx"].row = 0;
            window.querySaveScenario = [] { return 1; };
            window.closeSilently = [this] { closed = true; };
        }
        void TearDown() override
        {
            SetFakeSleep({});
            ::unsetenv("DISPLAY");
            // The launch made the MSTS folder the current one; it goes with the environment.
            std::filesystem::current_path(startFolder);
        }

        std::string Marker() const { return env.HostPath(ACTIVITIES) + "/EXPLORER.ACT"; }
        void SetParams(const std::string& options)
        {
            WriteSetting("MSTS EXE Params", "--marker \"" + Marker() + "\" " + options);
        }
        bool BaseIn(const char* root) const
        {
            return std::filesystem::exists(
                env.HostPath(std::string(root) + "\\ROUTES\\R\\ACTIVITIES") + "/base.act");
        }
        std::vector<std::string> ExploreFiles() const
        {
            std::vector<std::string> found;
            for (const auto& entry :
                std::filesystem::recursive_directory_iterator(env.Root() / "c")) {
                const std::string file = entry.path().filename().string();
                if (StartsWithText(file, "QB_~TEMP") || SameText(file, "EXPLORER.ACT"))
                    found.push_back(entry.path().string());
            }
            return found;
        }
        std::string ActivityHost() const
        {
            return env.HostPath(ACTIVITIES) + "/"
                + ExploreActivityFileName(explore.Session()->SaveNumber);
        }

        const std::filesystem::path startFolder = std::filesystem::current_path();
        XServer server;
        ClassicTree tree;
        TreeShell shell { tree };
        ProgramServices services;
        EasyExploreServices explore { services };
        ToolsWhereUsedSearch whereUsed;
        KeepQuestion question;
        std::unique_ptr<DesktopWindows> desktop = CreateX11DesktopWindows();
        QuietHost host;
        Launcher launcher { *desktop, host, explore };
        FakeForm form;
        LaunchWindow window;
        bool closed = false;
    };

    TEST_F(ExploreSessionTest, TheSimulatorTakesTheSessionAndEverythingIsTidiedAfterIt)
    {
        SetParams("--delete-after 1 --exit-after 3");
        // What the activity holds while the simulator runs, and whether the base activity came
        // back before it ended.
        std::string generated;
        std::string settled;
        bool baseBackWhileRunning = false;
        env.window.onProcessEvents = [&] {
            if (!explore.Session() || !std::filesystem::exists(ActivityHost()))
                return;
            const std::string bytes = ReadHost(ActivityHost());
            if (generated.empty())
                generated = bytes;
            if (!std::filesystem::exists(Marker())) {
                settled = bytes;
                baseBackWhileRunning = baseBackWhileRunning || BaseIn(MSTS);
            }
        };
        EXPECT_TRUE(ApplyAndLaunch(form, tree, window, true, -1, services));
        EXPECT_EQ(env.messages.Texts(), std::vector<std::string> {});
        ASSERT_TRUE(explore.Session());
        EXPECT_EQ(explore.Session()->SaveNumber, 1);
        ASSERT_FALSE(generated.empty());
        ASSERT_FALSE(settled.empty());
        // Only the mode changed, at the recorded offset; the file kept its length.
        EXPECT_EQ(settled.size(), generated.size());
        const int64_t offset = explore.Session()->ModeLineOffset;
        const std::string modeLine = Utf8ToUtf16LeBytes(explore.Session()->ModeLineText);
        ASSERT_GT(offset, 0);
        EXPECT_EQ(settled.substr(offset, modeLine.size()), modeLine);
        EXPECT_NE(generated.substr(offset, modeLine.size()), modeLine);
        std::string expected = generated;
        expected.replace(offset, modeLine.size(), modeLine);
        EXPECT_EQ(settled, expected);
        EXPECT_TRUE(baseBackWhileRunning);
        // After the simulator ended: the base activity in the MSTS folder, no explore file in
        // either folder, and a new explore next time.
        EXPECT_TRUE(BaseIn(MSTS));
        EXPECT_FALSE(BaseIn(TestEnvironment::Store));
        EXPECT_EQ(ExploreFiles(), std::vector<std::string> {});
        EXPECT_EQ(Program().ExploreSetup.SaveNumber, -1);
        EXPECT_FALSE(closed);
    }

    TEST_F(ExploreSessionTest, ASimulatorWhoseWindowNeverAppearsKeepsItsFilesUntilItEnds)
    {
        SetParams("--no-window --exit-after 2");
        // The polls for the window pass quickly; the simulator's own time is real.
        SetFakeSleep([](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
        size_t filesWhileRunning = 0;
        bool baseStoredWhileRunning = true;
        int looks = 0;
        env.window.onProcessEvents = [&] {
            if (env.messages.shown.empty())
                return; // the box that gives the watch up comes first
            ++looks;
            filesWhileRunning = std::max(filesWhileRunning, ExploreFiles().size());
            baseStoredWhileRunning = baseStoredWhileRunning && BaseIn(TestEnvironment::Store);
        };
        EXPECT_TRUE(ApplyAndLaunch(form, tree, window, true, -1, services));
        ASSERT_EQ(env.messages.shown.size(), 1u);
        EXPECT_NE(
            env.messages.shown[0].text.find("Quenby cannot find the MSTS application window."),
            std::string::npos);
        EXPECT_GT(looks, 10);
        EXPECT_EQ(filesWhileRunning, 3u); // service, activity and marker
        EXPECT_TRUE(baseStoredWhileRunning);
        // After its end the files go; the base activity stays stored for the next "Go!".
        EXPECT_EQ(ExploreFiles(), std::vector<std::string> {});
        EXPECT_TRUE(BaseIn(TestEnvironment::Store));
        EXPECT_EQ(Program().ExploreSetup.SaveNumber, -1);
    }

} // namespace
} // namespace quenby::testing
