/*
 * Checks the message catalogue from three sides: the exact wording of chosen texts, the form of
 * the English table, and the lookups written in the program's sources. A text goes from the table
 * through Msg, which callers join with other pieces or split by line with GetTextLine, so the
 * tests compare both single entries and joined results. The last tests lay a partial second
 * language over the English texts and follow it into messages built elsewhere. That language table
 * and the registry's write failure are state shared by the whole process, so the fixture has to
 * undo both after each test.
 */
#include "core/messages.h"

#include "core/file_helpers.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "platform/registry_store.h"
#include "tests/support/recording_messages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace quenby {
namespace {

    namespace fs = std::filesystem;

    // One expected pairing of key and text. A text in pieces keeps its edge blanks and carriage
    // returns, because the joined message depends on them.
    struct ExactText {
        const char* key;
        const char* text;
    };

    // Texts quoted word for word by the program's description, across its areas, including the
    // blanks at either end and the line breaks that callers build messages around.
    const ExactText kQuotedTexts[] = {
        { "INVALID_QBS_FILE", "The file specified below is invalid, or is not a QUENBY file" },
        { "INVALID_QBS_CONTINUE", "\r\rQuenby will create a new file" },
        { "GENERAL_NOT_FOUND0",
            "information in the following file was not found\ror the file itself was not found" },
        { "GENERAL_NOT_FOUND1", "The following File was not found" },
        { "GENERAL_NOT_FOUND2", "\rFolder: '" },
        { "GENERAL_NOT_FOUND3", "\rFile: '" },
        { "GENERAL_NOT_FOUND4", "\rDesc: '" },
        { "GENERAL_NOT_FOUND5", "\rNeeded for: '" },
        { "GENERAL_NOT_FOUND6", "was not found" },
        { "REPORT_HEADER", "Report/Error/Warning List" },
        { "REPORT_REPORT_HEADER", "Report: - Item No." },
        { "REPORT_WARNING_HEADER", "Warning: - Item No." },
        { "REPORT_ERROR_HEADER", "Error: - Item No." },
        { "UNEXPECTED_LEG", "Error: Unexpected result at" },
        { "TYPE_UNKNOWN_LEG", "Unknown" },
        { "TYPE_ROUTE_LEG", "Route" },
        { "TYPE_STOCK_ITEM_LEG", "Stock Item" },
        { "SEASONS_LEG_STRINGS", "Spring\rSummer\rAutumn\rWinter" },
        { "WEATHER_LEG_STRINGS", "Clear\rSnow\rRain" },
        { "TSECTION_ACTION_STRINGS",
            "Use any TSECTION.DAT file\rUse this  specific File\r"
            "Use any TSECTION.DATfile with this Build No. or a higher one" },
        { "INVALID_MASK_LEG",
            "The following filter is invalid. It will be ignored in the search.\r\rFilter:-" },
        { "NO_DEFAULT_WAG_LEG", "No MSTS DEFAULT.WAG file found in the MSTS folder '" },
        { "BAD_REGISTRY_WRITE_LEG1", "System Error: Unexpected Registry write failure.\r" },
        { "BAD_REGISTRY_DELETE_LEG1", "System Error: Unexpected Registry delete failure.\r" },
        { "BAD_REGISTRY_WRITE_LEG2",
            "Quenby cannot continue.\rCheck that your account has the necessary\r"
            "permissions to write to the Registry.\r\rKey: '" },
        { "PROCESS_COMPLETED", "The Requested Processing is Completed" },
        { "MOVE_ERRORS",
            "\r\rWarning: At least one error occurred during the Move Process.\r"
            "See the Quenby manual for suggestions on how to proceed." },
        { "MOVETHING_ERROR12", "\rProgram Error: Invalid calling parameter" },
        { "CONFIRM_FILE_MOVE1A", "The file '" },
        { "CONFIRM_FILE_MOVE1C", "' already exists." },
        { "CONFIRM_FILE_MOVE5A", "with this  newer one?" },
        { "CREATE_DIR_LEG1", "The folder '" },
        { "CREATE_DIR_LEG2", "' does not exist. Do you want to create it?" },
        { "FILE_TAG", " \"File:" },
        { "STATUS_TEXT_BUILDING_FILE_LIST", "Building File List " },
        { "STATUS_TEXT_MOVING_FILE_TO", "Moving file to" },
        { "SE_ERR_ACCESSDENIED_LEG", "The operating system denied access to the specified file. " },
        { "ERROR_BAD_FORMAT_LEG",
            "The .exe file is invalid (non-Win32\u00ae .exe or error in .exe image)." },
        { "TREE_PANEL_SIM_LABEL", "Routes, Activities && Consists" },
        { "STOCK_FILTER_HINT",
            "Mark checkbox(es) to restrict the Stock Items list to items of the type(s) "
            "selected.|" },
        { "LISTEDIT_POPUP_EDIT_LOT_HINT", "|Change the Lot Number on the selected item(s)" },
        { "SELECT_MSTS_FOLDER_TAG3",
            "You have cancelled the selection of the MSTS Folders location.\r" },
        { "EXPLORE_ACTIVITY_NAME", "QUENBY EXPLORE" },
        { "TSECTION_MOVE_ERROR2", ")\r   to\r(" },
        { "CONVERTING", "Converting" },
        { "WHERE_USED_UNUSED_TAG", "Unused Items Report" },
        { "IN_ERROR_LEG", "In Error/Warning" },
    };

