#include "content/activity_reader.h"

#include "content/activity_file.h"
#include "content/consist_file.h"
#include "content/route_readers.h"
#include "core/collection.h"
#include "core/data_files.h"
#include "core/messages.h"
#include "core/msts_text.h"
#include "core/program_identity.h"
#include "core/reader_file.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/string_list.h"
#include "core/text.h"
#include "platform/case_fold.h"
#include "platform/file_system.h"
#include "platform/relative_path.h"

#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace quenby {

namespace {

    std::string ServicesPrefix(const std::string& routeFolder)
    {
        return routeFolder + "\\SERVICES\\";
    }

    std::string TrafficFilePath(const ActivityInfo& info)
    {
        return ExtractFileDir(info.Folder) + "\\TRAFFIC\\" + info.Traffic + ".trf";
    }

    // The traffic file's date in the MSTS folder; -1 when it is missing or its name would leave
    // the root. Dated from the cache's scans when they hold its folder.
    int32_t TrafficFileDate(
        const Collection& roots, const ActivityInfo& info, const CacheFileInfo& activityCache)
    {
        const std::optional<RelativePath> relative = RelativePath::Make(TrafficFilePath(info));
        if (!relative)
            return -1;
        const std::string path = JoinRoot(roots.MstsFolder, *relative);
        return ReaderFile(activityCache, path).Age();
    }

    // What follows the services prefix: the service's own name with ".srv". Only that is cached,
    // so that a name with folder parts comes back as it was read.
    std::string ServiceCacheName(const std::string& service, const std::string& prefix)
    {
        if (StartsWithText(service, prefix))
            return service.substr(prefix.size());
        return ExtractFileName(service);
    }

    void WriteSection(IniFile& ini, const std::string& section, const ActivityInfo& info,
        const std::string& routeFolder, const ActivityFileLists& lists, int32_t age)
    {
        if (ini.SectionExists(section))
            ini.EraseSection(section);
        ini.WriteString(section, "Name", info.Name);
        if (!info.Traffic.empty()) {
            ini.WriteString(section, "Traffic", info.Traffic);
            ini.WriteInteger(section, "TrafficDate", info.TrafficDate);
        }
        ini.WriteBool(section, "LooseStock", info.LooseStock);
        if (Program().ExtendedActivityCache) {
            const std::string prefix = ServicesPrefix(routeFolder);
            ini.WriteString(section, "PlayerSrv",
                info.PlayerSrv.empty() ? std::string() : ServiceCacheName(info.PlayerSrv, prefix));
            ini.WriteString(section, "PathID", info.PathID);
            StringList once;
            once.SetSorted(true);
            once.SetDuplicates(StringList::Duplicates::Ignore);
            for (const std::string& service : lists.Services)
                once.Add(service);
            ini.WriteInteger(section, "SvcCount", once.Count());
            for (int i = 0; i < once.Count(); ++i)
                ini.WriteString(section, "Svc" + IntToStr(i), ServiceCacheName(once[i], prefix));
            once.Clear();
            for (const StockReference& loose : lists.Stock)
                once.Add(loose.StockId);
            ini.WriteInteger(section, "StkCount", once.Count());
            for (int i = 0; i < once.Count(); ++i)
                ini.WriteString(section, "Stk" + IntToStr(i), once[i]);
        }
        ini.WriteInteger(section, "FileDate", age);
    }

    // Appends <prefix><value of key N> for N below the stored count. A negative count is an
    // internal error; a damaged section ends at its first missing key rather than running on
    // to a count that a broken file may make huge.
    void AppendCachedEntries(const IniFile& ini, const IniFile::SectionRef& section,
        const std::string& countKey, const std::string& entryKey, const std::string& prefix,
        int errorLine, StringList& list)
    {
        const int count = ini.ReadInteger(section, countKey, -1);
        if (count < 0) {
            ShowInternalError("ListProcess", errorLine, IntToStr(count));
            return;
        }
        for (int i = 0; i < count; ++i) {
            const std::string key = entryKey + IntToStr(i);
            if (!ini.ValueExists(section, key))
                break;
            std::string entry = prefix;
            entry.append(ini.ReadStringView(section, key, ""));
            list.Add(entry);
        }
    }

    StringList SortedOnce()
    {
        StringList list;
        list.SetSorted(true);
        list.SetDuplicates(StringList::Duplicates::Ignore);
        return list;
    }

    // The activity's services against the traffic file's (sorted, each once).
    bool ServicesAgree(
        const ActivityInfo& info, const StringList& services, const StringList& traffic)
    {
        StringList own = SortedOnce();
        for (const std::string& service : services) {
            if (!traffic.Contains(service) && !SameText(service, info.PlayerSrv))
                return false;
            own.Add(service);
        }
        for (const std::string& service : traffic)
            if (!own.Contains(service))
                return false;
        return true;
    }

    // The services of the traffic files read while the activity cache is open: the activities
    // of a route are compared with the same one or two traffic files.
    struct TrafficServices {
        int32_t age = -1;
        // The services folded, as the sorted list's lookups ignoring case compare them.
        std::unordered_set<std::string> folded;
    };

