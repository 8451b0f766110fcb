#include "shell/languages.h"

#include "core/messages.h"
#include "core/msts_text.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "platform/case_fold.h"
#include "platform/file_system.h"
#include "platform/version_info.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace quenby {

namespace {
    constexpr LocaleData kLocales[] = {
        { 1029, "CSY", "Czech (Czech Republic)", "čeština", "Czech Republic", 1250, "cs_CZ" },
        { 1030, "DAN", "Danish (Denmark)", "dansk", "Denmark", 1252, "da_DK" },
        { 1031, "DEU", "German (Germany)", "Deutsch", "Germany", 1252, "de_DE" },
        { 1033, "ENU", "English (United States)", "English", "United States", 1252, "en_US" },
        { 1034, "ESP", "Spanish (Spain)", "español", "Spain", 1252, "es_ES" },
        { 1035, "FIN", "Finnish (Finland)", "suomi", "Finland", 1252, "fi_FI" },
        { 1036, "FRA", "French (France)", "français", "France", 1252, "fr_FR" },
        { 1038, "HUN", "Hungarian (Hungary)", "magyar", "Hungary", 1250, "hu_HU" },
        { 1040, "ITA", "Italian (Italy)", "italiano", "Italy", 1252, "it_IT" },
        { 1041, "JPN", "Japanese (Japan)", "日本語", "Japan", 932, "ja_JP" },
        { 1043, "NLD", "Dutch (Netherlands)", "Nederlands", "Netherlands", 1252, "nl_NL" },
        { 1044, "NOR", "Norwegian (Bokmål) (Norway)", "norsk (bokmål)", "Norway", 1252, "nb_NO" },
        { 1045, "PLK", "Polish (Poland)", "polski", "Poland", 1250, "pl_PL" },
        { 1046, "PTB", "Portuguese (Brazil)", "Português", "Brazil", 1252, "pt_BR" },
        { 1049, "RUS", "Russian (Russia)", "русский", "Russia", 1251, "ru_RU" },
        { 1053, "SVE", "Swedish (Sweden)", "svenska", "Sweden", 1252, "sv_SE" },
        { LCID_PSEUDO, "QPS", "Pseudo Language (Pseudo)", "Ƥşëüđö Ŀåñğüåğë", "Pseudo", 1252,
            "qps_PLOC" },
        { 0x05FE, "QPS", "Pseudo Language (Pseudo Asia)", "Ƥşëüđö Åşïå", "Pseudo Asia", 932,
            "qps_PLOCA" },
        { 2057, "ENG", "English (United Kingdom)", "English", "United Kingdom", 1252, "en_GB" },
        { 2070, "PTG", "Portuguese (Portugal)", "português", "Portugal", 1252, "pt_PT" },
        { 3079, "DEA", "German (Austria)", "Deutsch", "Austria", 1252, "de_AT" },
        { 3081, "ENA", "English (Australia)", "English", "Australia", 1252, "en_AU" },
        { 3084, "FRC", "French (Canada)", "français", "Canada", 1252, "fr_CA" },
        { 4105, "ENC", "English (Canada)", "English", "Canada", 1252, "en_CA" },
    };
    constexpr int LCID_ENGLISH_US = 1033;

    const std::string DESKTOP_OPENER = "xdg-open";
    const char* const MESSAGES_SECTION = "[MESSAGES]";
    const char* const CONTROLS_SECTION = "[CONTROLS]";

