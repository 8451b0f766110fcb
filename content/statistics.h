#pragma once
// The content statistics: how many routes, activities, services, paths, consists, engines and
// wagons lie under one root (the MSTS folder or the storage folder).

#include <string>

namespace quenby {

struct Collection;

struct StatisticsInfo {
    int RouteCount = 0; // .trk in <root>\Routes and one level down
    int ActivityCount = 0; // .act directly in each route's Activities folder
    int ServiceCount = 0; // .srv directly in each route's Services folder
    int PathCount = 0; // .pat directly in each route's Paths folder
    int ConsistCount = 0; // .con directly in TRAINS\CONSISTS
    int EngineCount = 0; // .eng directly in each folder of TRAINS\TRAINSET
    int WagonCount = 0; // .wag directly in each folder of TRAINS\TRAINSET
};

// Overwrites every count. A missing folder counts 0. The route folders are those that hold a
// .trk in the MSTS folder or the storage folder.
void CountContentFiles(const Collection& roots, StatisticsInfo& info, const std::string& root);

// Thousands separators, right-aligned in 11 characters; a longer number is not cut.
std::string FormatCount(int count);

} // namespace quenby
