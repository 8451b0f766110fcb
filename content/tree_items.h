#pragma once
// The items of the object tree as one flat list in tree order, where an item's PLevel is its
// depth (a node's parent is the last item before it with a smaller level): the Global Settings
// heading with the global named lists, the Routes heading, and per route the route, its
// Activities heading and activities, and its named lists. Built from what lies in the two
// folders, or from a scenario brought in line with it.
//
// In tree form only the first entry of each list is read (marked PTYPE_FIRST_ENTRY_ONLY); the
// tree reads the rest when the list is opened. In flat form there are no list headings or list
// nodes, every entry is read, and each entry keeps the PLevel it would have under its heading.
//
// Every builder appends to the caller's list. A route folder or a list file name that would leave
// its root is reported in the Information pane and never opened.

#include "core/item_set.h"
#include "core/record_lists.h"

#include <cstdint>
#include <string>

namespace quenby {

struct CacheFileInfo;
struct Collection;
struct ContentScope;
class StringList;

// The Simulation/Maintenance tab of the Classic page; any other value gives no list sections.
inline constexpr int LIST_MODE_SIMULATION = 0;
inline constexpr int LIST_MODE_MAINTENANCE = 1;
inline constexpr int LIST_MODE_BOTH = 100;

// The list kinds shown for the global settings and for a route in a list mode.
uint32_t GlobalListKinds(int listMode);
uint32_t RouteListKinds(int listMode);

// The whole tree from the two folders; sets TreeSynchronised. Routes and activities come sorted
// by SortItemList. Without activities, the routes have no Activities heading.
void BuildTreeItems(ContentScope& scope, RecordList<ItemSet>& items, int listMode, bool treeForm,
    bool withActivities);

// The tree from a scenario file ("0" for none) or from a source list copied from another tree
// (then nothing is merged): its routes, and their activities, with the saved wanted states,
// brought in line with what exists. True when the scenario had to be changed: a saved route or
// activity gone, one added, or a name that changed. A missing or refused file gives what exists,
// all as new. The global settings are always built from the folders. TreeSynchronised is left
// alone.
bool BuildTreeItemsFromScenario(ContentScope& scope, RecordList<ItemSet>& items,
    const std::string& scenarioPath, const RecordList<ItemSet>* source, int listMode,
    bool treeForm);

// The Activities heading and the activities of one route (Routes\<route>), from the two folders
// (the MSTS folder answers first) or, with a source list, from it; with a scenario path other
// than "0" the scenario's activities of the route are merged in. The program's temporary explore
// files of the route are deleted on the way. The activity cache is the open CACHESCN.QBC. True
// when the scenario's activities had to be changed.
bool BuildRouteActivityItems(const Collection& roots, RecordList<ItemSet>& items,
    const std::string& routeFolder, CacheFileInfo& activityCache, const std::string& scenarioPath,
    const RecordList<ItemSet>* source);

void AddGlobalSettingsHeading(RecordList<ItemSet>& items);

// The list headings, list nodes and entries of every kind in the mask for one owner: a route
// folder, or "TRAINS\CONSISTS" for the global settings (whose stock lists belong to
// "TRAINS\TRAINSET"). Kinds in the order explore consists, maintenance consists, maintenance
// stock, explore paths, maintenance paths.
void AddListSections(ContentScope& scope, RecordList<ItemSet>& items,
    const std::string& ownerFolder, uint32_t kindMask, bool treeForm, CacheFileInfo& stockCache,
    CacheFileInfo& consistCache, CacheFileInfo& pathCache);

// One registered list of a kind: in tree form the kind's heading (for index 0) and, when several
// lists are registered, the list's node; then its entries. Registered lists are the lines of
// GetRouteLists (<list file>=<state>,<name>). The items go in at the insertion position, or at
// the end for -1.
void AddListSectionItems(ContentScope& scope, RecordList<ItemSet>& items, uint32_t listKind,
    const std::string& ownerFolder, const StringList& registeredLists, int index,
    CacheFileInfo& consistCache, CacheFileInfo& stockCache, CacheFileInfo& pathCache, int insertAt,
    bool treeForm);

} // namespace quenby
