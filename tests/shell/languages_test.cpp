#include "tests/shell/shell_fixture.h"

#include "core/messages.h"
#include "core/program_identity.h"
#include "core/shared_state.h"
#include "core/text.h"
#include "platform/version_info.h"
#include "shell/languages.h"
#include "shell/shell_state.h"
#include "shell/ui/launch_settings_dialog.h"
#include "tools/ui/find_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>

namespace quenby::testing {
namespace {

    constexpr int LCID_GERMAN = 1031;
    const std::string PROGRAM = "C:\\PROG\\quenby";

    // The environment's locale for one test, then the one it had.
    class ScopedLang {
    public:
        explicit ScopedLang(const char* lang)
        {
            for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
                const char* value = std::getenv(name);
                m_saved.emplace_back(
                    name, value ? std::optional<std::string>(value) : std::nullopt);
                ::unsetenv(name);
            }
            ::setenv("LANG", lang, 1);
        }
        ~ScopedLang()
        {
            for (const auto& [name, value] : m_saved) {
                if (value)
                    ::setenv(name, value->c_str(), 1);
                else
                    ::unsetenv(name);
            }
        }

    private:
        std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
    };

    class LanguagesTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            Program().ProductVersionText = "3.2";
            CreateFolders("C:\\PROG");
        }
        void Module(int lcid, const std::string& version, const std::string& greeting)
        {
            LanguageModule module;
            module.messages["CONFIRM_UNINSTALL1"] = greeting;
            module.controls["MainForm.File1.Caption"] = "&" + greeting;
            WriteFileAtomic(LanguageModulePath(PROGRAM, lcid),
                LanguageModuleText(module, lcid, "Quenby", version));
        }
        std::vector<int> Offered() const
        {
            std::vector<int> lcids;
            for (const auto& set : ShellProgram().LanguageList)
                lcids.push_back(set->Lcid);
            return lcids;
        }
        ScopedLang lang { "en_US.UTF-8" };
    };

    TEST_F(LanguagesTest, AModuleKeepsEveryTextExactly)
    {
        LanguageModule module;
        module.messages["A"] = " two\rlines\\and\nfeed ";
        module.messages["EMPTY"] = "";
        module.controls["MainForm.File1.Caption"] = "&Datei=";
        const std::string text = LanguageModuleText(module, LCID_GERMAN, "Quenby", "3.2");
        const auto read = ParseLanguageModule(text);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->messages, module.messages);
        EXPECT_EQ(read->controls, module.controls);
        // The version block names the language and the version.
        WriteFileAtomic("C:\\PROG\\module.txt", text);
        CVersionInfo version(NativePath("C:\\PROG\\module.txt"));
        ASSERT_TRUE(version.LoadTranslations());
        EXPECT_EQ(version.GetProductVersion(), "3.2");
        EXPECT_FALSE(ParseLanguageModule("no sections here\n"));
    }

    TEST_F(LanguagesTest, OnlyModulesOfTheProgramsVersionAreOfferedOrLoaded)
    {
        Module(LCID_ENGLISH_UK, "3.2", "English");
        Module(LCID_GERMAN, "3.1", "Deutsch"); // an older translation
        Module(LCID_PSEUDO, "3.2", "Pseudo");
        WriteFileAtomic("C:\\PROG\\quenby.TXT", "not a module");
        ListInstalledLanguages(PROGRAM);
        // Sorted by name; the second pseudo-locale shares the abbreviation and is not offered.
        ASSERT_EQ(Offered(), (std::vector<int> { LCID_ENGLISH_UK, LCID_PSEUDO }));
        EXPECT_EQ(LanguageMenuCaption(*ShellProgram().LanguageList[0]), "English");
        EXPECT_EQ(LanguageMenuCaption(*ShellProgram().LanguageList[1]),
            "Pseudo Language/Ƥşëüđö Ŀåñğüåğë");

        WriteSetting("Last Language", IntToStr(LCID_GERMAN));
        EXPECT_TRUE(ChooseStartupLanguage(PROGRAM));
        EXPECT_EQ(ReadSetting("Last Language"), "");
        EXPECT_EQ(ShellProgram().CurrentLanguageId, LCID_ENGLISH_UK);
        EXPECT_EQ(Msg("CONFIRM_UNINSTALL1"), "English");
        EXPECT_TRUE(env.messages.shown.empty());
    }

    TEST_F(LanguagesTest, TheLastLanguageIsLoadedAndItsManualFound)
    {
        Module(LCID_GERMAN, "3.2", "Deutsch");
        WriteSetting("Last Language", IntToStr(LCID_GERMAN));
        EXPECT_TRUE(ChooseStartupLanguage(PROGRAM));
        EXPECT_EQ(ShellProgram().CurrentLanguageId, LCID_GERMAN);
        EXPECT_EQ(Msg("CONFIRM_UNINSTALL1"), "Deutsch");
        EXPECT_EQ(ShellProgram().ControlTexts.at("MainForm.File1.Caption"), "&Deutsch");
        // A key the module lacks keeps its English text.
        EXPECT_EQ(Msg("CONFIRM_UNINSTALL2"), EnglishMessages().at("CONFIRM_UNINSTALL2"));

        EXPECT_EQ(ManualFile(PROGRAM, LCID_GERMAN), "C:\\PROG\\quenby.PDF");
        WriteFileAtomic("C:\\PROG\\quenby DEU.PDF", "%PDF");
        EXPECT_EQ(ManualFile(PROGRAM, LCID_GERMAN), "C:\\PROG\\quenby DEU.PDF");
        EXPECT_EQ(ManualFile(PROGRAM, LCID_ENGLISH_UK), "C:\\PROG\\quenby.PDF");

        // The reader registered for ".pdf" opens it when its command names the file.
        auto& store = RegistryStore::Instance();
        store.WriteString(RegistryRoot::ClassesRoot, ".pdf", "", "Reader.Document");
        store.WriteString(RegistryRoot::ClassesRoot, "Reader.Document\\shell\\open\\command", "",
            "\"C:\\Reader\\reader.exe\" \"%1\"");
        std::vector<std::string> launched;
        ShellLinks links;
        links.LaunchProgram = [&launched](const std::string& program, const std::string& params,
                                  const std::string&, bool noWait, int, bool minimise) {
            EXPECT_TRUE(noWait);
            EXPECT_FALSE(minimise);
            launched = { program, params };
            return 0;
        };
        OpenManual(PROGRAM, links);
        EXPECT_EQ(launched,
            (std::vector<std::string> {
                "C:\\Reader\\reader.exe", "\"C:\\PROG\\quenby DEU.PDF\"" }));
    }

    TEST_F(LanguagesTest, WithoutAUsableModuleTheMenuIsOffUnlessAskedToGoOn)
    {
        EXPECT_FALSE(ChooseStartupLanguage(PROGRAM));
        EXPECT_EQ(env.messages.Texts(),
            std::vector<std::string> { "Module: 'Languages'  Line No.: 203\n\nWindows Language "
                                       "Resources are not available.\nThe program will run with "
                                       "Language options disabled." });
        env.messages.shown.clear();
        WriteSettingBool(true, "GoWithNoResource");
        EXPECT_TRUE(ChooseStartupLanguage(PROGRAM));
        EXPECT_TRUE(env.messages.shown.empty());
        EXPECT_EQ(ShellProgram().CurrentLanguageId, 0);
    }

    TEST_F(LanguagesTest, TheUsersOwnLanguageComesFirst)
    {
        ScopedLang german("de_AT.UTF-8@euro");
        Module(3079, "3.2", "Österreich");
        Module(LCID_ENGLISH_UK, "3.2", "English");
        EXPECT_TRUE(ChooseStartupLanguage(PROGRAM));
        EXPECT_EQ(ShellProgram().CurrentLanguageId, LOCALE_USER_DEFAULT);
        EXPECT_EQ(Msg("CONFIRM_UNINSTALL1"), "Österreich");

        // A click on the checked item goes back to the user's own language and clears the
        // choice; on another item it loads that one and remembers it.
        Module(LCID_PSEUDO, "3.2", "Pseudo");
        EXPECT_EQ(ToggleLanguage(PROGRAM, LCID_PSEUDO, false), LCID_PSEUDO);
        EXPECT_EQ(ReadSetting("Last Language"), IntToStr(LCID_PSEUDO));
        EXPECT_EQ(Msg("CONFIRM_UNINSTALL1"), "Pseudo");
        EXPECT_EQ(ToggleLanguage(PROGRAM, LCID_PSEUDO, true), LOCALE_USER_DEFAULT);
        EXPECT_EQ(ReadSetting("Last Language"), "");
        EXPECT_EQ(Msg("CONFIRM_UNINSTALL1"), "Österreich");
        // A module that cannot be loaded changes nothing.
        EXPECT_EQ(ToggleLanguage(PROGRAM, LCID_GERMAN, false), 0);
        EXPECT_EQ(ReadSetting("Last Language"), "");
        EXPECT_EQ(Msg("CONFIRM_UNINSTALL1"), "Österreich");
    }

    // --- The shipped modules in the running window ----------------------------------------------

    class LanguageSwitchTest : public EnvironmentTest {
    protected:
        void SetUp() override
        {
            const std::string program = OwnProgramPath();
            if (!std::filesystem::exists(program + ".QPS"))
                GTEST_SKIP() << "no language modules beside " << program;
            if (!GenerateInstallation(env))
                GTEST_SKIP() << "no generator";
        }
        QAction* LanguageItem(TMainForm& form, int lcid)
        {
            auto* menu = qobject_cast<QMenu*>(form.Control("LanguageMnu"));
            for (QAction* item : menu->actions())
                if (item->data().toInt() == lcid)
                    return item;
            return nullptr;
        }
        std::string MenuTitle(TMainForm& form, const char* name)
        {
            return qobject_cast<QMenu*>(form.Control(name))->title().toStdString();
        }
        ScopedLang lang { "en_US.UTF-8" };
        WindowServices services;
    };

    TEST_F(LanguageSwitchTest, TheShippedPseudoLanguageAndBackChangeEveryOpenWindow)
    {
        auto form = StartMainForm(services);
        EXPECT_TRUE(form->IsEnabled("LanguageMnu"));
        EXPECT_EQ(ShellProgram().CurrentLanguageId, LCID_ENGLISH_UK);
        QAction* english = LanguageItem(*form, LCID_ENGLISH_UK);
        QAction* pseudo = LanguageItem(*form, LCID_PSEUDO);
        ASSERT_NE(english, nullptr);
        ASSERT_NE(pseudo, nullptr);
        EXPECT_FALSE(pseudo->isChecked());
        EXPECT_EQ(MenuTitle(*form, "File1"), "&File");
        // The tool tips show the short part of their hints.
        EXPECT_EQ(qobject_cast<QToolButton*>(form->Control("NewTBtn"))->toolTip().toStdString(),
            "Start a new Scenario");

        TGenericProgParamsBoxDlg dialog(
            "MSTS", "", true, SETTINGS_KEY, "MSTS EXE Path", "MSTS EXE Params", form.get());
        dialog.show();
        form->SetPageIndex("MainPageControl", 0);
        form->SetPageIndex("ActivityExplorePageCntrl", 1);
        form->resize(800, 640);
        Settle();
        const QRect placed = form->geometry();

        pseudo->trigger();
        Settle();
        EXPECT_TRUE(pseudo->isChecked());
        EXPECT_EQ(ReadSetting("Last Language"), IntToStr(LCID_PSEUDO));
        EXPECT_EQ(MenuTitle(*form, "File1"), "&Fïlë");
        EXPECT_EQ(form->Caption("Exit1"), "Ë&xït");
        EXPECT_EQ(form->Caption("GoBtn"), "Gö!");
        EXPECT_EQ(dialog.OKButton->text().toStdString(), "ÖK");
        EXPECT_EQ(Msg("CONFIRM_UNINSTALL1"), "Årë ÿöü sürë ÿöü wåñt tö üñïñståll Qüëñbÿ?");
        EXPECT_EQ(form->PageIndex("MainPageControl"), 0);
        EXPECT_EQ(form->PageIndex("ActivityExplorePageCntrl"), 1);
        EXPECT_EQ(form->geometry().size(), placed.size());
        // A window opened now is in the new language as well.
        TGenericProgParamsBoxDlg later("SVIEW", "", false, SETTINGS_KEY, "a", "b", form.get());
        later.show();
        EXPECT_EQ(later.CancelButton->text().toStdString(), "Çåñçël");
        // So is a dialog of another floor, found by its own name.
        SearchTextSet search;
        TSearchParamsBoxDlg find(search, nullptr, form.get());
        find.show();
        EXPECT_EQ(find.CaseSensitiveCbx()->text().toStdString(), "Çåsë sëñsïtïvë");
        find.hide();

        // The Information view's captions follow.
        form->SetPageIndex("MainPageControl", 1);
        form->ObjectView()->setFocus();
        for (TreeNode* node : form->Tree().Nodes())
            if ((node->Data()->PType & PTYPE_ACTIVITY) && !(node->Data()->PType & PTYPE_HEADING)) {
                form->Tree().Select(node);
                break;
            }
        Settle(150);
        EXPECT_NE(form->Information()->toPlainText().toStdString().find("Löçömötïvë: "),
            std::string::npos);

        // The checked item again: back to English, nothing checked.
        pseudo->trigger();
        Settle();
        EXPECT_FALSE(pseudo->isChecked());
        EXPECT_FALSE(english->isChecked());
        EXPECT_EQ(ReadSetting("Last Language"), "");
        EXPECT_EQ(ShellProgram().CurrentLanguageId, LCID_ENGLISH_UK);
        EXPECT_EQ(MenuTitle(*form, "File1"), "&File");
        EXPECT_EQ(dialog.OKButton->text().toStdString(), "OK");
        EXPECT_EQ(later.CancelButton->text().toStdString(), "Cancel");
        EXPECT_EQ(Msg("CONFIRM_UNINSTALL1"), "Are you sure you want to uninstall Quenby?");
        EXPECT_TRUE(env.messages.shown.empty());
    }

    TEST_F(LanguageSwitchTest, TheChosenLanguageIsThereAtTheNextStart)
    {
        WriteSetting("Last Language", IntToStr(LCID_PSEUDO));
        auto form = StartMainForm(services);
        EXPECT_EQ(ShellProgram().CurrentLanguageId, LCID_PSEUDO);
        EXPECT_TRUE(LanguageItem(*form, LCID_PSEUDO)->isChecked());
        EXPECT_EQ(MenuTitle(*form, "File1"), "&Fïlë");
    }

} // namespace
} // namespace quenby::testing
