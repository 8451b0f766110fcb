#include "easy/explore_activity.h"

#include "content/explore_files.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/program_identity.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "easy/explore_saves.h"
#include "engine/move_engine.h"
#include "platform/file_system.h"
#include "platform/relative_path.h"
#include "platform/text_encoding.h"

#include <cmath>
#include <optional>
#include <string_view>

namespace quenby {

namespace {

    const char* const MODULE = "ActivityFileGen";

    // Line 1 of each template begins with a placeholder that is written as the byte-order mark.
    const char* const SERVICE_TEMPLATE = "#SIMISA@@@@@@@@@@JINX0v0t______\n"
                                         "\n"
                                         "Service_Definition (\n"
                                         "\tSerial ( 1 )\n"
                                         "\tName ( TOK_SERVICE_NAME )\n"
                                         "\tTrain_Config ( TOK_CONSIST )\n"
                                         "\tPathID ( TOK_PATHID )\n"
                                         "\tMaxWheelAcceleration ( 0 )\n"
                                         "\tEfficiency ( 0.75 )\n"
                                         "\tTimeTable (\n"
                                         "\t\tStartingSpeed ( 0 )\n"
                                         "\t\tEndingSpeed ( 0 )\n"
                                         "\t\tStartInWorld ( 0 )\n"
                                         "\t\tEndInWorld ( 0 )\n"
                                         "\t)\n"
                                         ")\n";

    const char* const ACTIVITY_TEMPLATE = "#SIMISA@@@@@@@@@@JINX0a0t______\n"
                                          "\n"
                                          "Tr_Activity (\n"
                                          "\tSerial ( 999 )\n"
                                          "\tTr_Activity_Header (\n"
                                          "\t\tRouteID ( TOK_ACTIVITY_ROUTE_ID )\n"
                                          "\t\tName ( TOK_ACTIVITY_NAME )\n"
                                          "\t\tDescription ( TOK_ACTIVITY_DESCRIPTION )\n"
                                          "\t\tBriefing ( TOK_ACTIVITY_BRIEFING )\n"
                                          "\t\tCompleteActivity ( 1 )\n"
                                          "\t\tType ( 0 )\n"
                                          "\t\tMode ( TOK_ACTIVITY_MODE )\n"
                                          "\t\tStartTime ( TOK_ACTIVITY_START_TIME )\n"
                                          "\t\tSeason ( TOK_ACTIVITY_SEASON )\n"
                                          "\t\tWeather ( TOK_ACTIVITY_WEATHER )\n"
                                          "\t\tPathID ( TOK_PATHID )\n"
                                          "\t\tStartingSpeed ( 0 )\n"
                                          "\t\tDuration ( 0 0 )\n"
                                          "\t\tDifficulty ( 0 )\n"
                                          "\t\tFuelWater ( 100 )\n"
                                          "\t\tFuelCoal ( 100 )\n"
                                          "\t\tFuelDiesel ( 100 )\n"
                                          "\t)\n"
                                          "\tTr_Activity_File (\n"
                                          "\t\tPlayer_Service_Definition ( QB_~TEMP \n"
                                          "\t\t\tPlayer_Traffic_Definition ( 36000 )\n"
                                          "\t\t\tUiD ( 0 )\n"
                                          "\t\t)\n"
                                          "\t\tNextServiceUID ( 999 )\n"
                                          "\t\tNextActivityObjectUID ( 999 )\n";

    const char* const CLOSING_TEXT = "\t)\n)\n";

    // A template line as written holds at most this many UTF-16 units, its line feed included,
    // and the settled Mode line at most the second; the simulator's own tools had no more room.
    constexpr size_t TEMPLATE_LINE_UNITS = 1023;
    constexpr size_t MODE_LINE_UNITS = 511;

    unsigned UnitAt(std::string_view bytes, size_t at)
    {
        return static_cast<unsigned char>(bytes[at])
            | static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    }

    // The text in UTF-16LE, cut to at most units units without splitting a surrogate pair.
    std::string Utf16Cut(const std::string& text, size_t units)
    {
        std::string bytes = Utf8ToUtf16LeBytes(text);
        if (bytes.size() > units * 2) {
            size_t cut = units * 2;
            if (IsHighSurrogate(UnitAt(bytes, cut - 2)))
                cut -= 2;
            bytes.resize(cut);
        }
        return bytes;
    }

    std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

    // The text less its last count characters (code points, so a name is never cut inside one).
    std::string DropLastChars(const std::string& text, size_t count)
    {
        size_t end = text.size();
        while (count > 0 && end > 0) {
            --end;
            while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
                --end;
            --count;
        }
        return text.substr(0, end);
    }