    TEST(MessagesTest, QuotedTextsStandWordForWord)
    {
        // Presence and wording are checked apart: Msg answers a missing key with the key itself,
        // so HasMessage is what separates a lost entry from a reworded one. Printing the key tells
        // which row failed.
        for (const ExactText& expected : kQuotedTexts) {
            EXPECT_TRUE(HasMessage(expected.key)) << expected.key;
            EXPECT_EQ(Msg(expected.key), expected.text) << expected.key;
        }
    }

    TEST(MessagesTest, TextsGivenInPiecesJoinIntoTheWholeMessage)
    {
        // Only the joined result is fixed here, so the point where the text is divided between two
        // keys may move, as long as no character is lost or added at the seam.
        EXPECT_EQ(Msg("SELECT_MSTS_FOLDER_TAG5") + Msg("ARE_YOU_SURE_TAG"),
            "Warning: If you change the MSTS folder your Saved Scenarios and Explore Mode Consist "
            "settings\rmay be incompatible with the new folder you select!\r\r"
            "Are you sure you want to continue?");
        // The first piece ends in its own carriage return, which is why the question starts on a
        // new line although nothing is put between the two.
        EXPECT_EQ(Msg("SELECT_MSTS_FOLDER_TAG3") + Msg("SELECT_MSTS_FOLDER_TAG1"),
            "You have cancelled the selection of the MSTS Folders location.\r"
            "Do you want Quenby to automatically select\r"
            "the MSTS Folders Path from the existing MSTS Information?\r\r"
            "(You should only choose No if your system has multiple \r"
            "MSTS installations and you have read the Quenby manual first)");
        // The viewer's help: every line followed by an empty line except the last.
        const std::vector<std::string> helpLines = {
            "A Animates the model.",
            "R Shows the other side of the model.",
            "<- or -> moves to the next item in a Consist.",
            "[Shift]+<- or [Shift]+-> Move to the end of the Consist.",
            "[Shift]+Z toggles the FPS display.",
            "[Home] Returns to the initial view position.",
            "[Insert] Increases the light in shadows",
            "[Delete] Decreases the light in shadows",
            "+ (plus) Moves the viewing position closer to the model",
            "- (minus) Moves the viewing position further away from the model",
            "[F1] Toggles the Help (this) display",
            "[F6] Edit DirectX Display options",
            "[F8] Change Background colour",
            "[F11] take screenshot.",
            "[F12] Toggles the 'Full Screen' mode - actually full screen width, at the same apect "
            "ratio.",
            "[Ctrl][F6] moves to the next window in the list of open Viewer windows.",
            "[Ctrl][Shift][F6] moves to the previous window in the list of open Viewer windows.",
            "[Ctrl]+P Toggles Orthogonal setting.",
            "[Ctrl]+S Saves the current settings of Background colour, [F12] toggle, the ambient "
            "lighting level, the Viewer window height and the viewing distance.",
            "Holding the [Shift] key down and selecting Close or Minimise will affect all of the "
            "open Viewer windows.",
            "[Esc] Closes an open Viewer window.",
        };
        // The separator goes in front of a line, and only once something has been written. The
        // first line therefore has none before it, and the last has none after it.
        std::string expectedHelp;
        for (const std::string& line : helpLines)
            expectedHelp += (expectedHelp.empty() ? "" : "\r\r") + line;
        // The four pieces are added with nothing between them, so the empty lines at the seams
        // have to be part of the pieces themselves.
        EXPECT_EQ(Msg("VIEWER_HELP_LEG1") + Msg("VIEWER_HELP_LEG1A") + Msg("VIEWER_HELP_LEG2")
                + Msg("VIEWER_HELP_LEG3"),
            expectedHelp);
        // Fixes one seam as well: with the whole text matching, VIEWER_HELP_LEG3 must then begin
        // with the two carriage returns before "Holding the [Shift] key".
        EXPECT_TRUE(Msg("VIEWER_HELP_LEG2").ends_with("the viewing distance."));
    }

