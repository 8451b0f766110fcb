#pragma once
// The parse of one activity file into its record, apart from the activity cache and the traffic
// comparison: it reads the lines and touches nothing else.

#include "content/activity_reader.h"
#include "content/consist_file.h"
#include "core/string_list.h"

#include <string>
#include <string_view>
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

// What a parse of an activity file gave, for a parse ahead of its read.
struct ParsedActivity {
    ActivityInfo Info;
    ActivityFileLists Lists;
};
// What the parse of the item's file starts from, as ReadActivityFile starts it.
ParsedActivity ActivityParseSeed(const ItemSet& item);
// The parse ReadActivityFile makes of the file, from its bytes and the seed, touching nothing else
// (so it may run on any thread); false when the bytes give no activity.
bool ParseActivityBytes(std::string_view bytes, ParsedActivity& parsed);

} // namespace quenby
