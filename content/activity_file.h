#pragma once
// The parse of one activity file into its record, apart from the activity cache and the traffic
// comparison: it reads the lines and touches nothing else.

#include "content/activity_reader.h"
#include "content/consist_file.h"
#include "core/string_list.h"

#include <string>
#include <vector>

namespace quenby {

class MstsTextReader;

// What an activity names besides its own values, in file order, duplicates kept.
struct ActivityFileLists {
    StringList Services; // <route folder>\SERVICES\<name>.srv, the player's service excepted
    std::vector<StockReference> Stock; // the loose stock
};

// Reads the open file to its end into info's file values (Name and Description only while they
// are empty, so the caller clears them; PlayerSrv, PathID, Traffic, RouteID, Briefing, the times,
// Season, Weather, Difficulty) and into lists. routeFolder is the folder above ACTIVITIES.
void ParseActivityFile(MstsTextReader& reader, const std::string& routeFolder, ActivityInfo& info,
    ActivityFileLists& lists);

} // namespace quenby