    std::string TrimBlanksAndTabs(std::string_view text)
    {
        size_t b = 0;
        while (b < text.size() && (text[b] == ' ' || text[b] == '\t'))
            ++b;
        return std::string(text.substr(b));
    }

    // Hour, minute and 0, in decimal without leading zeros, of the time of day.
    std::string StartTimeText(double dateTime)
    {
        double days = 0;
        const double fraction = std::fabs(std::modf(dateTime, &days));
        long long ms = std::llround(fraction * 86'400'000.0);
        if (ms >= 86'400'000)
            ms = 0;
        return IntToStr(ms / 3'600'000) + " " + IntToStr(ms / 60'000 % 60) + " 0";
    }

    std::string BriefingText(int saveNumber)
    {
        const std::string name = MakeExploreActivityName(saveNumber);
        const std::string joined = Msg("EXPLORE_ACTIVITY_BRIEFING1") + "'" + name + "'.\n"
            + Msg("EXPLORE_ACTIVITY_BRIEFING2");
        return ReplaceAll(joined, "\r", "\\n\"+\n\"");
    }

    // The bytes of one template line and its line feed, cut to the buffer the simulator's own
    // tools used; a surrogate pair is never split.
    std::string TemplateLineBytes(const std::string& line)
    {
        std::string units = Utf16Cut(line, TEMPLATE_LINE_UNITS - 1);
        units += std::string("\n\0", 2);
        return units;
    }

    // The template text written line by line, each followed by a line feed; the placeholder that
    // begins it becomes the byte-order mark. The Mode line's place and its settled text are kept.
    void AppendTemplate(
        std::string& out, const std::string& text, bool withMark, ExploreSession* session)
    {
        std::vector<std::string> lines = SplitText(text, '\n');
        if (!lines.empty() && lines.back().empty())
            lines.pop_back(); // the last line feed ends the last line
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string line = lines[i];
            if (i == 0 && withMark) {
                out += "\xFF\xFE";
                line = SubText(line, 1);
            }
            if (session && TrimBlanksAndTabs(line).rfind("Mode", 0) == 0) {
                session->ModeLineOffset = static_cast<int64_t>(out.size());
                session->ModeLineText = ReplaceAll(line, "2", "1");
            }
            out += TemplateLineBytes(line);
        }
    }

    std::string ServiceBytes(const ExploreActivitySaveInfo& setup)
    {
        std::string text = SERVICE_TEMPLATE;
        text = ReplaceAll(text, "TOK_SERVICE_NAME", Quoted(Msg("EXPLORE_ACTIVITY_NAME")));
        text = ReplaceAll(text, "TOK_CONSIST", Quoted(DropLastChars(setup.ConsistFileName, 4)));
        text = ReplaceAll(text, "TOK_PATHID",
            Quoted(DropLastChars(ExtractFileName(setup.PlayerPathFileName), 4)));
        std::string bytes;
        AppendTemplate(bytes, text, true, nullptr);
        return bytes;
    }

    std::string ActivityHeadBytes(
        const ActivityInfo& base, const ExploreActivitySaveInfo& setup, ExploreSession& session)
    {
        const int number = setup.SaveNumber;
        std::string text = ACTIVITY_TEMPLATE;
        const std::pair<const char*, std::string> tokens[] = {
            { "TOK_ACTIVITY_ROUTE_ID", Quoted(base.RouteID) },
            { "TOK_ACTIVITY_NAME", "\" " + MakeExploreActivityName(number) + "\"" },
            { "TOK_ACTIVITY_DESCRIPTION", Quoted(Msg("EXPLORE_ACTIVITY_DESCRIPTION")) },
            { "TOK_ACTIVITY_BRIEFING", Quoted(BriefingText(number)) },
            { "TOK_ACTIVITY_MODE", "2" },
            { "TOK_ACTIVITY_START_TIME", StartTimeText(setup.StartTime) },
            { "TOK_ACTIVITY_SEASON", IntToStr(setup.Season) },
            { "TOK_ACTIVITY_WEATHER", IntToStr(setup.Weather) },
            { "TOK_PATHID", Quoted(DropLastChars(ExtractFileName(setup.PlayerPathFileName), 4)) },
        };
        for (const auto& [token, value] : tokens)
            text = ReplaceAll(text, token, value);
        std::string bytes;
        AppendTemplate(bytes, text, true, &session);
        return bytes;
    }