    // ServicesAgree against the folded services of a traffic file, by hashing rather than by
    // searching sorted lists: the same answer.
    bool ServicesAgreeFolded(const ActivityInfo& info, const StringList& services,
        const std::unordered_set<std::string>& traffic)
    {
        const std::string player = FoldCase(info.PlayerSrv);
        std::unordered_set<std::string> own;
        own.reserve(static_cast<size_t>(services.Count()));
        for (const std::string& service : services) {
            std::string folded = FoldCase(service);
            if (!traffic.count(folded) && folded != player)
                return false;
            own.insert(std::move(folded));
        }
        for (const std::string& service : traffic)
            if (!own.count(service))
                return false;
        return true;
    }

    struct TrafficMemo final : CacheReaderMemo {
        std::unordered_map<std::string, TrafficServices> byPath; // full path as read
    };

    TrafficMemo& MemoOf(CacheFileInfo& activityCache)
    {
        if (auto* memo = dynamic_cast<TrafficMemo*>(activityCache.ReaderMemo.get()))
            return *memo;
        auto memo = std::make_unique<TrafficMemo>();
        TrafficMemo& result = *memo;
        activityCache.ReaderMemo = std::move(memo);
        return result;
    }

    // CheckTrafficServices with the traffic file read once while the cache is open and again
    // only when its date (trafficAge, just taken) changes; the answer is that of a fresh read.
    bool CheckTrafficServicesOnce(const Collection& roots, const ActivityInfo& info,
        const StringList& services, CacheFileInfo& activityCache, int32_t trafficAge)
    {
        if (trafficAge == -1)
            return CheckTrafficServices(roots, info, services);
        const std::string relative = TrafficFilePath(info);
        TrafficServices& read = MemoOf(activityCache).byPath[roots.MstsFolder + "\\" + relative];
        if (read.age != trafficAge) {
            StringList traffic = SortedOnce();
            TrafficInfo trafficInfo;
            if (!ReadTrafficFile(roots.MstsFolder, relative, trafficInfo, &traffic)) {
                read.age = -1;
                return true;
            }
            read.folded.clear();
            for (const std::string& service : traffic)
                read.folded.insert(FoldCase(service));
            read.age = trafficAge;
        } else {
            // As the read it stands for would.
            ProcessMessagesIfBusy();
        }
        return ServicesAgreeFolded(info, services, read.folded);
    }

} // namespace

namespace {

    void ClearActivity(ActivityInfo& info)
    {
        info.Name.clear();
        info.Traffic.clear();
        info.LooseStock = false;
        info.TrafficDate = -1;
        info.AsvOutdated = false;
        info.PathID.clear();
        info.PathExists = false;
        info.PlayerSrv.clear();
        info.RouteID.clear();
        info.Description.clear();
        info.Briefing.clear();
        info.StartTime = 0;
        info.Season = 0;
        info.Weather = 0;
        info.Difficulty = 0;
        info.Duration = 0;
    }

    // The file values a parse gives, from a parse of the same bytes.
    void TakeParsed(ActivityInfo& parsed, ActivityInfo& info)
    {
        info.Name = std::move(parsed.Name);
        info.Description = std::move(parsed.Description);
        info.PlayerSrv = std::move(parsed.PlayerSrv);
        info.PathID = std::move(parsed.PathID);
        info.Traffic = std::move(parsed.Traffic);
        info.RouteID = std::move(parsed.RouteID);
        info.Briefing = std::move(parsed.Briefing);
        info.StartTime = parsed.StartTime;
        info.Season = parsed.Season;
        info.Weather = parsed.Weather;
        info.Difficulty = parsed.Difficulty;
        info.Duration = parsed.Duration;
    }

} // namespace

ParsedActivity ActivityParseSeed(const ItemSet& item)
{
    ParsedActivity seed;
    seed.Info.Folder = item.Folder;
    seed.Info.FileName = item.FileName;
    return seed;
}

bool ParseActivityBytes(std::string_view bytes, ParsedActivity& parsed)
{
    MstsTextReader reader;
    reader.OpenView(bytes);
    ParseActivityFile(reader, ExtractFileDir(parsed.Info.Folder), parsed.Info, parsed.Lists);
    return !reader.Failed();
}

bool ReadActivityFile(const Collection& roots, const std::string& root, const ItemSet& item,
    CacheFileInfo& activityCache, ActivityInfo& info, StringList* services, StringList* stock)
{
    return ReadActivityFileParsed(roots, root, item, activityCache, info, services, stock, nullptr);
}

