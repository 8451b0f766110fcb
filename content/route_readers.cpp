/*
 * Reads route, service and traffic text files line by line, matching one keyword after another,
 * and keeps a route's explore activity in an INI file. The three file readers work alike: they put
 * starting values in the record, check that the path stays under the root, open the file and, if a
 * read error cuts it short, drop what it gave. Thin wrappers for routes and services try the
 * storage folder before the MSTS folder. The explore functions need only the route's Folder, from
 * which both derive the same data file.
 */
#include "content/route_readers.h"

#include "core/collection.h"
#include "core/data_files.h"
#include "core/messages.h"
#include "core/msts_text.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/string_list.h"
#include "core/text.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/relative_path.h"

#include <vector>

namespace quenby {

namespace {

    // "Electrified" counts only as a plain decimal number; anything else is 0.
    bool IsNonZeroDecimal(std::string_view text)
    {
        // One leading sign is allowed: "1", "-1" and "+05" give true; "00", "1.5" and "1 " give
        // false.
        size_t i = 0;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        // Catches the empty text and a sign with no digits after it.
        if (i == text.size())
            return false;
        bool nonZero = false;
        for (; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            // The loop goes on after a non-zero digit, since a later character can still spoil the
            // number, as in "1x".
            nonZero = nonZero || text[i] != '0';
        }
        return nonZero;
    }

    // The trailing backslash has to go first: the file name part of "Routes\USA1\" would be empty,
    // where "USA1" is wanted.
    std::string LastPart(const std::string& folder)
    {
        return ExtractFileName(ExcludeTrailingBackslash(folder));
    }

