#pragma once
// The Easy page's lists, worked out from the object tree and the item lists: the routes, a
// route's activities, the locomotives and the consists they lead, the path starts and ends, the
// base-activity choices, and what enables "Explore". Each list comes with its map from rows back
// to tree nodes (absolute indexes in display order) or to the item list it was taken from.

#include "content/content_scope.h"
#include "content/object_tree.h"
#include "core/collection.h"
#include "core/item_set.h"
#include "core/record_lists.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quenby {

// Rows of one list and, for each row, the index it stands for (-1 for a row that stands for
// nothing, such as the blank first base-activity choice).
struct EasyRows {
    std::vector<std::string> Texts;
    std::vector<int> Map;
    int Count() const { return static_cast<int>(Texts.size()); }
};

// Locomotive sources of "All Locos Index".
inline constexpr int EASY_SOURCE_ALL = 0;
inline constexpr int EASY_SOURCE_EXPLORE_LISTS = 1; // the global settings' and the route's
inline constexpr int EASY_SOURCE_ROUTE_LISTS = 2;
inline constexpr int EASY_SOURCE_USED_IN_ROUTE = 3;

// nodes: the tree in display order (NodesInDisplayOrder).
// Every route node (not a heading) by its Description.
EasyRows ListEasyRoutes(const std::vector<ObjectTreeNode*>& nodes);
// The activities whose folder, less its last part, is the route's folder (ignoring case).
EasyRows ListEasyActivities(const std::vector<ObjectTreeNode*>& nodes, const ItemSet& route);
// The blank row, then the activities met walking on from the route node while the nodes' folders
// lie inside the route's folder (a following route whose name begins with this one's is not).
EasyRows ListExploreActivityChoices(const std::vector<ObjectTreeNode*>& nodes, int routeIndex);

// The lead-engine names (Extra1) of the driveable consists without any of the excluded bits,
// sorted, once each ignoring case.
std::vector<std::string> CollectEasyLocomotiveNames(
    const RecordList<ItemSet>& consists, uint32_t excluded);
// Bits of consists not offered on a route: electric locomotives where it is not electrified.
uint32_t EasyExcludedBits(const ItemSet& route);
// The driveable consists of all consists whose lead engine is the locomotive (ignoring case),
// except those whose engine name differs from their file's; Map indexes all. With source, only
// those whose file is among its entries (ignoring case).
EasyRows ListEasyConsists(const RecordList<ItemSet>& all, const std::string& locomotive,
    const RecordList<ItemSet>* source);
// The start names of the route's player paths, sorted, once each ignoring case.
std::vector<std::string> ListEasyStartPoints(
    const RecordList<ItemSet>& paths, const ItemSet& route);
// One row per player path from the start (ignoring case), its end as the text; Map indexes paths.
EasyRows ListEasyDestinations(const RecordList<ItemSet>& paths, const std::string& start);

// The consists a locomotive source offers, appended to target as copies carrying the consist's
// property bits from the consist cache. Source 1: the activated explore-mode consist lists of the
// global settings and of the route; 2: the route's only; 3: the consists the services of the
// route's activities run (routeNode is then read). Any other source adds nothing.
void CollectEasyConsistSource(
    ContentScope& scope, RecordList<ItemSet>& target, ObjectTreeNode* routeNode, int source);

// The stock id (relative to TRAINS\TRAINSET) of the consist's first engine, read from its file in
// the storage folder, else in the MSTS folder; empty when neither holds a file of that name, the
// file names no engine or the name would leave TRAINS\CONSISTS.
std::string ReadLeadEngineId(const Collection& roots, const std::string& consistFileName);

// Whether a new explore may start with the consist: it names itself by its file name and its lead
// engine has a cab.
bool ConsistCanLeadExplore(const ItemSet& consist);

} // namespace quenby
