#pragma once
// The program's own data files in the data folder QBDATA of the storage folder.

#include "core/ini_file.h"

#include <memory>
#include <string>

namespace quenby {

class StringList;

inline const std::string DATA_FOLDER_NAME = "QBDATA";
inline const std::string VERSION_SECTION = "QUENBY_INFORMATION";
inline const std::string KNOWN_FILE_VERSIONS = "1.0, 1.0.1, 1.0.2, 1.1, 1.1.0, 1.1.1, 2.0, 2.1, 3.0";

// The handle of one open data file, for one operation.
struct CacheFileInfo {
    IniFile Ini;
    bool Modified = false;
    bool WriteFailed = false; // set by CloseCacheFile when the file could not be written
};

// Never null. A missing file gives an empty Ini; a file whose version is not accepted is reported
// and emptied on disk.
std::unique_ptr<CacheFileInfo> OpenCacheFile(const std::string& name);
// Writes the file back when Modified (with the current version); false when that write failed,
// which is reported. The handle is freed either way.
bool CloseCacheFile(std::unique_ptr<CacheFileInfo> handle);
bool CheckFileVersion(const std::string& version);
void LoadNextLotNumber();
void RemoveStaleCacheSections(const StringList& keep, const std::string& name);
std::string AddDataFileExtension(const std::string& name);
// The data folder for an item folder, with a trailing backslash.
std::string GetRouteDataFolder(const std::string& folder);
// StoreFolder\QBDATA (no trailing backslash).
std::string DataFolderPath();

} // namespace quenby
