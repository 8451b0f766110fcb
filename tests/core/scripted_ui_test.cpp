#include "core/scripted_ui.h"
#include "core/shared_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace quenby {
namespace {

    namespace fs = std::filesystem;

    class ScriptedMessageBoxTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // A death test's child runs this again: the token it inherits names the same folder.
            if (!std::getenv("QUENBY_SCRIPT_TEST_TOKEN"))
                ::setenv("QUENBY_SCRIPT_TEST_TOKEN", std::to_string(::getpid()).c_str(), 1);
            m_folder = fs::temp_directory_path()
                / ("quenby-script-" + std::string(std::getenv("QUENBY_SCRIPT_TEST_TOKEN")) + "-"
                    + ::testing::UnitTest::GetInstance()->current_test_info()->name());
            fs::remove_all(m_folder);
            fs::create_directories(m_folder);
        }
        void TearDown() override { fs::remove_all(m_folder); }

        std::string WriteScript(const std::string& text)
        {
            const fs::path path = m_folder / "answers.txt";
            std::ofstream(path, std::ios::binary) << text;
            return path.string();
        }
        std::string LogPath() const { return (m_folder / "log.txt").string(); }
        std::string ReadLog() const
        {
            std::ifstream in(LogPath(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }

        fs::path m_folder;
    };

    TEST_F(ScriptedMessageBoxTest, AnswersInOrderThenWithTheCancellingAnswer)
    {
        const std::string script = WriteScript("# answers for the test\n"
                                               "Yes\n"
                                               "\n"
                                               "  no  \r\n"
                                               "retry\n"
                                               "#Cancel\n"
                                               "7\n");
        ScriptedMessageBox box(script, LogPath());
        struct Step {
            MessageButtons buttons;
            int expected;
        };
        const std::vector<Step> steps = {
            { MessageButtons::YesNoCancel, IDYES },
            { MessageButtons::YesNo, IDNO },
            { MessageButtons::RetryCancel, IDRETRY },
            { MessageButtons::YesNo, IDNO }, // "7" is the number of No
            // The answers have run out: each box takes its cancelling answer.
            { MessageButtons::Ok, IDOK },
            { MessageButtons::OkCancel, IDCANCEL },
            { MessageButtons::YesNo, IDNO },
            { MessageButtons::YesNoCancel, IDCANCEL },
            { MessageButtons::RetryCancel, IDCANCEL },
        };
        for (size_t i = 0; i < steps.size(); ++i)
            EXPECT_EQ(box.Show("Quenby", "box " + std::to_string(i), MessageIcon::Question,
                          steps[i].buttons),
                steps[i].expected)
                << "box " << i;
    }

    TEST_F(ScriptedMessageBoxTest, LogsCaptionTextAndAnswerWithLineBreaksEscaped)
    {
        ScriptedMessageBox box(WriteScript("Cancel\n"), LogPath());
        box.Show("Quenby", "First line\rsecond\r\nthird\nend", MessageIcon::Warning,
            MessageButtons::OkCancel);
        box.Show("", "No answers left", MessageIcon::Error, MessageButtons::Ok);
        // The log is complete while the box still lives: the program may stop right after a box.
        EXPECT_EQ(ReadLog(),
            "caption: Quenby\n"
            "text: First line\\nsecond\\nthird\\nend\n"
            "answer: Cancel\n"
            "caption: \n"
            "text: No answers left\n"
            "answer: OK\n");
    }

    // A file dialog takes a "File" line in its turn; any other answer cancels it, and a box that
    // meets a "File" line takes its cancelling answer, so the turns stay in step.
    TEST_F(ScriptedMessageBoxTest, FileDialogsTakeTheirPathsInTurn)
    {
        ScriptedMessageBox box(WriteScript("file C:\\Scenarios\\My Run.QBS \n"
                                           "Yes\n"
                                           "File C:\\x.QBS\n"
                                           "OK\n"),
            LogPath());
        EXPECT_EQ(
            box.ChooseFile("Open Quenby Scenario", "C:\\Scenarios\\"), "C:\\Scenarios\\My Run.QBS");
        EXPECT_EQ(box.ChooseFile("Save Quenby Scenario", ""), "");
        EXPECT_EQ(box.Show("Quenby", "t", MessageIcon::Question, MessageButtons::YesNo), IDNO);
        EXPECT_EQ(box.Show("Quenby", "t", MessageIcon::Information, MessageButtons::Ok), IDOK);
        EXPECT_EQ(box.ChooseFile("Open Quenby Scenario", ""), ""); // the answers ran out
        EXPECT_EQ(ReadLog(),
            "caption: Open Quenby Scenario\n"
            "text: C:\\Scenarios\\\n"
            "answer: File C:\\Scenarios\\My Run.QBS\n"
            "caption: Save Quenby Scenario\n"
            "text: \n"
            "answer: Cancel\n"
            "caption: Quenby\n"
            "text: t\n"
            "answer: No\n"
            "caption: Quenby\n"
            "text: t\n"
            "answer: OK\n"
            "caption: Open Quenby Scenario\n"
            "text: \n"
            "answer: Cancel\n");
    }

    TEST_F(ScriptedMessageBoxTest, AMissingScriptAnswersEveryBoxWithItsCancellingAnswer)
    {
        ScriptedMessageBox box((m_folder / "absent.txt").string(), "");
        EXPECT_EQ(box.Show("c", "t", MessageIcon::Question, MessageButtons::YesNo), IDNO);
        EXPECT_EQ(box.Show("c", "t", MessageIcon::Question, MessageButtons::OkCancel), IDCANCEL);
    }

    TEST(ScriptedAnswerWords, ParseIgnoringCaseAndNameTheirCodes)
    {
        struct Case {
            std::string word;
            int answer;
        };
        const std::vector<Case> cases
            = { { "OK", IDOK }, { "ok", IDOK }, { "Cancel", IDCANCEL }, { "ABORT", IDABORT },
                  { "Retry", IDRETRY }, { "ignore", IDIGNORE }, { "Yes", IDYES }, { "No", IDNO },
                  { "6", IDYES }, { " 2 ", IDCANCEL }, { "Maybe", 0 }, { "", 0 }, { "-1", 0 } };
        for (const Case& c : cases)
            EXPECT_EQ(ScriptedMessageBox::ParseAnswer(c.word), c.answer) << c.word;
        EXPECT_EQ(ScriptedMessageBox::AnswerName(IDYES), "Yes");
        EXPECT_EQ(ScriptedMessageBox::AnswerName(IDOK), "OK");
        EXPECT_EQ(ScriptedMessageBox::AnswerName(42), "42");
    }

    // The environment names the script and its log; the answerer made from it, installed as the
    // program's boxes as main installs it, answers from the file and logs what it showed.
    TEST_F(ScriptedMessageBoxTest, TheEnvironmentMakesTheScriptedAnswerer)
    {
        const std::string script = WriteScript("Retry\n");
        const std::string log = LogPath();
        ::unsetenv("QUENBY_SCRIPT");
        EXPECT_FALSE(ScriptedModeRequested());
        EXPECT_EQ(MakeScriptedMessages(), nullptr);
        ::setenv("QUENBY_SCRIPT", script.c_str(), 1);
        ::setenv("QUENBY_SCRIPT_LOG", log.c_str(), 1);
        EXPECT_TRUE(ScriptedModeRequested());
        {
            ProgramState state;
            ScopedProgramState installed(state);
            const std::unique_ptr<ScriptedMessageBox> scripted = MakeScriptedMessages();
            ::unsetenv("QUENBY_SCRIPT");
            ::unsetenv("QUENBY_SCRIPT_LOG");
            ASSERT_NE(scripted, nullptr);
            state.MessageBox = scripted.get();
            EXPECT_EQ(ShowMessage("Shown through the script", MessageIcon::Error,
                          MessageButtons::RetryCancel),
                IDRETRY);
        }
        EXPECT_NE(
            ReadLog().find("text: Shown through the script\nanswer: Retry\n"), std::string::npos)
            << ReadLog();
    }

    TEST(DefaultMessages, WithoutScriptOrWindowGoToStandardErrorAndCancel)
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                ::unsetenv("QUENBY_SCRIPT");
                Program().MessageBox = nullptr;
                std::exit(
                    ShowMessage("Nobody to ask", MessageIcon::Question, MessageButtons::YesNo));
            },
            ::testing::ExitedWithCode(IDNO), "Nobody to ask");
    }

} // namespace
} // namespace quenby
