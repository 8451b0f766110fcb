#include "shell/startup_settings.h"

#include "core/messages.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/registry_store.h"
#include "shell/shell_state.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>

namespace quenby::testing {
namespace {

    class StartupSettingsTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            CreateFolders(std::string(TestEnvironment::Msts) + "\\TRAINS\\TRAINSET\\DEFAULT");
            WriteFileAtomic(
                std::string(TestEnvironment::Msts) + "\\TRAINS\\TRAINSET\\DEFAULT\\DEFAULT.WAG",
                "x");
        }
        void MstsKey(const std::string& path)
        {
            RegistryStore::Instance().WriteString(
                RegistryRoot::LocalMachine, MSTS_KEY, "Path", path);
            RegistryStore::Instance().WriteString(
                RegistryRoot::LocalMachine, MSTS_KEY, "EXE Path", path);
        }
        void ClassesValue(const std::string& key, const std::string& text)
        {
            RegistryStore::Instance().WriteString(RegistryRoot::ClassesRoot, key, "", text);
        }
        // A picker and a storage-folder set-up that are cancelled.
        ShellLinks links = [] {
            ShellLinks cancelled;
            cancelled.SelectFolder
                = [](const std::string&, const std::string&, const std::string&) { return ""; };
            cancelled.SetUpStorageFolder = [] { return false; };
            return cancelled;
        }();
    };

    TEST_F(StartupSettingsTest, WithoutMstsTheProgramEndsWithItsMessage)
    {
        EXPECT_FALSE(ProcessStartupSettings(links));
        EXPECT_EQ(env.messages.Texts(),
            std::vector<std::string> { "MSTS has not been installed on this system" });
        env.messages.shown.clear();
        MstsKey("");
        WriteSetting("Fixed MSTS Path", TestEnvironment::Msts);
        EXPECT_FALSE(ProcessStartupSettings(links));
        EXPECT_EQ(env.messages.Texts(),
            std::vector<std::string> { "No PATH has been defined for MSTS files on this system" });
    }

    TEST_F(StartupSettingsTest, ANormalStartTakesTheFoldersAndFindsTheTools)
    {
        MstsKey(TestEnvironment::Msts);
        WriteSetting("Store Path", TestEnvironment::Store);
        WriteSetting("Last Used MSTS Folder", "D:\\OLD");
        WriteSetting("Everything Unstored", "true");
        RegistryStore::Instance().WriteString(RegistryRoot::LocalMachine,
            "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\WordPad.exe", "",
            "%QUENBY_T%\\wordpad.exe");
        setenv("QUENBY_T", "C:\\Tools", 1);
        ClassesValue(".s", "shapefile");
        ClassesValue("shapefile\\shell\\View\\command", "\"C:\\SVIEW\\sview.exe\" \"%1\"");
        EXPECT_TRUE(ProcessStartupSettings(links));
        unsetenv("QUENBY_T");
        EXPECT_EQ(Program().MstsFolder, TestEnvironment::Msts);
        EXPECT_EQ(Program().StoreFolder, TestEnvironment::Store);
        // Everything unstored: the changed MSTS folder is only recorded.
        EXPECT_TRUE(env.messages.shown.empty());
        EXPECT_EQ(ReadSetting("Last Used MSTS Folder"), TestEnvironment::Msts);
        EXPECT_EQ(ReadRegistryString(SETTINGS_KEY + "\\Editor", "Editor EXE Path"),
            "C:\\Tools\\wordpad.exe");
        EXPECT_EQ(ReadRegistryString(SETTINGS_KEY + "\\ConBuilder", "CB EXE Path"), "");
        EXPECT_EQ(ShellProgram().SviewExePath, "C:\\SVIEW\\sview.exe");
        EXPECT_EQ(
            ReadRegistryString(SETTINGS_KEY + "\\SVIEW", "SVIEW EXE Path"), "C:\\SVIEW\\sview.exe");
        EXPECT_FALSE(ShellProgram().ViewerControlRegistered);
    }

    TEST_F(StartupSettingsTest, AViewerCommandWithoutThePlaceholderIsKeptWhole)
    {
        MstsKey(TestEnvironment::Msts);
        WriteSetting("Store Path", TestEnvironment::Store);
        ClassesValue(".s", "shapefile");
        ClassesValue("shapefile\\shell\\View\\command", "\"C:\\SVIEW\\sview.exe\" %1");
        EXPECT_TRUE(ProcessStartupSettings(links));
        EXPECT_EQ(ShellProgram().SviewExePath, "\"C:\\SVIEW\\sview.exe\" %1");
    }

    TEST_F(StartupSettingsTest, AMissingStorageFolderAndAResetStartTheFirstSetUp)
    {
        MstsKey(TestEnvironment::Msts);
        WriteSetting("Store Path", "C:\\GONE");
        WriteSetting("Spawn Wait", "true");
        // No: do not close; Yes: reset; then the first set-up asks for the MSTS folder, answered No
        // (choose by hand), which the picker does not give, and the retry question No ends it.
        env.messages.answers = { IDNO, IDYES, IDNO, IDNO };
        EXPECT_FALSE(ProcessStartupSettings(links));
        const auto texts = env.messages.Texts();
        ASSERT_EQ(texts.size(), 4u);
        EXPECT_EQ(
            texts[0].rfind("The registered Quenby folder 'C:\\GONE' cannot be found.", 0), 0u);
        EXPECT_EQ(texts[1], "Do you want Quenby to reset the folder registration?");
        EXPECT_EQ(ReadSetting("Spawn Wait"), ""); // every setting went with the reset
        EXPECT_EQ(ReadSetting("Store Path"), "");
    }

    TEST_F(StartupSettingsTest, AStorageFolderThatIsNotTheRecordedOneTakesTheRoadOfAMissingOne)
    {
        MstsKey(TestEnvironment::Msts);
        const std::string named
            = "The registered Quenby folder '" + std::string(TestEnvironment::Store) + "'";
        const struct {
            const char* name;
            const char* identity;
            const char* text;
        } cases[] = {
            { "another folder", "1:1",
                " is not the folder that Quenby registered. (The drive that holds it may not be "
                "connected, or the folder may have been replaced outside of Quenby.) " },
            // An empty mount point of a folder recorded before identities were kept.
            { "no data folder", "",
                " holds no Quenby data folder, so Quenby cannot tell whether it is the folder it "
                "registered. (The drive that holds it may not be connected.) " },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            WriteSetting("Store Path", TestEnvironment::Store);
            WriteSetting("Store Identity", c.identity);
            if (!*c.identity)
                RemoveEmptyFolder(std::string(TestEnvironment::Store) + "\\QBDATA");
            env.messages.shown.clear();
            env.messages.answers = { IDYES }; // close the program
            EXPECT_FALSE(ProcessStartupSettings(links));
            ASSERT_EQ(env.messages.Texts().size(), 1u);
            EXPECT_EQ(env.messages.Texts()[0], named + c.text + Msg("QUENBY_FOLDER_MOVED3"));
            EXPECT_EQ(ReadSetting("Store Path"), TestEnvironment::Store);
            EXPECT_EQ(ReadSetting("Store Identity"), c.identity);
        }
        EXPECT_FALSE(PathExists(std::string(TestEnvironment::Store) + "\\QBDATA"));
    }

    // A first set-up whose picker or storage-folder set-up was not wired ends the start with the
    // internal error that names it, never as if the user had cancelled.
    struct UnwiredLink {
        const char* name;
        int firstAnswer; // to "take the MSTS folder from its key?"
        std::function<void(ShellLinks&)> unwire;
    };

    class UnwiredLinkTest : public StartupSettingsTest,
                            public ::testing::WithParamInterface<UnwiredLink> { };

    TEST_P(UnwiredLinkTest, IsAnInternalErrorThatEndsTheStart)
    {
        const UnwiredLink& c = GetParam();
        MstsKey(TestEnvironment::Msts);
        c.unwire(links);
        env.messages.answers = { c.firstAnswer };
        EXPECT_FALSE(ProcessStartupSettings(links));
        const auto texts = env.messages.Texts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[1].rfind("Error: Unexpected result at Module: 'startup_settings'", 0), 0u)
            << texts[1];
        EXPECT_EQ(texts[1].substr(texts[1].rfind(" - ") + 3), c.name);
        EXPECT_EQ(env.messages.shown[1].icon, MessageIcon::Error);
    }

    INSTANTIATE_TEST_SUITE_P(Links, UnwiredLinkTest,
        ::testing::Values(UnwiredLink { "SelectFolder", IDNO,
                              [](ShellLinks& links) { links.SelectFolder = nullptr; } },
            UnwiredLink { "SetUpStorageFolder", IDYES,
                [](ShellLinks& links) { links.SetUpStorageFolder = nullptr; } }),
        [](const auto& info) { return std::string(info.param.name); });

    // The close writes "Last Close" and the next start reads it back, in any locale.
    TEST(LastCloseTest, TheCloseTimeIsWrittenWithAPointAndReadBackAsItsFileDate)
    {
        const std::string saved = std::setlocale(LC_ALL, nullptr);
        const bool comma = std::setlocale(LC_ALL, "de_DE.utf8") != nullptr;
        const int64_t moment = 1700000001; // 14 November 2023, an odd second
        const std::string text = LastCloseText(moment);
        std::setlocale(LC_ALL, saved.c_str());
        if (comma)
            EXPECT_EQ(text.find(','), std::string::npos) << text;
        double days = 0;
        ASSERT_TRUE(TextToDouble(text, days)) << text;
        EXPECT_GT(days, 45000.0);
        EXPECT_LT(days, 45300.0);
        EXPECT_LE(text.size(), 16u);
        EXPECT_EQ(LastCloseFileDate(text), ToDosDateTime(moment));
        EXPECT_EQ(LastCloseFileDate(LastCloseText(moment + 86400 * 183)),
            ToDosDateTime(moment + 86400 * 183));
        for (const char* unreadable : { "", "45000,5", "soon", "-1" })
            EXPECT_EQ(LastCloseFileDate(unreadable), 0) << unreadable;
    }

} // namespace
} // namespace quenby::testing
