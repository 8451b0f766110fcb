#pragma once
// Content lists shared by the whole program. They start empty and are filled by the cache builds;
// the shell frees them when the main window closes.

#include "content/content_scope.h"
#include "core/item_set.h"
#include "core/record_lists.h"
#include "core/shared_state.h"

#include <cstdint>
#include <string>

namespace quenby {

extern RecordList<ItemSet> StockCacheList; // every stock item of both folders
extern RecordList<ItemSet> ConsistCacheList; // every consist of both folders
extern RecordList<ItemSet> PathCacheList; // all paths, or the paths of the chosen Easy route

// A scope for one operation over the program's collection and this run's lot numbers: what an
// operation started from the user interface hands to the readers and builders.
inline ContentScope ProgramContentScope() { return { ProgramCollection(), Program().Lots }; }

// --- Explore set-up ------------------------------------------------------------------------------
// The explore session that the Easy page sets up; the survey follows its consist and player path.

// One explore set-up, as generated and as kept in a route's register of explore saves.
struct ExploreActivitySaveInfo {
    int32_t SaveNumber = 0; // 1 to 998 in the register; -1 for a new explore that has none yet
    std::string Name; // the base activity's name
    std::string Folder; // the base activity's folder, relative to either root
    std::string FileName; // the base activity's file name
    double SavedDate = 0; // time of the saved game (days since 30 December 1899)
    std::string ConsistFileName; // bare .con file name in TRAINS\CONSISTS; empty when none
    std::string PlayerPathFileName; // <path folder>\<file>.pat; empty when none
    bool LooseStock = false;
    bool AITraffic = false;
    double StartTime = 0; // only the time of day counts
    int32_t Season = 0; // 0 to 3
    int32_t Weather = 0; // 0 to 2
};

inline ExploreActivitySaveInfo ExploreSetup;
// The base activity of the explore being set up: an item of the object tree, not owned; null when
// no explore is set up.
inline ItemSet* ExploreBaseActivityItem = nullptr;

} // namespace quenby
