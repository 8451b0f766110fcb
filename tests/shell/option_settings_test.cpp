#include "tests/shell/shell_fixture.h"

#include "core/messages.h"
#include "core/shared_state.h"
#include "core/text.h"
#include "core/ui/image_lists.h"
#include "platform/registry_store.h"
#include "shell/option_toggles.h"
#include "shell/shell_state.h"
#include "shell/tool_settings.h"
#include "shell/ui/launch_settings_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <map>

namespace quenby::testing {
namespace {

    std::map<std::string, std::string> SettingsValues()
    {
        std::map<std::string, std::string> values;
        for (const std::string& name :
            RegistryStore::Instance().ValueNames(RegistryRoot::LocalMachine, SETTINGS_KEY))
            values[name] = ReadSetting(name);
        return values;
    }

    // The values that differ between two snapshots, with their new text.
    std::map<std::string, std::string> Changed(const std::map<std::string, std::string>& before,
        const std::map<std::string, std::string>& after)
    {
        std::map<std::string, std::string> changed;
        for (const auto& [name, text] : after) {
            const auto it = before.find(name);
            if (it == before.end() || it->second != text)
                changed[name] = text;
        }
        return changed;
    }

    QAction* ActionOf(TMainForm& form, std::string_view name)
    {
        return qobject_cast<QAction*>(form.Control(name));
    }

