#include "content/scenario_files.h"
#include "core/messages.h"
#include "core/scripted_ui.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/string_list.h"
#include "core/user_interface.h"
#include "platform/file_system.h"
#include "shell/shell_state.h"
#include "tests/shell/shell_fixture.h"

#include <QAction>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <fstream>

namespace quenby::testing {
namespace {

    const std::string FOLDER = "C:\\Scenarios\\";

    std::vector<std::string> RecentFiles()
    {
        std::vector<std::string> files;
        if (const auto list = ReadHistoryList("MRUs"))
            for (int i = 0; i < list->Count(); ++i)
                files.push_back((*list)[i]);
        return files;
    }

    class ScenarioCommandsTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            if (!GenerateInstallation(env))
                GTEST_SKIP() << "no generator";
            CreateFolders(FOLDER);
            services.services.links.ChooseOpenScenarioFile
                = [this](const std::string& title, const std::string& folder) {
                      opened.push_back(title + " in " + folder);
                      return chosen;
                  };
            form = StartMainForm(services);
            ASSERT_FALSE(form->Tree().Empty());
        }

        void Trigger(const char* name)
        {
            auto* action = qobject_cast<QAction*>(form->Control(name));
            ASSERT_NE(action, nullptr) << name;
            action->trigger();
        }

        // The tree as it stands, saved as a scenario of that name in the scenarios' folder.
        std::string SaveAs(const std::string& name)
        {
            const std::string file = FOLDER + name;
            EXPECT_TRUE(SaveTreeScenario(form->Tree(), file, nullptr));
            return file;
        }

