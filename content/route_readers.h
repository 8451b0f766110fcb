#pragma once
// The readers of a route's .trk file, of service (.srv) and traffic (.trf) files, and the route's
// explore-mode base activity kept in its ROUTE.QBC. None of these files is cached.

#include <cstdint>
#include <string>

namespace quenby {

class StringList;
struct Collection;

inline const std::string ROUTE_DATA_FILE = "ROUTE.QBC";
inline const std::string EXPLORE_ACTIVITY_SECTION = "Explore Mode Activity";

// One route. Built and freed by its user.
struct RouteInfo {
    int32_t PType = 0; // 2, plus 0x8000 when electrified
    std::string Name; // the last part of the route folder when the file names none
    std::string Description;
    std::string Folder; // relative to a root, such as Routes\USA1
    std::string FileName; // the .trk file name
    std::string RouteID;
    std::string Graphic;
    std::string LoadingScreen;
    std::string TSectionFileName;
    std::string TSectionDescription;
    std::string TSectionBuild;
    int32_t TSectionSimulation = 0;
    int32_t TSectionMaintenance = 0;
    std::string Version; // from the route's Comment; empty when there is none
    std::string ExploreActivity; // .act file name of the explore base activity
    int32_t SetupDate = -1; // DOS date-time at which ExploreActivity was recorded
};

// One service. "0" stands for a value not found.
struct ServiceInfo {
    std::string Name = "0";
    std::string Folder; // the route folder followed by \SERVICES
    std::string FileName; // the .srv file name
    std::string TrainConfig = "0"; // Train_Config + ".con"
    std::string PathID = "0"; // PathID + ".pat"
};

// One traffic definition.
struct TrafficInfo {
    std::string Name; // empty until found
    std::string Folder; // the route folder followed by \TRAFFIC
    std::string FileName; // the .trf file name
};

// Reads <root>\<folder>\<file>. True when the file opened; the record then holds the last value
// of each keyword. False (record initialised, name = the folder's last part) when it does not
// open or the folder and file would leave the root.
bool ReadRouteFile(
    const std::string& root, const std::string& folder, const std::string& file, RouteInfo& info);
// The storage folder first, then the MSTS folder; each attempt starts afresh.
bool ReadRoute(
    const Collection& roots, const std::string& folder, const std::string& file, RouteInfo& info);
// The value of "Version" or "LanguageID" in a comment that begins with that keyword, such as
// "Version ( 2.1 )"; the empty text otherwise.
std::string GetCommentKeywordValue(const std::string& keyword, const std::string& comment);

// Reads <root>\<path>. True only when name, consist and path were all found (reading stops
// there); false, keeping what was found, when one is missing, the file does not open or the path
// would leave the root (which is then never opened).
bool ReadServiceFile(const std::string& root, const std::string& path, ServiceInfo& info);
// The storage folder first, then the MSTS folder when the first does not report success.
bool ReadService(const Collection& roots, const std::string& path, ServiceInfo& info);

// Reads <root>\<path> (the traffic files stay in the MSTS folder). With a list, every service is
// appended as <route folder>\SERVICES\<name>.srv and the whole file is read; without one reading
// stops at the name. False when the file does not open or the path would leave the root.
bool ReadTrafficFile(
    const std::string& root, const std::string& path, TrafficInfo& info, StringList* services);

// From the route's ROUTE.QBC: ExploreActivity (empty when missing) and SetupDate (-1).
void ReadRouteExploreActivity(const Collection& roots, RouteInfo& info);
// Records ExploreActivity with the current local time, creating the route's data folder.
void WriteRouteExploreActivity(const Collection& roots, const RouteInfo& info);

// The part of a path after a leading "ROUTES\" (ignoring case), as status texts show it.
std::string PathBelowRoutes(const std::string& path);

} // namespace quenby
