#include "content/activity_file.h"

#include "core/msts_text.h"
#include "core/text.h"

namespace quenby {

// The keywords are tested in a fixed order, and two of them can only match the same line
// when they begin with the same letter: so only those of the line's first letter are tried,
// in that order. Most lines of an activity begin with none of them.
void ParseActivityFile(MstsTextReader& reader, const std::string& routeFolder, ActivityInfo& info,
    ActivityFileLists& lists)
{
    const std::string prefix = routeFolder + "\\SERVICES\\";
    std::string line;
    std::string rest;
    static const KeywordLetters letters({ "Name", "Description", "RouteID", "Briefing",
        "Player_Service_Definition", "Service_Definition", "Traffic_Definition", "EngineData",
        "WagonData", "PathID", "StartTime", "Season", "Weather", "Difficulty", "Duration" });
    while (reader.NextLineStartingWith(line, letters.wanted)) {
        if (line.empty())
            continue;
        switch (line[0] | 0x20) {
        case 'n':
            if (info.Name.empty() && MatchKeyword(line, "Name", rest))
                info.Name = StripQuotes(reader.BracketedValue(rest));
            break;
        case 'd':
            if (info.Description.empty() && MatchKeyword(line, "Description", rest))
                info.Description = StripQuotes(reader.BracketedValue(rest));
            else if (MatchKeyword(line, "Difficulty", rest))
                info.Difficulty = StrToIntDef(reader.BracketedValue(rest), 0);
            else if (MatchKeyword(line, "Duration", rest))
                info.Duration = ParseTimeText(reader.BracketedValue(rest));
            break;
        case 'r':
            if (MatchKeyword(line, "RouteID", rest))
                info.RouteID = StripQuotes(reader.BracketedValue(rest));
            break;
        case 'b':
            if (MatchKeyword(line, "Briefing", rest))
                info.Briefing = StripQuotes(reader.BracketedValue(rest));
            break;
        case 'p':
            if (MatchKeyword(line, "Player_Service_Definition", rest))
                info.PlayerSrv = prefix + LeadingTokenValue(rest, true) + ".srv";
            else if (MatchKeyword(line, "PathID", rest))
                info.PathID = LeadingTokenValue(rest, true) + ".pat";
            break;
        case 's':
            if (MatchKeyword(line, "Service_Definition", rest))
                lists.Services.Add(prefix + LeadingTokenValue(rest) + ".srv");
            else if (MatchKeyword(line, "StartTime", rest))
                info.StartTime = ParseTimeText(reader.BracketedValue(rest));
            else if (MatchKeyword(line, "Season", rest))
                info.Season = StrToIntDef(LeadingTokenValue(rest), 0);
            break;
        case 't':
            if (MatchKeyword(line, "Traffic_Definition", rest))
                info.Traffic = LeadingTokenValue(rest);
            break;
        case 'e':
            if (MatchKeyword(line, "EngineData", rest))
                lists.Stock.push_back(StockReferenceFromData(reader.BracketedValue(rest), true));
            break;
        case 'w':
            if (MatchKeyword(line, "WagonData", rest))
                lists.Stock.push_back(StockReferenceFromData(reader.BracketedValue(rest), false));
            else if (MatchKeyword(line, "Weather", rest))
                info.Weather = StrToIntDef(LeadingTokenValue(rest), 0);
            break;
        default:
            break;
        }
    }
}

} // namespace quenby