    // The user's locale as the environment names it ("de_DE" of "de_DE.UTF-8@euro").
    std::string EnvironmentLocale()
    {
        for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
            const char* value = std::getenv(name);
            if (value && *value) {
                std::string text = value;
                return text.substr(0, text.find_first_of(".@"));
            }
        }
        return {};
    }

    int UserDefaultLcid()
    {
        const std::string name = EnvironmentLocale();
        for (const LocaleData& locale : kLocales)
            if (locale.posixName == name)
                return locale.lcid;
        const std::string language = name.substr(0, name.find('_'));
        for (const LocaleData& locale : kLocales)
            if (!language.empty()
                && locale.posixName.substr(0, locale.posixName.find('_')) == language)
                return locale.lcid;
        return LCID_ENGLISH_US;
    }

    std::string Escape(const std::string& text)
    {
        std::string out;
        for (char c : text) {
            if (c == '\\')
                out += "\\\\";
            else if (c == '\r')
                out += "\\r";
            else if (c == '\n')
                out += "\\n";
            else
                out += c;
        }
        return out;
    }

    std::string Unescape(std::string_view text)
    {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                const char next = text[++i];
                out += next == 'r' ? '\r' : next == 'n' ? '\n' : next;
            } else {
                out += text[i];
            }
        }
        return out;
    }

    // The files beside the program are in Windows form when a drive maps the program's folder,
    // else host paths outside the drive map.
    bool IsWindowsForm(const std::string& path) { return path.find('\\') != std::string::npos; }

    std::string HostPath(const std::string& path)
    {
        return IsWindowsForm(path) ? NativePath(path) : path;
    }

    bool FileBesideExists(const std::string& path)
    {
        if (IsWindowsForm(path))
            return FileExists(path);
        std::error_code error;
        return std::filesystem::is_regular_file(path, error);
    }

    bool ReadFileBeside(const std::string& path, std::string& bytes)
    {
        if (IsWindowsForm(path))
            return ReadWholeFile(path, bytes);
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        std::ostringstream text;
        text << in.rdbuf();
        bytes = text.str();
        return !in.bad();
    }

    // The extensions of the files beside the program whose name is the program's with another
    // extension, dot included.
    std::vector<std::string> ModuleExtensions(const std::string& programFile)
    {
        std::vector<std::string> extensions;
        const bool windows = IsWindowsForm(programFile);
        const char separator = windows ? '\\' : '/';
        const size_t cut = programFile.find_last_of(separator);
        const std::string folder = cut == std::string::npos ? "." : programFile.substr(0, cut);
        const std::string stem
            = RemoveFileExt(cut == std::string::npos ? programFile : programFile.substr(cut + 1));
        const auto take = [&](const std::string& name) {
            const std::string ext = ExtractFileExt(name);
            if (!ext.empty() && SameText(RemoveFileExt(name), stem))
                extensions.push_back(ext);
        };
        if (windows) {
            for (const FindEntry& entry : FindEntries(folder, stem + ".*"))
                if (!entry.isFolder)
                    take(entry.name);
            return extensions;
        }
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.is_regular_file(error))
                take(entry.path().filename().string());
        return extensions;
    }

    std::string CutLanguageName(std::string_view name)
    {
        const size_t bracket = name.find('(');
        return bracket == std::string_view::npos ? std::string(name)
                                                 : Trim(name.substr(0, bracket));
    }

    char HexDigit(int value) { return "0123456789abcdef"[value & 15]; }

    std::string Hex4(int value)
    {
        return { HexDigit(value >> 12), HexDigit(value >> 8), HexDigit(value >> 4),
            HexDigit(value) };
    }
} // namespace

std::span<const LocaleData> LocaleTable() { return kLocales; }

const LocaleData* FindLocale(int lcid)
{
    if (lcid == LOCALE_USER_DEFAULT)
        lcid = UserDefaultLcid();
    for (const LocaleData& locale : kLocales)
        if (locale.lcid == lcid)
            return &locale;
    return nullptr;
}

std::optional<LanguageModule> ParseLanguageModule(const std::string& text)
{
    LanguageModule module;
    std::unordered_map<std::string, std::string>* section = nullptr;
    bool found = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line == MESSAGES_SECTION || line == CONTROLS_SECTION) {
            section = line == MESSAGES_SECTION ? &module.messages : &module.controls;
            found = true;
            continue;
        }
        if (!line.empty() && (line.front() == '[' || line.substr(0, 3) == "---"))
            section = nullptr; // another section, or the version block
        const size_t equals = line.find('=');
        if (!section || line.empty() || line.front() == ';' || equals == std::string_view::npos
            || equals == 0)
            continue;
        (*section)[std::string(line.substr(0, equals))] = Unescape(line.substr(equals + 1));
    }
    if (!found)
        return std::nullopt;
    return module;
}

