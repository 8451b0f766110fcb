#include "tests/shell/shell_fixture.h"

#include "core/messages.h"
#include "core/shared_state.h"
#include "core/text.h"
#include "platform/registry_store.h"
#include "shell/route_control.h"
#include "shell/shell_state.h"
#include "shell/uninstall.h"
#include "tests/support/msts_files.h"

#include <QAction>

#include <fstream>
#include <sstream>

namespace quenby::testing {
namespace {

    const std::string ROUTE_HEADER = "SIMISA@@@@@@@@@@JINX0r0t______";

    struct Launch {
        std::string path;
        std::string params;
        bool noWait;
    };

    class RouteControlTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            links.LaunchProgram = [this](const std::string& path, const std::string& params,
                                      const std::string&, bool noWait, int, bool) {
                launched.push_back({ path, params, noWait });
                return 0;
            };
        }
        void SetPath() { WriteRegistryString(ROUTE_CONTROL_KEY, "RC EXE Path", "C:\\RC\\RC.EXE"); }
        // The route in the Route Control folder, with one of its files in store.
        void RouteControlRoute(bool readable)
        {
            const std::string folder = std::string("\\Routes\\") + ROUTE_CONTROL_FOLDER;
            CreateFolders(TestEnvironment::Msts + folder);
            if (readable)
                WriteMstsFile(TestEnvironment::Msts + folder + "\\rc.trk", ROUTE_HEADER,
                    "Tr_RouteFile (\n\tName ( \"Swapped In\" )\n)\n");
            WriteBytes(TestEnvironment::Store + folder + "\\PATHS\\a.pat", "x");
        }
        bool Start()
        {
            return StartRouteControl(links, [this] { ++settingsShown; });
        }
        ShellLinks links;
        std::vector<Launch> launched;
        int settingsShown = 0;
    };

    TEST_F(RouteControlTest, AMissingPathIsAskedForAndWithoutOneNothingStarts)
    {
        env.messages.answers = { IDNO };
        EXPECT_FALSE(Start());
        ASSERT_EQ(env.messages.shown.size(), 2u);
        EXPECT_EQ(env.messages.shown[0].buttons, MessageButtons::YesNo);
        EXPECT_EQ(env.messages.shown[0].text,
            Msg("RC_EXE_PATH_NOT_SET_LEG1") + Msg("RC_EXE_PATH_NOT_SET_LEG2"));
        EXPECT_EQ(env.messages.shown[1].text, Msg("RC_EXE_PATH_NOT_SET_LEG1"));
        EXPECT_EQ(env.messages.shown[1].icon, MessageIcon::Error);
        EXPECT_EQ(settingsShown, 0);
        EXPECT_TRUE(launched.empty());

        // Yes opens the settings, in which the user sets it.
        env.messages.shown.clear();
        env.messages.answers = { IDYES };
        WriteRegistryString(ROUTE_CONTROL_KEY, "RC EXE Params", "-swap");
        EXPECT_TRUE(StartRouteControl(links, [this] {
            ++settingsShown;
            SetPath();
        }));
        EXPECT_EQ(settingsShown, 1);
        EXPECT_EQ(env.messages.shown.size(), 1u);
        ASSERT_EQ(launched.size(), 1u);
        EXPECT_EQ(launched[0].path, "C:\\RC\\RC.EXE");
        EXPECT_EQ(launched[0].params, "-swap");
        EXPECT_TRUE(launched[0].noWait);
    }

    TEST_F(RouteControlTest, StoredFilesOfTheSwappedRouteStopIt)
    {
        SetPath();
        // No Route Control folder in the MSTS folder: no route check at all.
        WriteBytes(std::string(TestEnvironment::Store) + "\\Routes\\RtCntrl-route\\x.pat", "x");
        EXPECT_TRUE(Start());
        EXPECT_TRUE(env.messages.shown.empty());

        RouteControlRoute(true);
        launched.clear();
        EXPECT_FALSE(Start());
        EXPECT_TRUE(launched.empty());
        ASSERT_EQ(env.messages.shown.size(), 1u);
        EXPECT_EQ(env.messages.shown[0].text.rfind("ERROR: The Route 'Swapped In' which is in the "
                                                   "Route Control Route folder has some files",
                      0),
            0u);
    }

    TEST_F(RouteControlTest, StoredFilesOfAnUnknownRouteWarnAndStillStart)
    {
        SetPath();
        RouteControlRoute(false);
        EXPECT_TRUE(Start());
        EXPECT_EQ(launched.size(), 1u);
        EXPECT_EQ(env.messages.Texts(),
            std::vector<std::string> { Msg("ROUTE_CONTROL_WARNING1")
                + Msg("ROUTE_CONTROL_WARNING11") + Msg("ROUTE_CONTROL_WARNING12")
                + Msg("ROUTE_CONTROL_WARNING13") });
        EXPECT_EQ(env.messages.shown[0].icon, MessageIcon::Warning);
    }

    // --- Uninstall ------------------------------------------------------------------------------

    class UninstallTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            links.LaunchProgram = [this](const std::string& path, const std::string&,
                                      const std::string&, bool noWait, int, bool) {
                launched.push_back(path);
                EXPECT_TRUE(noWait);
                return 0;
            };
            WriteSetting("Store Path", TestEnvironment::Store);
            WriteRegistryString(SETTINGS_KEY + "\\Fonts\\Tree", "Colour", "0");
            WriteRegistryString("SOFTWARE\\Holvane\\Other", "Keep", "me");
        }
        std::string RegistryText() const
        {
            std::ifstream in(env.RegistryFile());
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }
        ShellLinks links;
        EngineServices engine;
        std::vector<std::string> launched;
    };

    TEST_F(UninstallTest, WhileAnythingIsStoredNothingChanges)
    {
        const std::string before = RegistryText();
        EXPECT_FALSE(UninstallQuenby(nullptr, engine, links));
        EXPECT_EQ(env.messages.Texts(),
            std::vector<std::string> {
                "You cannot Choose Uninstall until Everything has been Unstored!" });
        EXPECT_EQ(RegistryText(), before);

        // Marked unstored, but a file is left in the store: the warning after the question.
        WriteSettingBool(true, "Everything Unstored");
        WriteBytes(std::string(TestEnvironment::Store) + "\\TRAINS\\CONSISTS\\a.con", "x");
        const std::string marked = RegistryText();
        env.messages.shown.clear();
        env.messages.answers = { IDYES };
        EXPECT_FALSE(UninstallQuenby(nullptr, engine, links));
        ASSERT_EQ(env.messages.shown.size(), 2u);
        EXPECT_EQ(env.messages.shown[0].text, "Are you sure you want to uninstall Quenby?");
        EXPECT_EQ(env.messages.shown[1].text.rfind("There are still files present", 0), 0u);
        EXPECT_EQ(RegistryText(), marked);
        EXPECT_TRUE(FileExists(std::string(TestEnvironment::Store) + "\\TRAINS\\CONSISTS\\a.con"));
        EXPECT_TRUE(launched.empty());

        // No to the question.
        env.messages.answers = { IDNO };
        EXPECT_FALSE(UninstallQuenby(nullptr, engine, links));
        EXPECT_EQ(RegistryText(), marked);
    }

    TEST_F(UninstallTest, WithEverythingUnstoredOnlyQuenbysKeysGo)
    {
        WriteSettingBool(true, "Everything Unstored");
        env.messages.answers = { IDYES };
        EXPECT_TRUE(UninstallQuenby(nullptr, engine, links));
        auto& store = RegistryStore::Instance();
        EXPECT_FALSE(store.KeyExists(RegistryRoot::LocalMachine, SETTINGS_KEY));
        EXPECT_EQ(ReadRegistryString("SOFTWARE\\Holvane\\Other", "Keep"), "me");
        // On disk at once: nothing is left to write when the program ends.
        const std::string text = RegistryText();
        EXPECT_EQ(text.find("Holvane\\Quenby"), std::string::npos);
        EXPECT_NE(text.find("Holvane\\Other"), std::string::npos);
        ASSERT_EQ(launched.size(), 1u);
        EXPECT_EQ(ExtractFileName(launched[0]), UNINSTALLER_FILE);

        // The maker's key goes too once nothing else is in it.
        DeleteRegistryKeyTree("SOFTWARE\\Holvane\\Other");
        WriteSetting("Store Path", TestEnvironment::Store);
        DeleteSettingsKeys();
        EXPECT_FALSE(store.KeyExists(RegistryRoot::LocalMachine, "SOFTWARE\\Holvane"));
    }

    class WindowUninstallTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            if (!GenerateInstallation(env))
                GTEST_SKIP() << "no generator";
        }
        WindowServices services;
    };

    TEST_F(WindowUninstallTest, TheWindowEndsWithoutWritingItsSettingsBack)
    {
        auto form = StartMainForm(services);
        WriteSettingBool(true, "Everything Unstored");
        env.messages.answers = { IDYES };
        qobject_cast<QAction*>(form->Control("UninstallQuenby1"))->trigger();
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(form->close());
        form.reset();
        EXPECT_FALSE(RegistryStore::Instance().KeyExists(RegistryRoot::LocalMachine, SETTINGS_KEY));
    }

    TEST_F(WindowUninstallTest, TheRouteControlSwitchRunsItsChecks)
    {
        auto form = std::make_unique<TMainForm>(services.services);
        ConnectMainForm(services.services, *form, std::string("-rC"));
        env.messages.answers = { IDNO };
        ASSERT_TRUE(form->FormShow());
        EXPECT_TRUE(Program().BatchMode);
        EXPECT_EQ(ShellProgram().ExitStatus, 1);
        const auto texts = env.messages.Texts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[1], Msg("RC_EXE_PATH_NOT_SET_LEG1"));
    }

} // namespace
} // namespace quenby::testing