    // For "Routes\USA1" this gives "USA1\ROUTE.QBC". Reader and writer of the explore activity
    // both use it, so they always meet in the same file.
    std::string RouteDataFileName(const std::string& routeFolder)
    {
        return LastPart(routeFolder) + "\\" + ROUTE_DATA_FILE;
    }

} // namespace

std::string PathBelowRoutes(const std::string& path)
{
    static const std::string prefix = "ROUTES\\";
    // The match ignores case but the cut goes by length: "Routes\USA1" loses its first 7
    // characters and gives "USA1". A path without the prefix comes back unchanged.
    if (StartsWithText(path, prefix))
        return path.substr(prefix.size());
    return path;
}

bool ReadRouteFile(
    const std::string& root, const std::string& folder, const std::string& file, RouteInfo& info)
{
    ProcessMessagesIfBusy();
    // Set before anything can fail, so that a route whose file does not open still has a name to
    // show.
    info.Name = LastPart(folder);
    info.Folder = folder;
    info.FileName = file;
    info.PType = 2;
    info.TSectionFileName.clear();
    info.TSectionDescription.clear();
    info.TSectionBuild.clear();
    info.Version.clear();
    info.TSectionSimulation = 0;
    info.TSectionMaintenance = 0;

    const std::optional<RelativePath> relative = RelativePath::Make(folder + "\\" + file);
    if (!relative)
        return false;
    MstsTextReader reader;
    if (!reader.OpenPath(JoinRoot(root, *relative)))
        return false;

    // Cut short by a read error, the file counts as one that does not open.
    const RouteInfo unread = info;
    std::string line;
    std::string rest;
    while (reader.NextLine(line)) {
        if (MatchKeyword(line, "Name", rest)) {
            info.Name = StripQuotes(reader.BracketedValue(rest));
        } else if (MatchKeyword(line, "Description", rest)) {
            info.Description = StripQuotes(reader.BracketedValue(rest));
        } else if (MatchKeyword(line, "RouteID", rest)) {
            info.RouteID = StripQuotes(reader.BracketedValue(rest));
        } else if (MatchKeyword(line, "Electrified", rest)) {
            // The bit is set but not cleared in this loop, so one non-zero value among several
            // such lines is enough; PType is then 0x8002. For the text keywords the last line
            // wins.
            if (IsNonZeroDecimal(StripQuotes(reader.BracketedValue(rest))))
                info.PType |= 0x8000;
        } else if (MatchKeyword(line, "Graphic", rest)) {
            info.Graphic = StripQuotes(reader.BracketedValue(rest));
        } else if (MatchKeyword(line, "LoadingScreen", rest)) {
            info.LoadingScreen = StripQuotes(reader.BracketedValue(rest));
        } else if (MatchKeyword(line, "Comment", rest)) {
            std::string version
                = GetCommentKeywordValue("Version", StripQuotes(reader.BracketedValue(rest)));
            // A later Comment that does not begin with a version leaves the one found earlier in
            // place.
            if (!version.empty())
                info.Version = std::move(version);
        }
    }
    // The loop ends in the same way at the end of the file and at a read error; only this test
    // tells them apart.
    if (reader.Failed()) {
        info = unread;
        return false;
    }
    ShowProgressDetail(Msg("STATUS_TEXT_LOADING_ROUTE") + " '" + info.Name + "'");
    reader.Close();
    return true;
}

bool ReadRoute(
    const Collection& roots, const std::string& folder, const std::string& file, RouteInfo& info)
{
    // A stored file that was cut short by a read error also falls through to the MSTS copy.
    if (ReadRouteFile(roots.StoreFolder, folder, file, info))
        return true;
    return ReadRouteFile(roots.MstsFolder, folder, file, info);
}

std::string GetCommentKeywordValue(const std::string& keyword, const std::string& comment)
{
    std::string found;
    if (StartsWithText(comment, "Version"))
        found = "Version";
    else if (StartsWithText(comment, "LanguageID"))
        found = "LanguageID";
    // Only the keyword at the very start counts: "LanguageID ( 9 ) Version ( 2 )" gives nothing
    // when asked for "Version".
    if (found.empty() || !SameText(found, keyword))
        return {};
    const std::string rest = Trim(SubText(comment, found.size()));
    // "( value )": the value runs from the parenthesis to the first closing one, so that a value
    // written without blanks loses nothing.
    if (rest.empty() || rest.front() != '(')
        return {};
    // In "( 2.1 )" the closing parenthesis is at 6, so 5 characters from position 1 are taken, "
    // 2.1 ", and trimmed to "2.1". With no closing parenthesis the value runs to the end of the
    // text.
    const size_t close = rest.find(')');
    return StripQuotes(Trim(SubText(rest, 1, close == std::string::npos ? close : close - 1)));
}

bool ReadServiceFile(const std::string& root, const std::string& path, ServiceInfo& info)
{
    ProcessMessagesIfBusy();
    // These zeros are also the marks for "not found yet" that the loop tests, so a reused record
    // must be set back to them before reading.
    info.TrainConfig = "0";
    info.PathID = "0";
    info.Name = "0";
    info.Folder = ExtractFileDir(path);
    info.FileName = ExtractFileName(path);

    // The service name comes from an activity or a traffic file.
    const std::optional<RelativePath> relative = RelativePath::Make(path);
    if (!relative)
        return false;
    MstsTextReader reader;
    if (!reader.OpenPath(JoinRoot(root, *relative)))
        return false;

    const ServiceInfo unread = info;
    bool complete = false;
    std::string line;
    std::string rest;
    // The flag is tested before the next line is fetched, so nothing after the third value is
    // read. Until then a repeated keyword replaces the earlier value.
    while (!complete && reader.NextLine(line)) {
        if (MatchKeyword(line, "Train_Config", rest))
            info.TrainConfig = StripQuotes(reader.BracketedValue(rest)) + ".con";
        else if (MatchKeyword(line, "PathID", rest))
            info.PathID = StripQuotes(reader.BracketedValue(rest)) + ".pat";
        else if (MatchKeyword(line, "Name", rest))
            info.Name = StripQuotes(reader.BracketedValue(rest));
        else
            continue;
        complete = info.TrainConfig != "0" && info.PathID != "0" && info.Name != "0";
    }
    if (reader.Failed()) {
        info = unread; // as a file that does not open
        return false;
    }
    ShowProgressDetail(Msg("STATUS_TEXT_LOADING_SERVICE") + " '" + PathBelowRoutes(path) + "'");
    reader.Close();
    return complete;
}

bool ReadService(const Collection& roots, const std::string& path, ServiceInfo& info)
{
    // An incomplete stored file is not filled up from the MSTS one: the second call resets the
    // values first, so the two copies do not mix.
    if (ReadServiceFile(roots.StoreFolder, path, info))
        return true;
    return ReadServiceFile(roots.MstsFolder, path, info);
}

bool ReadTrafficFile(
    const std::string& root, const std::string& path, TrafficInfo& info, StringList* services)
{
    ProcessMessagesIfBusy();
    info.Name.clear();
    info.Folder = ExtractFileDir(path);
    info.FileName = ExtractFileName(path);
    // For "Routes\USA1\TRAFFIC\T1.trf" two steps up give "Routes\USA1", so the prefix is
    // "Routes\USA1\SERVICES\".
    const std::string prefix = ExtractFileDir(info.Folder) + "\\SERVICES\\";

    // The traffic name comes from an activity.
    const std::optional<RelativePath> relative = RelativePath::Make(path);
    if (!relative)
        return false;
    MstsTextReader reader;
    if (!reader.OpenPath(JoinRoot(root, *relative)))
        return false;

    // Held back until the file has been read whole: one cut short by a read error counts as one
    // that does not open.
    std::string name;
    std::vector<std::string> named;
    std::string line;
    std::string rest;
    while (reader.NextLine(line)) {
        if (MatchKeyword(line, "Traffic_Definition", rest)) {
            name = LeadingTokenValue(rest);
        } else if (MatchKeyword(line, "Service_Definition", rest)) {
            if (services)
                named.push_back(prefix + LeadingTokenValue(rest) + ".srv");
        } else {
            continue;
        }
        // Reached only after a definition line. With a list the loop must go on to the end of the
        // file, as services may follow the name anywhere.
        if (!services && !name.empty())
            break;
    }
    if (reader.Failed())
        return false;
    reader.Close();
    info.Name = std::move(name);
    // The list is empty when the caller passed no services, so the null pointer is not used here.
    for (const std::string& service : named)
        services->Add(service);
    // A file that was read whole but holds no traffic name still counts as read; Name is then
    // empty.
    return true;
}

void ReadRouteExploreActivity(const Collection& roots, RouteInfo& info)
{
    auto file = OpenCacheFile(roots, RouteDataFileName(info.Folder));
    info.ExploreActivity = file->Ini.ReadString(EXPLORE_ACTIVITY_SECTION, "FileName", "");
    info.SetupDate = file->Ini.ReadInteger(EXPLORE_ACTIVITY_SECTION, "SetupDate", -1);
    CloseCacheFile(std::move(file));
}

void WriteRouteExploreActivity(const Collection& roots, const RouteInfo& info)
{
    auto file = OpenCacheFile(roots, RouteDataFileName(info.Folder));
    file->Ini.WriteString(EXPLORE_ACTIVITY_SECTION, "FileName", info.ExploreActivity);
    // The time of this call is written, not the record's SetupDate; the caller's record shows the
    // new date only after ReadRouteExploreActivity.
    file->Ini.WriteInteger(EXPLORE_ACTIVITY_SECTION, "SetupDate", ToDosDateTime(NowSeconds()));
    // Must be set before the file is handed over for closing; the reading function changes nothing
    // and leaves it alone.
    file->Modified = true;
    CloseCacheFile(std::move(file));
}

} // namespace quenby