    TEST(MessagesTest, ListTextsArePickedByLine)
    {
        // Lines are counted from 0 and divided by carriage returns, so index 2 of
        // "Spring\rSummer\rAutumn\rWinter" is the third season. The order of lines inside such a
        // text is therefore part of its meaning, and a translation has to keep it.
        EXPECT_EQ(GetTextLine(Msg("SEASONS_LEG_STRINGS"), 2), "Autumn");
        EXPECT_EQ(GetTextLine(Msg("DIFFICULTY_STRINGS"), 0), "Easy");
        EXPECT_EQ(GetTextLine(Msg("EXPLORE_LOAD_STRINGS"), 1), "Reload saved QUENBY EXPLORE");
        EXPECT_EQ(GetTextLine(Msg("ALL_LOCOMOTIVES_ACTION_STRINGS"), 3), "Used in Route Locos");
        // The weather text has three lines, 0 to 2. Index 3 lies past the end and gives "Unknown"
        // rather than an empty string or a failure.
        EXPECT_EQ(GetTextLine(Msg("WEATHER_LEG_STRINGS"), 3), "Unknown");
    }

    TEST(MessagesTest, AnUnknownKeyGivesTheKeyItself)
    {
        // HasMessage is the only way to see that a key is missing, since Msg never reports it: it
        // hands the key back, so a forgotten text shows up on screen as its key. An empty key
        // comes back empty by the same rule.
        EXPECT_FALSE(HasMessage("NO_SUCH_MESSAGE_KEY"));
        EXPECT_EQ(Msg("NO_SUCH_MESSAGE_KEY"), "NO_SUCH_MESSAGE_KEY");
        EXPECT_EQ(Msg(""), "");
        // Keys are exact: the catalogue does not guess at a near miss.
        EXPECT_EQ(Msg("type_route_leg"), "type_route_leg");
    }

    TEST(MessagesTest, TheCatalogueHoldsEachKeyOnceInItsOwnForm)
    {
        const auto table = EnglishMessageTable();
        // Stops here on an empty table, since the loop below would otherwise pass without having
        // checked anything.
        ASSERT_FALSE(table.empty());
        std::set<std::string_view> keys;
        for (const MessageEntry& entry : table) {
            // insert reports false in its second member when the key is already there, so a
            // duplicate is named at its second appearance.
            EXPECT_TRUE(keys.insert(entry.key).second) << "twice: " << entry.key;
            // Upper-case words joined by underscores.
            bool wellFormed = !entry.key.empty() && std::isupper(entry.key.front())
                && entry.key.back() != '_' && entry.key.find("__") == std::string_view::npos;
            // Digits are allowed after the first character, so GENERAL_NOT_FOUND0 passes. A key
            // such as "Type_LEG" fails on its small letters, "A__B" on the double underscore and
            // "TYPE_" on the one at its end.
            for (char c : entry.key)
                wellFormed = wellFormed && (std::isupper(c) || std::isdigit(c) || c == '_');
            EXPECT_TRUE(wellFormed) << entry.key;
            // Line breaks inside a text are carriage returns; a line feed is the caller's to add.
            EXPECT_EQ(entry.text.find('\n'), std::string_view::npos) << entry.key;
            EXPECT_FALSE(entry.text.empty()) << entry.key;
        }
        // Equal sizes together with every table key being found mean that the lookup map holds the
        // table's entries and nothing more. A duplicate key would leave the map smaller than the
        // table, and a key it lacks makes at() throw, which fails the test.
        const auto& english = EnglishMessages();
        EXPECT_EQ(english.size(), table.size());
        for (const MessageEntry& entry : table)
            EXPECT_EQ(english.at(std::string(entry.key)), entry.text) << entry.key;
    }