    // Appends the chosen sections of the base activity's bytes. The file is taken in the pieces
    // the simulator's tools read it in (a line, or 255 UTF-16 units of a longer one, never half a
    // surrogate pair); each piece's text decides, and a copied piece keeps its bytes as they are.
    void AppendCopiedSections(
        std::string& out, std::string_view file, const ExploreActivitySaveInfo& setup)
    {
        size_t pos = file.size() >= 2 && UnitAt(file, 0) == 0xFEFF ? 2 : 0;
        bool copying = false;
        while (pos + 1 < file.size()) {
            const size_t begin = pos;
            size_t units = 0;
            while (pos + 1 < file.size()) {
                const unsigned unit = UnitAt(file, pos);
                if (units == 254 && IsHighSurrogate(unit))
                    break;
                pos += 2;
                ++units;
                if (unit == 0x000A || units == 255)
                    break;
            }
            const std::string_view piece = file.substr(begin, pos - begin);
            const std::string text = TrimBlanksAndTabs(Utf16LeBytesToUtf8(piece));
            const auto startsWith
                = [&](std::string_view word) { return StartsWithText(text, word); };
            if ((setup.AITraffic && startsWith("Traffic_Definition"))
                || (setup.LooseStock && startsWith("ActivityObjects"))
                || startsWith("ActivityRestrictedSpeedZones") || startsWith("ActivityFailedSignals")
                || startsWith("PlatformNumPassengersWaiting")
                || startsWith("PlatformMinWaitingTime"))
                copying = true;
            else if (startsWith("Events")) {
                copying = false;
                continue;
            }
            if (copying)
                out.append(piece);
        }
    }

    std::string Location(int line) { return FormatSourceLocation(MODULE, line); }

    std::string OutsideRootText(const std::string& name)
    {
        return Msg("OUTSIDE_ROOT_LEG") + Msg("GENERAL_NOT_FOUND3") + name + "'";
    }

