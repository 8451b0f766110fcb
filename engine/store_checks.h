#pragma once
// The checks of the wanted paths, consists and stock that run before anything moves: faults that
// make the simulator fail or misbehave are reported in the Information pane, as errors or
// warnings, and the items concerned go to the error items. An error makes the survey fail; a
// warning never does.

#include "engine/wanted_lists.h"

namespace quenby {

struct CacheFileInfo;
struct ConsistInfo;

// Adds the path of every readable player service to the player paths. True when every one
// exists in either folder; a service that cannot be read is passed over (the survey has reported
// it).
bool CheckPlayerPaths(
    const StringList& playerServices, StringList& playerPaths, WantedLists& lists);
// Reports every wanted path whose TrPathName differs from its file name, by its path-cache
// section: an error for a player path, a warning for a path of AI traffic. True when no player
// path's name differs.
bool CheckPathNames(
    const StringList& paths, const StringList& playerPaths, const CacheFileInfo& pathCache);
// Warnings for a consist just read: a train configuration that differs from its file name, a
// driveable consist whose first engine has no cab view or whose engine name differs.
void ReportConsistProblems(const ItemSet& consistItem, const ConsistInfo& consist,
    WantedLists& lists, bool suppressWarnings);
// Reads every wanted stock file (storage folder first): a missing one is an error and leaves the
// stock files; a found one adds its folder to the stock folders. True when every stock file was
// found and no engine's Wagon name differs from its file name.
bool CheckStockItems(WantedLists& lists, CacheFileInfo& stockCache, bool suppressWarnings);

} // namespace quenby