std::string LanguageModuleText(const LanguageModule& module, int lcid,
    const std::string& productName, const std::string& productVersion)
{
    const LocaleData* locale = FindLocale(lcid);
    std::string text = "; " + productName + " language module";
    if (locale)
        text += ": " + std::string(locale->languageName);
    text += "\n";
    const auto section = [&text](const char* heading, const auto& texts) {
        text += std::string(heading) + "\n";
        const std::map<std::string, std::string> sorted(texts.begin(), texts.end());
        for (const auto& [key, value] : sorted)
            text += key + "=" + Escape(value) + "\n";
    };
    section(MESSAGES_SECTION, module.messages);
    section(CONTROLS_SECTION, module.controls);
    VersionResource resource;
    const int codePage = locale ? locale->ansiCodePage : 1252;
    resource.translations.emplace_back(
        static_cast<uint16_t>(lcid), static_cast<uint16_t>(codePage));
    const std::string prefix = "\\StringFileInfo\\" + Hex4(lcid) + Hex4(codePage) + "\\";
    resource.values = { { prefix + "ProductName", productName },
        { prefix + "ProductVersion", productVersion } };
    return text + WriteVersionBlock(resource);
}

std::string MainFormCaption(std::string_view control, std::string_view english)
{
    const auto& texts = ShellProgram().ControlTexts;
    const auto it = texts.find("MainForm." + std::string(control) + ".Caption");
    return it == texts.end() ? std::string(english) : it->second;
}

std::string LanguageModulePath(const std::string& programFile, int lcid)
{
    const LocaleData* locale = FindLocale(lcid);
    if (!locale)
        return {};
    return ChangeFileExt(programFile, "." + std::string(locale->abbreviation));
}

bool IsLanguageModuleUsable(const std::string& programFile, int lcid)
{
    const std::string path = LanguageModulePath(programFile, lcid);
    if (path.empty() || !FileBesideExists(path))
        return false;
    const std::string host = HostPath(path);
    if (host.empty())
        return false;
    CVersionInfo version(host);
    return version.LoadTranslations()
        && version.GetProductVersion() == Program().ProductVersionText;
}

bool LoadLanguageModule(const std::string& programFile, int lcid)
{
    if (!IsLanguageModuleUsable(programFile, lcid))
        return false;
    std::string bytes;
    if (!ReadFileBeside(LanguageModulePath(programFile, lcid), bytes))
        return false;
    std::optional<LanguageModule> module = ParseLanguageModule(bytes);
    if (!module)
        return false;
    SetLanguageMessages(std::move(module->messages));
    ShellProgram().ControlTexts = std::move(module->controls);
    return true;
}

bool ChooseStartupLanguage(const std::string& programFile)
{
    int chosen = StrToIntDef(ReadSetting("Last Language"), -1);
    if (chosen != -1 && !IsLanguageModuleUsable(programFile, chosen))
        chosen = -1;
    if (chosen == -1) {
        WriteSetting("Last Language", "");
        if (IsLanguageModuleUsable(programFile, LOCALE_USER_DEFAULT))
            chosen = LOCALE_USER_DEFAULT;
        else if (IsLanguageModuleUsable(programFile, LCID_ENGLISH_UK))
            chosen = LCID_ENGLISH_UK;
        else if (ReadSettingBool("GoWithNoResource"))
            return true;
        else {
            // Fixed text: no module means no catalogue to take it from.
            ShowError(FormatSourceLocation("Languages", 203)
                + "\nWindows Language Resources are not available.\n"
                  "The program will run with Language options disabled.");
            return false;
        }
    }
    if (!LoadLanguageModule(programFile, chosen))
        return false;
    ShellProgram().CurrentLanguageId = chosen;
    SetRuntimeLocale(chosen);
    return true;
}