    // The keys the program's sources look up as Msg("KEY"), outside the tests.
    std::set<std::string> KeysUsedBySources(const fs::path& root)
    {
        std::set<std::string> keys;
        // The opening quote belongs to the search text, so only lookups with a literal key are
        // collected; a key passed in a variable is not seen. The search knows no C++ syntax, so a
        // call quoted in a comment counts too.
        const std::string call = "Msg(\"";
        // Written with an explicit iterator because leaving a folder out needs
        // disable_recursion_pending, which a range-based loop could not reach.
        for (auto it = fs::recursive_directory_iterator(root);
             it != fs::recursive_directory_iterator(); ++it) {
            const std::string name = it->path().filename().string();
            if (it->is_directory()) {
                // Tests are left out because they look up keys that must not exist, such as
                // NO_SUCH_MESSAGE_KEY. Folders whose names begin with "build" or a dot are not
                // entered either.
                if (name == "tests" || name.starts_with("build") || name.starts_with("."))
                    it.disable_recursion_pending();
                continue;
            }
            const std::string ext = it->path().extension().string();
            if (ext != ".cpp" && ext != ".h")
                continue;
            std::ifstream in(it->path(), std::ios::binary);
            const std::string source((std::istreambuf_iterator<char>(in)), {});
            for (size_t pos = source.find(call); pos != std::string::npos;
                 pos = source.find(call, pos + 1)) {
                // A letter, digit or underscore just before the match means it is the tail of a
                // longer name: ShowMsg("X") is passed over, while a call after a blank, a
                // parenthesis or "::" counts.
                if (pos > 0
                    && (std::isalnum(static_cast<unsigned char>(source[pos - 1]))
                        || source[pos - 1] == '_'))
                    continue;
                // The search text is 5 characters long, so a match at position 10 has its key
                // starting at 15 and running up to the next quote. Without a closing quote nothing
                // is added.
                const size_t start = pos + call.size();
                const size_t end = source.find('"', start);
                if (end != std::string::npos)
                    keys.insert(source.substr(start, end - start));
            }
        }
        return keys;
    }

    TEST(MessagesTest, EveryKeyTheProgramLooksUpIsInTheCatalogue)
    {
        // Three steps up from this source file: tests/core, tests, then the root. The path is the
        // one the compiler was given, so the source tree must still be there when the test runs.
        const fs::path root = fs::path(__FILE__).parent_path().parent_path().parent_path();
        // These two checks end the test when the root is wrong, before a scan of some other folder
        // can give a misleading result.
        ASSERT_TRUE(fs::exists(root / "CMakeLists.txt")) << root;
        ASSERT_TRUE(fs::exists(root / "core" / "messages.cpp")) << root;
        const std::set<std::string> used = KeysUsedBySources(root);
        // The scan itself must see the lookups the core makes, or it proves nothing.
        EXPECT_TRUE(used.contains("UNEXPECTED_LEG"));
        // Goes on after a failure, so one run lists all the keys that have no text.
        for (const std::string& key : used)
            EXPECT_TRUE(HasMessage(key)) << "no text for " << key;
    }

