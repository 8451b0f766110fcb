#pragma once
// The reader of activity files (.act in a route's ACTIVITIES folder), the activity cache
// CACHESCN.QBC, and the comparison of an activity's traffic services with the route's traffic file.

#include "core/item_set.h"

#include <cstdint>
#include <string>

namespace quenby {

struct CacheFileInfo;
struct Collection;
struct ParsedActivity;
class StringList;

inline const std::string ACTIVITY_CACHE_FILE = "CACHESCN.QBC";

// One activity. The caller sets ForceParse; every other field is written by each read.
struct ActivityInfo {
    std::string Name;
    std::string Folder; // the route's activities folder, as in the item
    std::string FileName; // the .act file name, as in the item
    std::string Traffic; // traffic definition name; empty when none
    bool LooseStock = false;
    // DOS date-time of the route's traffic file in the MSTS folder when its services agree with
    // the activity's; -1 when they disagree, the file is missing or there is no traffic.
    int32_t TrafficDate = -1;
    bool AsvOutdated = false; // forced reads: the .act is newer than the .ASV beside it
    bool ForceParse = false; // read the file itself, return its values, make the two tests
    std::string PathID; // PathID + ".pat"
    bool PathExists = false; // forced reads: <route>\PATHS\<PathID> exists in either folder
    std::string PlayerSrv; // <route folder>\SERVICES\<name>.srv
    std::string RouteID;
    std::string Description;
    std::string Briefing;
    double StartTime = 0; // fraction of a day
    int32_t Season = 0;
    int32_t Weather = 0;
    int32_t Difficulty = 0;
    double Duration = 0; // fraction of a day
};

// Reads <root>\<item.Folder>\<item.FileName> against the open activity cache. Services
// (<route folder>\SERVICES\<name>.srv, the player's excepted) and loose-stock ids are appended to
// the caller's lists as they are met. A stale cache section is rewritten and the cache marked
// modified. True when the file exists under the root and was parsed or answered from a current
// section; false when it does not exist, its name would leave the root, or it cannot be read and
// no current section answers for it (a survey must not take it for an activity needing nothing).
// The traffic file is looked for in the MSTS folder of roots, the path in both.
bool ReadActivityFile(const Collection& roots, const std::string& root, const ItemSet& item,
    CacheFileInfo& activityCache, ActivityInfo& info, StringList* services, StringList* stock);
// ReadActivityFile with what a parse ahead made of the file under root (ParseActivityBytes), taken
// in place of the parse when the file is parsed; it is left emptied.
bool ReadActivityFileParsed(const Collection& roots, const std::string& root, const ItemSet& item,
    CacheFileInfo& activityCache, ActivityInfo& info, StringList* services, StringList* stock,
    ParsedActivity* parsedAhead);
// The storage folder first, then the MSTS folder; each attempt starts afresh.
bool ReadActivity(const Collection& roots, const ItemSet& item, CacheFileInfo& activityCache,
    ActivityInfo& info, StringList* services, StringList* stock);

// Whether the activity's services (full relative paths) agree with those of its traffic file in
// the MSTS folder; the player's service may stand in the activity alone. True when the traffic
// file cannot be opened.
bool CheckTrafficServices(
    const Collection& roots, const ActivityInfo& info, const StringList& services);

} // namespace quenby