bool ReadActivityFileParsed(const Collection& roots, const std::string& root, const ItemSet& item,
    CacheFileInfo& activityCache, ActivityInfo& info, StringList* services, StringList* stock,
    ParsedActivity* parsedAhead)
{
    ProcessMessagesIfBusy();
    ClearActivity(info);
    info.Folder = item.Folder;
    info.FileName = item.FileName;

    const std::string section = info.Folder + "\\" + info.FileName;
    // The item may come from a list or scenario file.
    const std::optional<RelativePath> relative = RelativePath::Make(section);
    if (!relative)
        return false;
    const std::string path = JoinRoot(root, *relative);
    ReaderFile source(activityCache, path);
    const int32_t age = source.Age();
    if (age == -1)
        return false;
    const std::string routeFolder = ExtractFileDir(info.Folder);

    if (info.ForceParse) {
        const int32_t asvAge = FileDosDateTime(ChangeFileExt(path, ".ASV"));
        // Compared as date-times: unsigned, so that the year bits order them.
        if (asvAge != -1 && static_cast<uint32_t>(age) > static_cast<uint32_t>(asvAge))
            info.AsvOutdated = true;
    }

    IniFile& ini = activityCache.Ini;
    // Found again by name once the section has been rewritten.
    const IniFile::SectionRef entry = ini.FindSection(section);
    bool stale = ini.ReadInteger(entry, "FileDate", -1) != age
        || !ini.ValueExists(entry, "LooseStock")
        || (Program().ExtendedActivityCache && !ini.ValueExists(entry, "SvcCount"));

    bool parsed = false;
    if (info.ForceParse || stale) {
        MstsTextReader reader;
        ActivityFileLists lists;
        bool whole = true;
        if (parsedAhead && source.WithinPathLimit()) {
            TakeParsed(parsedAhead->Info, info);
            lists = std::move(parsedAhead->Lists);
        } else if ((whole = source.Open(reader))) {
            // Cut short by a read error, the file counts as one that does not open: what was
            // read of it is not an activity.
            const ActivityInfo unread = info;
            ParseActivityFile(reader, routeFolder, info, lists);
            whole = !reader.Failed();
            reader.Close();
            if (!whole)
                info = unread;
        }
        if (whole) {
            if (services)
                for (const std::string& service : lists.Services)
                    services->Add(service);
            for (const StockReference& loose : lists.Stock) {
                ShowFoundStock(loose);
                if (stock)
                    stock->Add(loose.StockId);
            }
            info.LooseStock = !lists.Stock.empty();

            if (!info.Traffic.empty()) {
                const int32_t stored = ini.ReadInteger(entry, "TrafficDate", -1);
                info.TrafficDate = stored;
                const int32_t trafficAge = TrafficFileDate(roots, info, activityCache);
                if (trafficAge != stored || stale) {
                    info.TrafficDate = CheckTrafficServicesOnce(
                                           roots, info, lists.Services, activityCache, trafficAge)
                        ? trafficAge
                        : -1;
                    if (info.TrafficDate != stored)
                        stale = true;
                }
            }
            if (stale) {
                WriteSection(ini, section, info, routeFolder, lists, age);
                activityCache.Modified = true;
            }
            ShowProgressDetail(
                Msg("STATUS_TEXT_LOADING_ACTIVITY") + " '" + PathBelowRoutes(section) + "'");
            if (info.Name.empty())
                info.Name = info.FileName;
            parsed = true;
        } else if (stale) {
            // Nothing current to answer from: reporting it as read would pass it off as an
            // activity that needs no services and no stock.
            return false;
        }
    }

    if (!(info.ForceParse && parsed)) {
        info.Name.assign(ini.ReadStringView(entry, "Name", ""));
        info.Traffic.assign(ini.ReadStringView(entry, "Traffic", ""));
        info.LooseStock = ini.ReadInteger(entry, "LooseStock", 0) != 0;
        info.TrafficDate = ini.ReadInteger(entry, "TrafficDate", -1);
        if (Program().ExtendedActivityCache) {
            const std::string prefix = ServicesPrefix(routeFolder);
            info.PlayerSrv = prefix;
            info.PlayerSrv.append(ini.ReadStringView(entry, "PlayerSrv", ""));
            info.PathID.assign(ini.ReadStringView(entry, "PathID", ""));
            if (services)
                AppendCachedEntries(ini, entry, "SvcCount", "Svc", prefix, 378, *services);
            if (stock)
                AppendCachedEntries(ini, entry, "StkCount", "Stk", "", 390, *stock);
        }
    }

    if (info.ForceParse) {
        // The path name comes from the activity file.
        if (const auto pathFile = RelativePath::Make(routeFolder + "\\PATHS\\" + info.PathID))
            info.PathExists = FileExists(JoinRoot(roots.StoreFolder, *pathFile))
                || FileExists(JoinRoot(roots.MstsFolder, *pathFile));
    }
    return true;
}

bool ReadActivity(const Collection& roots, const ItemSet& item, CacheFileInfo& activityCache,
    ActivityInfo& info, StringList* services, StringList* stock)
{
    if (ReadActivityFile(roots, roots.StoreFolder, item, activityCache, info, services, stock))
        return true;
    return ReadActivityFile(roots, roots.MstsFolder, item, activityCache, info, services, stock);
}

bool CheckTrafficServices(
    const Collection& roots, const ActivityInfo& info, const StringList& services)
{
    StringList traffic = SortedOnce();
    TrafficInfo trafficInfo;
    if (!ReadTrafficFile(roots.MstsFolder, TrafficFilePath(info), trafficInfo, &traffic))
        return true;
    return ServicesAgree(info, services, traffic);
}

} // namespace quenby