        WindowServices services;
        std::unique_ptr<TMainForm> form;
        std::string chosen; // what the open dialog gives
        std::vector<std::string> opened; // the open dialog's titles and folders
    };

    // Ten scenarios opened one after the other: the nine newest stay, the newest first and
    // captioned with the accelerator 1; the File menu shows them on the Classic page only.
    TEST_F(ScenarioCommandsTest, TenScenariosOpenedLeaveTheNineNewestNewestFirst)
    {
        std::vector<std::string> files;
        for (int i = 0; i < 10; ++i)
            files.push_back(SaveAs("run" + std::to_string(i) + ".QBS"));
        for (const std::string& file : files) {
            chosen = file;
            Trigger("Open1");
            EXPECT_EQ(Program().CurrentScenarioFile, file);
        }
        EXPECT_EQ(opened.front(), "Open Quenby Scenario in ");
        EXPECT_EQ(opened.back(), "Open Quenby Scenario in " + FOLDER);
        const std::vector<std::string> expected(files.rbegin(), files.rend() - 1);
        EXPECT_EQ(RecentFiles(), expected);

        form->File1Click();
        EXPECT_TRUE(form->IsVisible("NLBeforeMRU"));
        EXPECT_TRUE(form->IsVisible("NLAfterMRU"));
        for (int i = 0; i < 9; ++i) {
            const std::string item = "MRU" + std::to_string(i);
            EXPECT_TRUE(form->IsVisible(item));
            EXPECT_EQ(form->Caption(item), "&" + std::to_string(i + 1) + " " + expected[i]);
            EXPECT_EQ(form->Hint(item), "|" + expected[i]);
        }

        form->SetPageIndex("MainPageControl", 0);
        form->File1Click();
        for (const char* item : { "NLBeforeMRU", "MRU0", "MRU8", "NLAfterMRU" })
            EXPECT_FALSE(form->IsVisible(item)) << item;
    }

    // A recent file opens the scenario it names; one that was deleted leaves the list with its
    // warning and nothing else changes.
    TEST_F(ScenarioCommandsTest, ARecentFileOpensItsScenarioAndADeletedOneLeavesTheList)
    {
        const std::string kept = SaveAs("kept.QBS");
        const std::string gone = SaveAs("gone.QBS");
        for (const std::string& file : { kept, gone }) {
            chosen = file;
            Trigger("Open1");
        }
        ASSERT_EQ(RecentFiles(), (std::vector<std::string> { gone, kept }));
        ASSERT_TRUE(DeleteFileAt(gone, FOLDER));
        env.messages.shown.clear();

        form->File1Click();
        Trigger("MRU0");
        EXPECT_EQ(env.messages.Texts(),
            std::vector<std::string> {
                "The following File was not found\rFile: '" + gone + "\rDesc: 'Scenario File" });
        ASSERT_EQ(env.messages.shown.size(), 1u);
        EXPECT_EQ(env.messages.shown[0].icon, MessageIcon::Warning);
        EXPECT_EQ(RecentFiles(), std::vector<std::string> { kept });
        EXPECT_EQ(Program().CurrentScenarioFile, gone);

        env.messages.shown.clear();
        form->File1Click();
        EXPECT_FALSE(form->IsVisible("MRU1"));
        Trigger("MRU0");
        EXPECT_TRUE(env.messages.shown.empty());
        EXPECT_EQ(Program().CurrentScenarioFile, kept);
    }

    // Save As through the menu refuses a file inside the MSTS or the storage folder, or in a
    // folder whose name merely begins with theirs, and writes nothing.
    TEST_F(ScenarioCommandsTest, SaveAsIntoTheMstsOrStorageFolderIsRefused)
    {
        struct Case {
            std::string file;
            std::string folder;
        };
        const Case cases[] = {
            { "C:\\MSTS\\mine.QBS", "C:\\MSTS" },
            { "C:\\msts\\ROUTES\\mine.QBS", "C:\\msts\\ROUTES" },
            { "C:\\STORE\\QBDATA\\mine.QBS", "C:\\STORE\\QBDATA" },
            { "C:\\MSTS Scenarios\\mine.QBS", "C:\\MSTS Scenarios" },
        };
        CreateFolders("C:\\MSTS Scenarios");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file);
            services.services.links.ChooseScenarioFile
                = [&c](const std::string&, const std::string&) { return c.file; };
            env.messages.shown.clear();
            Trigger("SaveAs1");
            EXPECT_EQ(env.messages.Texts(),
                std::vector<std::string> {
                    "The folder specified cannot be used to save Scenario files\rFolder: '"
                    + c.folder + "'" });
            EXPECT_FALSE(FileExists(c.file));
            EXPECT_TRUE(RecentFiles().empty());
            EXPECT_EQ(Program().CurrentScenarioFile, "");
        }
        // A folder of its own is taken.
        services.services.links.ChooseScenarioFile
            = [](const std::string&, const std::string&) { return FOLDER + "mine.QBS"; };
        ShellProgram().ScenarioModified = true;
        Trigger("SaveAs1");
        EXPECT_TRUE(FileExists(FOLDER + "mine.QBS"));
        EXPECT_EQ(Program().CurrentScenarioFile, FOLDER + "mine.QBS");
        EXPECT_FALSE(ShellProgram().ScenarioModified);
        EXPECT_EQ(ReadSetting("Last Scenario Save Folder"), FOLDER);
    }

    // New, Open and Exit ask before changed marks are lost, as the scenario and the options say;
    // Cancel keeps everything, No goes on without saving.
    TEST_F(ScenarioCommandsTest, NewOpenAndExitAskBeforeChangedMarksAreLost)
    {
        const std::string loaded = SaveAs("loaded.QBS");
        chosen = loaded;
        Trigger("Open1");
        ASSERT_EQ(Program().CurrentScenarioFile, loaded);
        const std::string question
            = "Do you want to save the scenario changes you made to '" + loaded + "'?";

        for (const char* command : { "New1", "Open1", "Exit1" }) {
            SCOPED_TRACE(command);
            ShellProgram().ScenarioModified = true;
            env.messages.shown.clear();
            env.messages.answers = { IDCANCEL };
            chosen = SaveAs("other.QBS");
            Trigger(command);
            EXPECT_EQ(env.messages.Texts(), std::vector<std::string> { question });
            EXPECT_EQ(Program().CurrentScenarioFile, loaded);
            EXPECT_FALSE(form->Tree().Empty());
            EXPECT_TRUE(form->isVisible());
        }

        // No at New: the marks go, the tree is empty and no scenario is loaded.
        env.messages.shown.clear();
        env.messages.answers = { IDNO };
        Trigger("New1");
        EXPECT_EQ(env.messages.Texts(), std::vector<std::string> { question });
        EXPECT_TRUE(form->Tree().Empty());
        EXPECT_EQ(Program().CurrentScenarioFile, "");
        EXPECT_FALSE(ShellProgram().ScenarioModified);

        // Changed marks with no scenario loaded, and no save warning: Exit asks nothing.
        chosen = loaded;
        Trigger("Open1");
        ShellProgram().ScenarioModified = true;
        Program().CurrentScenarioFile.clear();
        env.messages.shown.clear();
        auto* exit = qobject_cast<QPushButton*>(form->Control("ExitBtn"));
        ASSERT_NE(exit, nullptr);
        exit->click();
        EXPECT_TRUE(env.messages.shown.empty());
        EXPECT_FALSE(form->isVisible());
    }

    // Whether changed marks are asked about: always for a loaded scenario that is not the default
    // one, otherwise only when "Show Save Warning" is on.
    TEST_F(ScenarioCommandsTest, TheSaveQuestionFollowsTheScenarioAndTheWarningOption)
    {
        const std::string loaded = SaveAs("loaded.QBS");
        const std::string question = "Do you want to save the scenario changes you made";
        struct Case {
            const char* what;
            std::string scenario;
            std::string defaultScenario;
            const char* warning;
            std::vector<std::string> asked;
        };
        const Case cases[] = {
            { "no scenario", "", "", "false", {} },
            { "no scenario, with the warning", "", "", "true", { question + "?" } },
            { "the default scenario", loaded, loaded, "false", {} },
            { "the default scenario, with the warning", loaded, loaded, "true",
                { question + " to '" + loaded + "'?" } },
            { "another scenario", loaded, FOLDER + "other.QBS", "false",
                { question + " to '" + loaded + "'?" } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Program().CurrentScenarioFile = c.scenario;
            WriteSetting("Default Scenario", c.defaultScenario);
            WriteSetting("Show Save Warning", c.warning);
            ShellProgram().ScenarioModified = true;
            env.messages.shown.clear();
            env.messages.answers = { IDCANCEL };
            Trigger("New1");
            EXPECT_EQ(env.messages.Texts(), c.asked);
            EXPECT_EQ(form->Tree().Empty(), c.asked.empty());
            if (form->Tree().Empty())
                Trigger("ViewRefresh");
        }
    }

    // No at Exit's question forgets the scenario: the close records none.
    TEST_F(ScenarioCommandsTest, NoAtExitClosesWithoutAScenario)
    {
        chosen = SaveAs("loaded.QBS");
        Trigger("Open1");
        ShellProgram().ScenarioModified = true;
        env.messages.shown.clear();
        env.messages.answers = { IDNO };
        Trigger("Exit1");
        EXPECT_EQ(env.messages.shown.size(), 1u); // the close asks nothing more
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(ReadSetting("Last Close Scenario"), "");
    }

    // Save when the loaded scenario's file was deleted meanwhile: the file leaves the recent
    // files and the save dialog opens on it.
    TEST_F(ScenarioCommandsTest, SavingADeletedScenarioAsksWhereToSaveIt)
    {
        chosen = SaveAs("gone.QBS");
        Trigger("Open1");
        ASSERT_TRUE(DeleteFileAt(chosen, FOLDER));
        std::vector<std::string> offered;
        services.services.links.ChooseScenarioFile
            = [&offered](const std::string& file, const std::string&) {
                  offered.push_back(file);
                  return std::string();
              };
        ShellProgram().ScenarioModified = true;
        Trigger("Save1");
        EXPECT_EQ(offered, std::vector<std::string> { chosen });
        EXPECT_TRUE(RecentFiles().empty());
        EXPECT_FALSE(FileExists(chosen));
        EXPECT_TRUE(ShellProgram().ScenarioModified);
    }

    // Refresh forgets the scenario and rebuilds the tree from the folders; on the Easy page it
    // refreshes that page's lists too.
    TEST_F(ScenarioCommandsTest, RefreshForgetsTheScenarioAndRefreshesTheEasyPage)
    {
        chosen = SaveAs("loaded.QBS");
        Trigger("Open1");
        int easyRefreshes = 0;
        services.services.hooks.RefreshEasyPage = [&easyRefreshes] { ++easyRefreshes; };
        Trigger("ViewRefresh");
        EXPECT_EQ(Program().CurrentScenarioFile, "");
        EXPECT_FALSE(form->Tree().Empty());
        EXPECT_EQ(easyRefreshes, 0);
        form->SetPageIndex("MainPageControl", 0);
        Trigger("ViewRefresh");
        EXPECT_EQ(easyRefreshes, 1);
    }

    // The default scenario: chosen through the open dialog when it reads as a scenario, dropped
    // at the next click; a file of an unknown version is refused with the reader's message.
    TEST_F(ScenarioCommandsTest, TheDefaultScenarioIsChosenCheckedAndDropped)
    {
        const std::string good = SaveAs("default.QBS");
        const std::string bad = FOLDER + "future.QBS";
        WriteBytes(bad, "[QUENBY_INFORMATION]\r\nVersion=4.0\r\n");

        chosen = bad;
        Trigger("DefaultScenarioMnu");
        EXPECT_EQ(opened, std::vector<std::string> { "Choose Default Quenby Scenario in " });
        ASSERT_EQ(env.messages.shown.size(), 1u);
        EXPECT_NE(env.messages.Texts()[0].find(bad), std::string::npos);
        EXPECT_EQ(ReadSetting("Default Scenario"), "");
        EXPECT_FALSE(form->IsChecked("DefaultScenarioMnu"));
        EXPECT_EQ(ReadBytes(bad), "[QUENBY_INFORMATION]\r\nVersion=4.0\r\n"); // left as it was

        chosen = "";
        Trigger("DefaultScenarioMnu");
        EXPECT_FALSE(form->IsChecked("DefaultScenarioMnu"));

        chosen = good;
        Trigger("DefaultScenarioMnu");
        EXPECT_EQ(ReadSetting("Default Scenario"), good);
        EXPECT_TRUE(form->IsChecked("DefaultScenarioMnu"));
        // Choosing it loads nothing: the next Save writes the loaded scenario, not the default.
        EXPECT_EQ(Program().CurrentScenarioFile, "");

        opened.clear();
        Trigger("DefaultScenarioMnu");
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(ReadSetting("Default Scenario"), "");
        EXPECT_FALSE(form->IsChecked("DefaultScenarioMnu"));
    }

    // The next start loads the default scenario into the tree, its menu item ticked.
    TEST_F(ScenarioCommandsTest, TheNextStartLoadsTheDefaultScenario)
    {
        chosen = SaveAs("default.QBS");
        Trigger("DefaultScenarioMnu");
        ASSERT_EQ(ReadSetting("Default Scenario"), chosen);
        Trigger("Exit1");
        ASSERT_FALSE(form->isVisible());
        form.reset();

        form = StartMainForm(services);
        EXPECT_EQ(Program().CurrentScenarioFile, chosen);
        EXPECT_FALSE(form->Tree().Empty());
        EXPECT_TRUE(form->IsChecked("DefaultScenarioMnu"));
    }

    // A scenario from the Open dialog is outside input: an entry that leaves its root is
    // reported and not taken into the tree.
    TEST_F(ScenarioCommandsTest, AnOpenedEntryOutsideItsRootIsReportedAndSkipped)
    {
        const std::string file = SaveAs("evil.QBS");
        std::string text = ReadBytes(file);
        const size_t section = text.find("[QUENBY_INFORMATION]");
        ASSERT_NE(section, std::string::npos);
        WriteBytes(file,
            text.substr(0, section)
                + "[..\\Evil90]\r\nPLevel=1\r\nPType=2\r\nStoreInd=1\r\nDescription=Evil\r\n"
                  "Folder=..\\Evil\r\nFileName=evil.trk\r\n\r\n"
                + text.substr(section));
        chosen = file;
        Trigger("Open1");
        EXPECT_EQ(Program().CurrentScenarioFile, file);
        const std::string report = form->Information()->toPlainText().toStdString();
        EXPECT_NE(report.find(Msg("INVALID_FILENAME")), std::string::npos) << report;
        for (TreeNode* node : form->Tree().Nodes())
            EXPECT_EQ(node->Data()->Folder.find(".."), std::string::npos) << node->Data()->Folder;
    }

    // The file dialogs of the program, in the scripted mode, take their files from the script in
    // its order and log them.
    TEST_F(ScenarioCommandsTest, TheScriptAnswersTheFileDialogs)
    {
        const std::string file = SaveAs("scripted.QBS");
        const std::string script = (env.Root() / "script.txt").string();
        std::ofstream(script) << "File C:\\Scenarios\\absent.QBS\nFile " << file
                              << "\nFile C:\\Scenarios\\new\nCancel\n";
        const std::string log = (env.Root() / "log.txt").string();
        ScriptedMessageBox scripted(script, log);
        ProgramWiring wiring(&scripted);
        services.services.links.ChooseOpenScenarioFile
            = wiring.Services().links.ChooseOpenScenarioFile;
        services.services.links.ChooseScenarioFile = wiring.Services().links.ChooseScenarioFile;

        Trigger("Open1"); // a file that is not there is never opened
        EXPECT_EQ(Program().CurrentScenarioFile, "");
        Trigger("Open1");
        EXPECT_EQ(Program().CurrentScenarioFile, file);
        Trigger("SaveAs1");
        EXPECT_TRUE(FileExists("C:\\Scenarios\\new.QBS"));
        EXPECT_EQ(Program().CurrentScenarioFile, "C:\\Scenarios\\new.QBS");
        Trigger("SaveAs1"); // cancelled
        EXPECT_EQ(Program().CurrentScenarioFile, "C:\\Scenarios\\new.QBS");

        std::ifstream in(log);
        const std::string logged((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(logged,
            "caption: Open Quenby Scenario\ntext: \nanswer: File C:\\Scenarios\\absent.QBS\n"
            "caption: Open Quenby Scenario\ntext: \nanswer: File "
                + file
                + "\n"
                  "caption: Save Quenby Scenario\ntext: "
                + file
                + "\nanswer: File C:\\Scenarios\\new\n"
                  "caption: Save Quenby Scenario\ntext: C:\\Scenarios\\new.QBS\nanswer: Cancel\n");
    }

} // namespace
} // namespace quenby::testing