void ListInstalledLanguages(const std::string& programFile)
{
    RecordList<LanguageSet>& list = ShellProgram().LanguageList;
    ClearRecordList(RECORD_LANGUAGE_SET, list);
    for (const LocaleData& locale : kLocales) {
        if (locale.abbreviation.empty())
            continue;
        auto set = std::make_unique<LanguageSet>();
        set->Lcid = locale.lcid;
        set->Abbreviation = locale.abbreviation;
        set->LanguageName = CutLanguageName(locale.languageName);
        set->NativeName = locale.nativeName;
        list.push_back(std::move(set));
    }
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return CompareNoCase(a->LanguageName, b->LanguageName) < 0;
    });
    for (const std::string& extension : ModuleExtensions(programFile)) {
        for (const auto& set : list) {
            if (!SameText("." + set->Abbreviation, extension))
                continue;
            // Only the first locale of an abbreviation is offered for its module.
            if (IsLanguageModuleUsable(programFile, set->Lcid))
                set->Available = true;
            break;
        }
    }
    std::erase_if(list, [](const auto& set) { return !set->Available; });
}

std::string LanguageMenuCaption(const LanguageSet& language)
{
    if (language.LanguageName == language.NativeName)
        return language.LanguageName;
    return language.LanguageName + "/" + language.NativeName;
}

void SetRuntimeLocale(int lcid)
{
    const LocaleData* locale = FindLocale(lcid);
    if (!locale)
        return;
    const std::string name = std::string(locale->abbreviation) + "_"
        + std::string(locale->englishCountry) + "." + IntToStr(locale->ansiCodePage);
    // A name the C library does not know leaves the environment's own in place.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_CTYPE, name.c_str());
    std::setlocale(LC_COLLATE, name.c_str());
}

int ToggleLanguage(const std::string& programFile, int tag, bool checked)
{
    if (checked) {
        WriteSetting("Last Language", "");
        for (const int fallback : { LOCALE_USER_DEFAULT, LCID_ENGLISH_UK })
            if (LoadLanguageModule(programFile, fallback))
                return fallback;
        return 0;
    }
    if (!LoadLanguageModule(programFile, tag))
        return 0;
    WriteSetting("Last Language", IntToStr(tag));
    return tag;
}

std::string ManualFile(const std::string& programFile, int lcid)
{
    const LocaleData* locale = lcid ? FindLocale(lcid) : nullptr;
    std::string suffix;
    if (locale && !SameText(locale->abbreviation, "ENG"))
        suffix = " " + std::string(locale->abbreviation);
    const std::string base = RemoveFileExt(programFile);
    if (!suffix.empty() && !FileBesideExists(base + suffix + ".PDF"))
        suffix.clear();
    return base + suffix + ".PDF";
}

std::string PdfReaderProgram()
{
    const std::string fileClass = ReadRegistryValue(RegistryRoot::ClassesRoot, ".pdf", "");
    if (!fileClass.empty()) {
        const std::string command = ReadRegistryValue(
            RegistryRoot::ClassesRoot, fileClass + "\\shell\\open\\command", "");
        const size_t at = command.find(" \"%1\"");
        if (at != std::string::npos)
            return StripQuotes(command.substr(0, at));
    }
    // No Windows reader: the desktop opens the file with its own.
    return DESKTOP_OPENER;
}

void OpenManual(const std::string& programFile, const ShellLinks& links)
{
    const std::string manual = ManualFile(programFile, ShellProgram().CurrentLanguageId);
    const std::string reader = PdfReaderProgram();
    if (reader.empty() || !ServiceWired(links.LaunchProgram, "LaunchProgram"))
        return;
    // The desktop's opener is a host program: it is given the file's host path.
    const std::string file = reader == DESKTOP_OPENER ? HostPath(manual) : manual;
    links.LaunchProgram(reader, "\"" + file + "\"", "", true, 0, false);
}

} // namespace quenby