    // Runs each test with a small German table over the English one and with a registry file of
    // its own. Only five keys are translated, which leaves the others to show the fallback to
    // English.
    class LanguageSwitchTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // The process id and the test's name keep runs at the same time out of each other's
            // folder. Process ids come round again, so leftovers under the same name are removed
            // before the folder is made.
            m_folder = fs::temp_directory_path()
                / ("quenby-messages-" + std::to_string(::getpid()) + "-"
                    + ::testing::UnitTest::GetInstance()->current_test_info()->name());
            fs::remove_all(m_folder);
            fs::create_directories(m_folder);
            RegistryStore::UseFile((m_folder / "Quenby.reg").string());
            SetLanguageMessages({
                { "BAD_REGISTRY_WRITE_LEG1", "Systemfehler: Registry.\r" },
                { "BAD_REGISTRY_WRITE_LEG2", "Quenby kann nicht weiter.\r\rSchl\u00fcssel: '" },
                { "UNEXPECTED_LEG", "Fehler: Unerwartetes Ergebnis bei" },
                { "SEASONS_LEG_STRINGS", "Fr\u00fchling\rSommer\rHerbst\rWinter" },
                { "INVALID_MASK_LEG", "Ung\u00fcltiger Filter:" },
            });
        }
        void TearDown() override
        {
            // Both settings outlive the fixture object. If they stayed, later tests in the same
            // process would get German texts and failing registry writes.
            SetLanguageMessages({});
            RegistryStore::Instance().SetFailWrites(false);
            fs::remove_all(m_folder);
        }

        testing::RecordingMessages m_messages;
        fs::path m_folder;
    };

    TEST_F(LanguageSwitchTest, AComposedMessageTakesEveryPieceFromTheNewLanguage)
    {
        // With this scope in place the program's stop reaches the test as a ProgramStopped
        // exception, so the message shown before it can still be examined.
        testing::StopHookScope stop;
        RegistryStore::Instance().SetFailWrites(true);
        EXPECT_THROW(
            WriteRegistryString(SETTINGS_KEY, "Waiting Semaphore", "1"), testing::ProgramStopped);
        ASSERT_EQ(m_messages.shown.size(), 1u);
        // Made of both translated pieces, then the name of the value and a closing quote. The
        // first piece ends with the line break and the second with the opening quote, so a
        // translation has to keep those endings.
        EXPECT_EQ(m_messages.shown[0].text,
            "Systemfehler: Registry.\rQuenby kann nicht weiter.\r\rSchl\u00fcssel: 'Waiting "
            "Semaphore'");

        // Only the opening words come from the translated entry. The module, the line number and
        // the detail follow unchanged, and the line feed before the detail is added by the code,
        // in keeping with the rule that catalogue texts hold none.
        EXPECT_EQ(InternalErrorText("ListProcess", 3291, "77"),
            "Fehler: Unerwartetes Ergebnis bei Module: 'ListProcess'  Line No.: 3291\n - 77");
        EXPECT_EQ(GetTextLine(Msg("SEASONS_LEG_STRINGS"), 0), "Fr\u00fchling");
        // The bracket is never closed, so no mask is made: the call shows the translated text, a
        // blank and the filter as typed, and returns null. This is the second recorded message
        // after the registry one.
        EXPECT_EQ(CreateFileMask("[abc"), nullptr);
        ASSERT_EQ(m_messages.shown.size(), 2u);
        EXPECT_EQ(m_messages.shown[1].text, "Ung\u00fcltiger Filter: [abc");
    }

    TEST_F(LanguageSwitchTest, AKeyTheLanguageLacksFallsBackToEnglishAndAnEmptyTableRestoresIt)
    {
        EXPECT_EQ(Msg("TYPE_ROUTE_LEG"), "Route");
        EXPECT_EQ(Msg("UNEXPECTED_LEG"), "Fehler: Unerwartetes Ergebnis bei");
        // A language may bring a key of its own; it is found while that language is in use.
        SetLanguageMessages({ { "LANGUAGE_ONLY_KEY", "nur hier" } });
        EXPECT_TRUE(HasMessage("LANGUAGE_ONLY_KEY"));
        // A new table replaces the one before it and is not merged with it: the German text set up
        // by the fixture is gone although this table does not mention the key.
        EXPECT_EQ(Msg("UNEXPECTED_LEG"), "Error: Unexpected result at");

        SetLanguageMessages({});
        EXPECT_FALSE(HasMessage("LANGUAGE_ONLY_KEY"));
        EXPECT_EQ(Msg("LANGUAGE_ONLY_KEY"), "LANGUAGE_ONLY_KEY");
        EXPECT_EQ(Msg("SEASONS_LEG_STRINGS"), "Spring\rSummer\rAutumn\rWinter");
    }

} // namespace
} // namespace quenby
