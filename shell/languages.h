#pragma once
// Language modules: files beside the program named like it with a language's three-letter
// abbreviation as extension (quenby.DEU), in a text format of our own that carries a version
// block, the message catalogue and the windows' controls' texts. At start-up one is chosen and
// loaded; the Language menu lists every locale of the table for which a module of the program's
// version exists. Also the manual, a PDF file beside the program, in the language's variant when
// there is one.
//
// The program file is given in Windows form when a drive maps it, else as a host path (tests put
// modules of their own beside a program file of their choosing).

#include "shell/shell_links.h"
#include "shell/shell_state.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quenby {

inline constexpr int LOCALE_USER_DEFAULT = 1024;
inline constexpr int LCID_ENGLISH_UK = 2057;
inline constexpr int LCID_PSEUDO = 0x0501;

// One installed locale, with what the system tells of it.
struct LocaleData {
    int lcid;
    std::string_view abbreviation; // three letters
    std::string_view languageName; // with the country in parentheses
    std::string_view nativeName;
    std::string_view englishCountry;
    int ansiCodePage;
    std::string_view posixName; // how the environment names it, such as "de_DE"
};

// Every locale installed on this system, in the system's order.
std::span<const LocaleData> LocaleTable();
// The locale of an identifier; LOCALE_USER_DEFAULT is the user's own, taken from the environment
// (LC_ALL, LC_MESSAGES, LANG) and English (United States) when it names none of the table.
// nullptr for an identifier the table lacks.
const LocaleData* FindLocale(int lcid);

// The contents of a module: texts by message key and by "Form.Control.Property".
struct LanguageModule {
    std::unordered_map<std::string, std::string> messages;
    std::unordered_map<std::string, std::string> controls;
};
// The module's texts, or none when the text has neither section. Lines are "key=text" under
// "[MESSAGES]" or "[CONTROLS]"; in a text "\r", "\n" and "\\" stand for a carriage return, a line
// feed and a backslash, and the blanks around it belong to it.
std::optional<LanguageModule> ParseLanguageModule(const std::string& text);
// The text of a module, with a version block of the language and the product version, keys in
// sorted order.
std::string LanguageModuleText(const LanguageModule& module, int lcid,
    const std::string& productName, const std::string& productVersion);

// The caption of a control of the main window in the loaded language, whether or not the window
// shows that control: english when the module has none.
std::string MainFormCaption(std::string_view control, std::string_view english);

// The module file of a locale: the program file with its extension replaced by "." and the
// abbreviation; empty for a locale the table lacks.
std::string LanguageModulePath(const std::string& programFile, int lcid);
// The file exists, has a version block and its product version is the program's exactly.
bool IsLanguageModuleUsable(const std::string& programFile, int lcid);
// Reads a usable module of the locale and makes its texts the program's (messages and controls);
// false, with nothing changed, when there is none or it cannot be read.
bool LoadLanguageModule(const std::string& programFile, int lcid);

// The start-up choice: "Last Language" when its module is usable, else the user's default
// locale, else English (United Kingdom); loads it. False (after the fixed error box, unless
// "GoWithNoResource" is "true", which gives true with nothing loaded) when none is usable.
bool ChooseStartupLanguage(const std::string& programFile);
// Fills the shell's LanguageList with the locales that have a usable module, sorted by name.
void ListInstalledLanguages(const std::string& programFile);
// The menu caption of a language: its name, and "/" with its own name when that differs.
std::string LanguageMenuCaption(const LanguageSet& language);
// Sets the C runtime's character classification and collation by the locale's name.
void SetRuntimeLocale(int lcid);

// A click on the Language menu's item of a locale (tag), checked when its language is the chosen
// one. The locale whose module is now loaded, which the window switches to; 0 when nothing was
// loaded (the language and "Last Language" stay as they were, but for a checked item, whose
// click always clears "Last Language").
int ToggleLanguage(const std::string& programFile, int tag, bool checked);

// The manual of the current language: the program file without extension, " " and the
// language's abbreviation unless it is English, and ".PDF"; without the abbreviation when that
// file does not exist.
std::string ManualFile(const std::string& programFile, int lcid);
// The program that opens PDF files: the one registered for ".pdf" when its command names the file
// as " \"%1\"", else the desktop's opener.
std::string PdfReaderProgram();
// Opens the manual with the PDF reader, not waiting.
void OpenManual(const std::string& programFile, const ShellLinks& links);

} // namespace quenby