    // A consist's file name is one name in TRAINS\CONSISTS.
    bool IsPlainFileName(const std::string& name)
    {
        return IsSafeRelativePath(name) && name.find('\\') == std::string::npos
            && name.find('/') == std::string::npos;
    }

} // namespace

std::string MakeExploreActivityName(int saveNumber)
{
    const std::string name = Msg("EXPLORE_ACTIVITY_NAME");
    return saveNumber > 0 ? name + " " + IntToStr(saveNumber) : name;
}

std::string ExploreActivityFileName(int saveNumber)
{
    return EXPLORE_TEMP_PREFIX + IntToStr(saveNumber) + ".act";
}

bool GenerateExploreActivity(const Collection& roots, const ActivityInfo& base,
    ExploreActivitySaveInfo& setup, ExploreSession& session, DuplicateFileQuestion& question)
{
    const std::string showError
        = Msg("EXPLORE_ACTIVITY_DESCRIPTION") + " " + Msg("EXPLORE_ACTIVITY_CREATE_ERR");

    // Every path below comes from content: each is checked before anything is touched.
    const std::string baseText = base.Folder + "\\" + base.FileName;
    const std::optional<RelativePath> baseActivity = RelativePath::Make(baseText);
    const std::string routeText = ExtractFileDir(ExcludeTrailingBackslash(base.Folder));
    const std::optional<RelativePath> route = RelativePath::Make(routeText);
    std::string refused;
    if (!baseActivity || !route || base.FileName.find('\\') != std::string::npos)
        refused = baseText;
    else if (!setup.ConsistFileName.empty() && !IsPlainFileName(setup.ConsistFileName))
        refused = setup.ConsistFileName;
    else if (!setup.PlayerPathFileName.empty() && !IsSafeRelativePath(setup.PlayerPathFileName))
        refused = setup.PlayerPathFileName;
    if (!refused.empty()) {
        ShowError(showError + OutsideRootText(refused));
        return false;
    }

    const std::string mstsBase = JoinRoot(roots.MstsFolder, *baseActivity);
    const std::string storeBase = JoinRoot(roots.StoreFolder, *baseActivity);
    const std::string activityFolder = ExtractFileDir(mstsBase);
    const std::string servicesFolder = JoinRoot(roots.MstsFolder, *route) + "\\SERVICES";

    std::string error;
    const auto generate = [&]() {
        // 1. The base activity, read from the storage folder when it is there; it must stand in
        // the MSTS folder, which the session takes it from.
        const bool inStore = FileExists(storeBase);
        if (!FileExists(mstsBase)) {
            error = Location(44) + "\n";
            return false;
        }
        // 2.
        std::string baseBytes;
        if (!ReadWholeFile(inStore ? storeBase : mstsBase, baseBytes)) {
            error = Location(56);
            return false;
        }
        // 3 and 4. The service, one per route, replaced by every generation.
        if (!FolderExists(servicesFolder)) {
            error = Location(70);
            return false;
        }
        if (!WriteFileAtomic(servicesFolder + "\\" + EXPLORE_TEMP_PREFIX + ".srv",
                ServiceBytes(setup), roots.MstsFolder)) {
            error = Location(94);
            return false;
        }
        // 5. Whether a number was free or not, the session goes on.
        if (setup.SaveNumber < 0)
            AllocateExploreSaveNumber(roots, setup);
        // 6 to 10.
        ExploreSession made;
        made.BaseFolder = base.Folder;
        made.BaseFileName = base.FileName;
        made.SaveNumber = setup.SaveNumber;
        std::string activity = ActivityHeadBytes(base, setup, made);
        AppendCopiedSections(activity, baseBytes, setup);
        AppendTemplate(activity, CLOSING_TEXT, false, nullptr);
        if (!FolderExists(activityFolder)) {
            error = Location(117);
            return false;
        }
        if (!WriteFileAtomic(activityFolder + "\\" + ExploreActivityFileName(setup.SaveNumber),
                activity, roots.MstsFolder)) {
            error = Location(161);
            return false;
        }
        // 11.
        if (!WriteFileAtomic(
                activityFolder + "\\" + EXPLORE_MARKER_FILE, std::string(), roots.MstsFolder)) {
            error = Location(215);
            return false;
        }
        // 12. The move reports its own failure.
        MoveRun run(question);
        if (!MoveThing(run, mstsBase, storeBase, MOVE_MODE_RENAME,
                { roots.MstsFolder, roots.StoreFolder }))
            return false;
        session = std::move(made);
        return true;
    };
    if (generate())
        return true;
    DeleteExploreTempFiles(roots, route->Text(), nullptr);
    ShowError(showError + error);
    return false;
}

bool FinishExploreActivity(
    const Collection& roots, const ExploreSession& session, DuplicateFileQuestion& question)
{
    const std::optional<RelativePath> base
        = RelativePath::Make(session.BaseFolder + "\\" + session.BaseFileName);
    if (!base || session.ModeLineOffset < 0)
        return false;
    const std::string mstsBase = JoinRoot(roots.MstsFolder, *base);
    const std::string activity
        = ExtractFileDir(mstsBase) + "\\" + ExploreActivityFileName(session.SaveNumber);
    // The line is rewritten in place: same length, so only the mode's digit changes.
    std::string bytes;
    if (!ReadWholeFile(activity, bytes))
        return false;
    const std::string line = Utf16Cut(session.ModeLineText, MODE_LINE_UNITS);
    const size_t offset = static_cast<size_t>(session.ModeLineOffset);
    if (offset > bytes.size() || line.size() > bytes.size() - offset)
        return false;
    bytes.replace(offset, line.size(), line);
    if (!WriteFileAtomic(activity, bytes, roots.MstsFolder))
        return false;
    MoveRun run(question);
    return MoveThing(run, JoinRoot(roots.StoreFolder, *base), mstsBase, MOVE_MODE_RENAME,
        { roots.MstsFolder, roots.StoreFolder });
}

int ExploreWaitStep(const Collection& roots, const ExploreSession& session, int mode,
    DuplicateFileQuestion& question)
{
    if (mode == LAUNCH_MODE_PLAIN)
        return LAUNCH_MODE_PLAIN;
    if (mode != LAUNCH_MODE_EXPLORE) {
        ShowInternalError("QBCommon", 965, IntToStr(mode));
        return LAUNCH_MODE_PLAIN;
    }
    const std::optional<RelativePath> folder = RelativePath::Make(session.BaseFolder);
    if (folder && FileExists(JoinRoot(roots.MstsFolder, *folder) + "\\" + EXPLORE_MARKER_FILE))
        return LAUNCH_MODE_EXPLORE;
    FinishExploreActivity(roots, session, question);
    return LAUNCH_MODE_PLAIN;
}

ProcessesInfo ReadMSTSTitleClass(const std::string& programFolder)
{
    const IniFile parameters(programFolder + "\\QB_TEMP_PARAM.DAT");
    ProcessesInfo info;
    info.Title = parameters.ReadString("MSTS Title Class", "WindowTitle", "Train Simulator");
    info.Class = parameters.ReadString("MSTS Title Class", "WindowClass", "TrainSim");
    info.Named = parameters.ValueExists("MSTS Title Class", "WindowTitle")
        || parameters.ValueExists("MSTS Title Class", "WindowClass");
    return info;
}

} // namespace quenby