    // The next modal dialog, once it shows, is handed to answer.
    void AnswerNextDialog(std::function<void(QWidget*)> answer)
    {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, answer] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                timer->stop();
                timer->deleteLater();
                answer(dialog);
            }
        });
        timer->start();
    }

    class OptionSettingsTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            if (!GenerateInstallation(env))
                GTEST_SKIP() << "no generator";
        }
        WindowServices services;
    };

    TEST_F(OptionSettingsTest, EachToggleWritesExactlyItsValueAndSurvivesARestart)
    {
        auto form = StartMainForm(services);
        ASSERT_EQ(OptionToggles().size(), 17u);
        for (const OptionToggle& toggle : OptionToggles()) {
            SCOPED_TRACE(std::string(toggle.item));
            QAction* item = ActionOf(*form, toggle.item);
            ASSERT_NE(item, nullptr);
            ASSERT_TRUE(item->isCheckable());
            ASSERT_FALSE(item->isChecked());
            for (const char* expected : { "true", "false" }) {
                const auto before = SettingsValues();
                item->trigger();
                const std::map<std::string, std::string> only { { std::string(toggle.value),
                    expected } };
                EXPECT_EQ(Changed(before, SettingsValues()), only);
                EXPECT_EQ(item->isChecked(), std::string(expected) == "true");
            }
            item->trigger();
        }
        EXPECT_TRUE(form->close());
        form.reset();

        form = StartMainForm(services);
        for (const OptionToggle& toggle : OptionToggles())
            EXPECT_TRUE(ActionOf(*form, toggle.item)->isChecked()) << toggle.item;
        EXPECT_TRUE(Program().ViewByFileName);
        EXPECT_TRUE(ShellProgram().EasyBackgroundSuppressed);
    }

    TEST_F(OptionSettingsTest, TogglesBringTheRunningProgramIntoLine)
    {
        auto form = StartMainForm(services);
        Program().ConsistCacheList.push_back(std::make_unique<ItemSet>());
        Program().PathCacheList.push_back(std::make_unique<ItemSet>());
        ActionOf(*form, "ViewObjectsbyFileNameMnu")->trigger();
        EXPECT_TRUE(Program().ViewByFileName);
        EXPECT_TRUE(Program().ConsistCacheList.empty());
        EXPECT_TRUE(Program().PathCacheList.empty());

        auto* traffic = qobject_cast<QComboBox*>(form->Control("ConsistTrafficCmbx"));
        traffic->addItems({ "one", "two" });
        traffic->setCurrentIndex(1);
        ActionOf(*form, "SuppMSTSLaunchMnu")->trigger();
        EXPECT_EQ(traffic->currentIndex(), -1);
        traffic->setCurrentIndex(0);
        ActionOf(*form, "SuppMSTSLaunchMnu")->trigger();
        EXPECT_EQ(traffic->currentIndex(), 0); // turning it off leaves the selection alone

        Program().ErrorsChanged = false;
        ActionOf(*form, "SuppressErrorsMnu")->trigger();
        EXPECT_TRUE(Program().ErrorsChanged);
        Program().ErrorsChanged = false;
        ActionOf(*form, "SuppressErrorsMnu")->trigger();
        EXPECT_TRUE(Program().ErrorsChanged);

        ActionOf(*form, "SuppBackgrdImageMnu")->trigger();
        EXPECT_TRUE(ShellProgram().EasyBackgroundSuppressed);
    }

    // --- The launch settings dialog ------------------------------------------------------------

    class LaunchSettingsTest : public EnvironmentTest {
    protected:
        // The button images the program makes with its main window.
        void SetUp() override { CreateFixedDefsForm(); }
        std::unique_ptr<TGenericProgParamsBoxDlg> Dialog(std::string_view item)
        {
            const LaunchSettingsRow* row = FindLaunchSettingsRow(item);
            auto dialog = std::make_unique<TGenericProgParamsBoxDlg>(Msg(row->programNameLabel),
                Msg(row->descriptionLabel), row->showParams, LaunchSettingsKey(*row),
                std::string(row->pathValue), std::string(row->paramsValue), nullptr);
            dialog->show();
            return dialog;
        }
        std::string Existing()
        {
            const std::string file = std::string(TestEnvironment::Msts) + "\\TOOL.EXE";
            WriteFileAtomic(file, "x");
            return file;
        }
    };

    TEST_F(LaunchSettingsTest, EveryRowShowsItsTextsAndStoresBothValues)
    {
        Program().ProductNameText = "Quenby";
        const struct {
            const char* item;
            const char* caption;
            bool paramsShown;
        } cases[] = {
            { "MSTSLaunchSettings", "Quenby - Set the MSTS (TRAIN.EXE) Launch Parameters", true },
            { "RCLaunchSettings", "Quenby - Set the Route Control Launch Parameters", true },
            { "EditorSettingsMnu", "Quenby - Set the Editor Launch Parameters", true },
            { "ConBuilderMnu", "Quenby - Set the ConBuilder (ConBuilder.EXE) Launch Parameters",
                false },
            { "RouteRiterMnu", "Quenby - Set the Route_Riter (Route_Riter.EXE) Launch Parameters",
                false },
            { "RDLaunchSettings", "Quenby - Set the RailDriver (RDMgr.EXE) Launch Parameters",
                false },
            { "SVIEWSettingsMnu", "Quenby - Set the SVIEW (SVIEW.EXE) Launch Parameters", false },
        };
        ASSERT_EQ(LaunchSettingsRows().size(), std::size(cases));
        const std::string tool = Existing();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.item);
            const LaunchSettingsRow& row = *FindLaunchSettingsRow(c.item);
            const std::string key = LaunchSettingsKey(row);
            auto dialog = Dialog(c.item);
            EXPECT_EQ(dialog->windowTitle().toStdString(), c.caption);
            EXPECT_EQ(dialog->Launch_EXE_Params->isVisible(), c.paramsShown);
            EXPECT_EQ(
                dialog->Launch_EXE_Path->toolTip().toStdString().find('|'), std::string::npos);
            dialog->Launch_EXE_Path->setText(QString::fromStdString(tool));
            dialog->Launch_EXE_Params->setText(QStringLiteral("-typed"));
            dialog->OKButton->click();
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            EXPECT_EQ(ReadRegistryString(key, std::string(row.pathValue)), tool);
            // A hidden row still writes what it holds; the dialog is loaded from the values.
            EXPECT_EQ(ReadRegistryString(key, std::string(row.paramsValue)), "-typed");
            WriteRegistryString(key, std::string(row.paramsValue), "-stored");
            auto again = Dialog(c.item);
            EXPECT_EQ(again->Launch_EXE_Params->text().toStdString(), "-stored");
            EXPECT_EQ(again->Launch_EXE_Path->text().toStdString(), tool);
        }
        EXPECT_TRUE(env.messages.shown.empty());
    }

    TEST_F(LaunchSettingsTest, AMissingFileKeepsTheDialogOpenAndAnEmptyPathIsStored)
    {
        const std::string key = SETTINGS_KEY + "\\ConBuilder";
        auto dialog = Dialog("ConBuilderMnu");
        dialog->Launch_EXE_Path->setText(QStringLiteral("C:\\MSTS\\NONE.EXE"));
        dialog->OKButton->click();
        EXPECT_EQ(env.messages.Texts(),
            std::vector<std::string> { "The specified folder/file name is invalid" });
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(
            RegistryStore::Instance().ReadValue(RegistryRoot::LocalMachine, key, "CB EXE Path"));

        const std::string tool = Existing();
        dialog->Launch_EXE_Path->setText(QString::fromStdString(tool));
        dialog->OKButton->click();
        EXPECT_EQ(ReadRegistryString(key, "CB EXE Path"), tool);
        // The hidden parameters value is created empty with it.
        EXPECT_TRUE(
            RegistryStore::Instance().ReadValue(RegistryRoot::LocalMachine, key, "CB EXE Params"));

        auto cleared = Dialog("ConBuilderMnu");
        cleared->Launch_EXE_Path->clear();
        cleared->OKButton->click();
        EXPECT_EQ(cleared->result(), QDialog::Accepted);
        EXPECT_EQ(ReadRegistryString(key, "CB EXE Path"), "");

        auto cancelled = Dialog("ConBuilderMnu");
        cancelled->Launch_EXE_Path->setText(QString::fromStdString(tool));
        cancelled->CancelButton->click();
        EXPECT_EQ(ReadRegistryString(key, "CB EXE Path"), "");
    }

    TEST_F(LaunchSettingsTest, BrowsingStartsAtTheStoredProgramOrAtMstsOwnFolder)
    {
        RegistryStore::Instance().WriteString(
            RegistryRoot::LocalMachine, MSTS_KEY, "EXE Path", "C:\\MSTS\\BIN");
        EXPECT_EQ(Dialog("SVIEWSettingsMnu")->BrowseStartFolder(), "C:\\MSTS\\BIN");
        WriteRegistryString(SETTINGS_KEY + "\\SVIEW", "SVIEW EXE Path", "D:\\TOOLS\\SVIEW.EXE");
        EXPECT_EQ(Dialog("SVIEWSettingsMnu")->BrowseStartFolder(), "D:\\TOOLS");
    }

    TEST_F(OptionSettingsTest, ClearingTheRailDriverPathTurnsItOffAndHidesItsBoxes)
    {
        const std::string tool = std::string(TestEnvironment::Msts) + "\\RDMGR.EXE";
        WriteFileAtomic(tool, "x");
        WriteRegistryString(SETTINGS_KEY + "\\RailDriver", "RD EXE Path", tool);
        WriteSettingBool(true, "Start RD");
        auto form = StartMainForm(services);
        EXPECT_TRUE(form->IsVisible("StartRDCbx"));
        EXPECT_TRUE(form->IsChecked("ActStartRDCbx"));

        AnswerNextDialog([](QWidget* shown) {
            auto* dialog = qobject_cast<TGenericProgParamsBoxDlg*>(shown);
            ASSERT_NE(dialog, nullptr);
            dialog->Launch_EXE_Path->clear();
            dialog->OKButton->click();
        });
        ActionOf(*form, "RDLaunchSettings")->trigger();
        EXPECT_EQ(ReadSetting("Start RD"), "false");
        for (const char* name : { "StartRDCbx", "ActStartRDCbx", "ExpStartRDCbx" })
            EXPECT_FALSE(form->IsVisible(name)) << name;
    }

    TEST_F(OptionSettingsTest, TheRailDriverBoxesAreOneSetting)
    {
        WriteRegistryString(SETTINGS_KEY + "\\RailDriver", "RD EXE Path", "C:\\MSTS\\RDMGR.EXE");
        auto form = StartMainForm(services);
        qobject_cast<QCheckBox*>(form->Control("ExpStartRDCbx"))->click();
        EXPECT_EQ(ReadSetting("Start RD"), "true");
        form->RefreshState();
        EXPECT_TRUE(form->IsChecked("StartRDCbx"));
        qobject_cast<QCheckBox*>(form->Control("ActStartRDCbx"))->click();
        EXPECT_EQ(ReadSetting("Start RD"), "false");
    }

    // --- Folders -------------------------------------------------------------------------------

    class FolderSettingsTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            for (const char* root : { "C:\\MSTS", "D:\\MSTS", "C:\\OTHER" }) {
                const std::string folder = std::string(root) + "\\TRAINS\\TRAINSET\\DEFAULT";
                CreateFolders(folder);
                WriteFileAtomic(folder + "\\DEFAULT.WAG", "x");
            }
            RegistryStore::Instance().WriteString(
                RegistryRoot::LocalMachine, MSTS_KEY, "Path", "C:\\MSTS");
            links.SelectFolder
                = [this](const std::string& start, const std::string& prompt, const std::string&) {
                      starts.push_back(start);
                      prompts.push_back(prompt);
                      return chosen;
                  };
        }
        ShellLinks links;
        std::string chosen;
        std::vector<std::string> starts;
        std::vector<std::string> prompts;
    };

    TEST_F(FolderSettingsTest, TheMstsFolderChangesOnlyWhileEverythingIsUnstored)
    {
        chosen = "C:\\OTHER";
        ChooseMstsFolder(links);
        EXPECT_EQ(env.messages.Texts(),
            std::vector<std::string> {
                "You cannot Choose another MSTS folder until Everything has been Unstored!" });
        EXPECT_TRUE(starts.empty());
        EXPECT_EQ(ReadSetting("Fixed MSTS Path"), "");
        EXPECT_EQ(Program().MstsFolder, TestEnvironment::Msts);
    }

    TEST_F(FolderSettingsTest, AFixedFolderOnAnotherDriveCautionsAndSwitchesBothWays)
    {
        WriteSettingBool(true, "Everything Unstored");
        chosen = "D:\\MSTS";
        env.messages.answers = { IDYES };
        ChooseMstsFolder(links);
        EXPECT_EQ(starts, std::vector<std::string> { "C:\\MSTS" });
        ASSERT_EQ(env.messages.shown.size(), 3u);
        EXPECT_EQ(env.messages.shown[0].buttons, MessageButtons::YesNoDefaultNo);
        EXPECT_EQ(env.messages.shown[1].text,
            "You have changed the Drive for the MSTS folder\rCAUTION: You must ensure that the "
            "Quenby Storage Folder\ris placed on the same Drive.");
        EXPECT_EQ(
            env.messages.shown[2].text, "MSTS Folder Selection changed to (FIXED) 'D:\\MSTS'");
        EXPECT_EQ(ReadSetting("Fixed MSTS Path"), "D:\\MSTS");
        EXPECT_EQ(Program().MstsFolder, "D:\\MSTS");

        // Cancelled with a fixed folder set: back to automatic, with the same caution.
        env.messages.shown.clear();
        chosen.clear();
        env.messages.answers = { IDYES, IDYES };
        ChooseMstsFolder(links);
        ASSERT_EQ(env.messages.shown.size(), 4u);
        EXPECT_EQ(env.messages.shown[1].text.rfind("You have cancelled the selection", 0), 0u);
        EXPECT_EQ(env.messages.shown[2].text.rfind("You have changed the Drive", 0), 0u);
        EXPECT_EQ(env.messages.shown[3].text, "MSTS Folder Selection changed to AUTOMATIC");
        EXPECT_EQ(ReadSetting("Fixed MSTS Path"), "");
        EXPECT_EQ(Program().MstsFolder, "C:\\MSTS");

        // Cancelled without a fixed folder: nothing more than the first question.
        env.messages.shown.clear();
        env.messages.answers = { IDYES };
        ChooseMstsFolder(links);
        EXPECT_EQ(env.messages.shown.size(), 1u);
    }

    TEST_F(FolderSettingsTest, AScreenshotFolderInsideTheStorageFolderIsRefused)
    {
        for (const char* folder : { "C:\\STORE", "c:\\store\\SHOTS", "C:\\STORE2" }) {
            SCOPED_TRACE(folder);
            env.messages.shown.clear();
            chosen = folder;
            ChooseScreenshotFolder(links);
            EXPECT_EQ(env.messages.Texts(),
                std::vector<std::string> {
                    "The specified folder cannot be a subfolder of the existing Quenby storage "
                    "folder" });
            EXPECT_EQ(ReadSetting("screenshotLocation"), "");
        }
        env.messages.shown.clear();
        chosen = "C:\\SHOTS\\VIEWER";
        env.messages.answers = { IDNO };
        ChooseScreenshotFolder(links);
        EXPECT_EQ(env.messages.Texts(),
            std::vector<std::string> {
                "The folder 'C:\\SHOTS\\VIEWER' does not exist. Do you want to create it?" });
        EXPECT_EQ(ReadSetting("screenshotLocation"), "");
        env.messages.answers = { IDYES };
        ChooseScreenshotFolder(links);
        EXPECT_TRUE(FolderExists("C:\\SHOTS\\VIEWER"));
        EXPECT_EQ(ReadSetting("screenshotLocation"), "C:\\SHOTS\\VIEWER");
    }

    TEST_F(FolderSettingsTest, AnOpenToolWindowIsNotStartedAgain)
    {
        std::vector<std::string> launched;
        links.LaunchProgram = [&launched](const std::string& path, const std::string&,
                                  const std::string&, bool noWait, int, bool minimise) {
            EXPECT_FALSE(noWait);
            EXPECT_TRUE(minimise);
            launched.push_back(path);
            return 0;
        };
        WriteRegistryString(SETTINGS_KEY + "\\Route_Riter", "RR EXE Path", "C:\\RR\\RR.EXE");
        bool open = true;
        const auto windowExists
            = [&open](const std::string& windowClass, const std::string& title) {
                  EXPECT_EQ(windowClass, "ThunderRT6Main");
                  EXPECT_EQ(title, "Route_Riter");
                  return open;
              };
        Program().TreeSynchronised = true;
        StartOutsideTool(RouteRiterTool(), links, windowExists);
        EXPECT_EQ(
            env.messages.Texts(), std::vector<std::string> { "Route_Riter is already running" });
        EXPECT_TRUE(launched.empty());
        EXPECT_TRUE(Program().TreeSynchronised);
        open = false;
        StartOutsideTool(RouteRiterTool(), links, windowExists);
        EXPECT_EQ(launched, std::vector<std::string> { "C:\\RR\\RR.EXE" });
        EXPECT_FALSE(Program().TreeSynchronised);
        EXPECT_TRUE(ShellProgram().MainFormRefreshPending);
    }

} // namespace
} // namespace quenby::testing
