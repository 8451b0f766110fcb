#pragma once
// The flat item lists the program works on: every consist, stock item and path of the two
// folders, the paths of one route and the routes. The builders read each item through the
// readers, so building a list also brings the item caches up to date. Nothing here moves a file. An
// item that is found in neither folder is reported as an error entry in the Information pane, left
// out of the list and, when the caller gives a missing list, named in it.
//
// Name lists handed in are sorted, without duplicates, ignoring case (a name present in both
// folders is read once); the builders go through them in that order.

#include "core/item_set.h"
#include "core/record_lists.h"
#include "core/string_list.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quenby {

struct CacheFileInfo;
struct Collection;
struct ContentScope;

// The builders append to the caller's list and then sort the whole of it (SortItemList), items
// that were there before included. Each name is looked for in the storage folder first, then in
// the MSTS folder; StoreInd tells which answered. True when every name was found. The force flag
// parses every file again instead of taking it from its cache section.
//
// Consists: names are bare file names in TRAINS\CONSISTS; the caches are the open CACHECON.QBC
// and CACHESTK.QBC.
bool BuildConsistItems(ContentScope& scope, RecordList<ItemSet>& items, const StringList& names,
    CacheFileInfo& consistCache, CacheFileInfo& stockCache, bool force, StringList* missing);
// Stock: names are stock ids (<stock folder>\<file>, relative to TRAINS\TRAINSET).
bool BuildStockItems(ContentScope& scope, RecordList<ItemSet>& items, const StringList& ids,
    CacheFileInfo& stockCache, bool force, StringList* missing);
// Paths: names are Routes\<route>\PATHS\<file>; the cache is the open CACHEPAT.QBC. The missing
// list gets <folder>\<file>.
bool BuildPathItems(ContentScope& scope, RecordList<ItemSet>& items, const StringList& names,
    CacheFileInfo& pathCache, bool force, StringList* missing);

// Every consist, every stock item, every path of both folders. The cache sections of items that
// exist in neither folder are erased first. Consists and stock come with PLevel 3 and expect an
// empty list; paths come with PLevel 2. Always true.
//
// Stock that the consists name and the stock cache lacks is looked up and entered into the stock
// cache, and when any was found the consists are read once more so that they are classed by it;
// stock found nowhere is reported once and named in the missing list.
bool BuildAllConsistItems(
    ContentScope& scope, RecordList<ItemSet>& items, bool force, StringList* missing);
bool BuildAllStockItems(
    ContentScope& scope, RecordList<ItemSet>& items, bool force, StringList* missing);
bool BuildAllPathItems(
    ContentScope& scope, RecordList<ItemSet>& items, bool force, StringList* missing);
// The paths of one route folder (Routes\<route>), PLevel 2; no cache section is erased. True.
bool BuildRoutePathItems(ContentScope& scope, RecordList<ItemSet>& items,
    const std::string& routeFolder, bool force, StringList* missing);

// One item per route folder whose .trk reads: the MSTS folder is asked first, and the storage
// folder only when the MSTS folder holds no .trk for it. Neither sorted nor given a PLevel: the
// callers do both.
void BuildRouteItems(const Collection& roots, RecordList<ItemSet>& items);

// Adds the subfolders of <root>\Routes that hold a .trk in the MSTS folder or, failing that, in
// the storage folder (both are asked whichever root is listed). Prefix "0" adds bare names, any
// other prefix + "\" + name. The list's own settings decide order and duplicates. True.
bool ListRouteFolders(
    const Collection& roots, StringList& list, const std::string& root, const std::string& prefix);
// Adds Routes\<route><subfolder>\<file> for every file of one kind (PTYPE_ROUTE, PTYPE_ACTIVITY,
// PTYPE_SERVICE, PTYPE_PATH or PTYPE_TRAFFIC) in the routes of the root. Any other kind is an
// internal error shown in an error box; nothing is added.
void ListRouteFilesByType(
    const Collection& roots, uint32_t kind, StringList& list, const std::string& root);

// Both lists in SortItemList order. Marks PTYPE_USED_IN_ROUTE on each target item that the
// reference holds too (by FileName with ViewByFileName, else by Description, ignoring case), one
// to one, and clears it on every other target item. True.
bool MarkItemsInList(const RecordList<ItemSet>& reference, RecordList<ItemSet>& target);

// Brings a saved list of routes, or of the activities of one route, in line with the current
// list of the same items: afterwards it holds exactly the current items, matched by Folder and
// FileName, with Description and PType taken from the current item and the saved PLevel,
// StoreInd, Extra1 and Extra2 kept wherever the item was saved. Both lists end up in
// CompareItemsByFileName order. True when the saved list changed.
bool MergeScenarioItems(RecordList<ItemSet>& saved, RecordList<ItemSet>& current);

// Shared by the builders of items: an error entry in the Information pane for an item found in
// neither folder, its text for a kind ("... not found"), and a name list sorted without
// duplicates, ignoring case.
namespace item_lists {
    void ReportNotFound(const ItemSet* item, const std::string& text);
    std::string NotFoundText(const char* typeKey);
    StringList NameList();
} // namespace item_lists

} // namespace quenby
