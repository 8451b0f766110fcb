#pragma once
// The files an explore session leaves in a route: the generated activities and services (named
// QB_~TEMP...) and the EXPLORER.ACT marker that the simulator deletes when the session starts.

#include <string>

namespace quenby {

class StringList;
struct Collection;

inline const std::string EXPLORE_TEMP_PREFIX = "QB_~TEMP";
inline const std::string EXPLORE_MARKER_FILE = "EXPLORER.ACT";

// Route folder: Routes\<route>, relative to either root. With a name list, the explore names
// (beginning with QB_~TEMP, or EXPLORER.ACT, ignoring case) are taken out of it, and the files
// are deleted only when any was; without a list they are deleted at once. Deleted, first under
// the MSTS folder and then under the storage folder: QB_~TEMP*.act and EXPLORER.ACT in the
// route's Activities folder and QB_~TEMP*.srv in its Services folder, nothing else. A file that
// is missing or cannot be deleted is passed over. A route folder that would leave its root is
// reported and nothing is deleted (the list is still cleaned).
void DeleteExploreTempFiles(
    const Collection& roots, const std::string& routeFolder, StringList* names);

} // namespace quenby
