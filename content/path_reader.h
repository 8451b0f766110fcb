#pragma once
// The reader of path files (.pat in a route's PATHS folder) and the path cache CACHEPAT.QBC.

#include <cstdint>
#include <string>
#include <string_view>

namespace quenby {

struct CacheFileInfo;
struct ContentScope;
struct ListedFile;

inline const std::string PATH_CACHE_FILE = "CACHEPAT.QBC";

// One path. The caller owns it and sets Folder, FileName and ForceRead; the reader the rest.
struct PathInfo {
    int32_t PType = 0; // PTYPE_DRIVEABLE, PTYPE_NAME_DIFFERS
    std::string Name;
    std::string Folder; // the route folder followed by \PATHS
    std::string FileName; // with extension
    std::string PathStart; // TrPathStart
    std::string PathEnd; // TrPathEnd
    bool ForceRead = false; // parse the file even when the cache entry is current
};

// Reads <root>\<Folder>\<FileName>, from the open path cache when its section is current. True
// when the file exists under the root and was taken from the cache or parsed; false, with no
// cache entry changed, when it does not exist, cannot be opened or its name would leave the root.
// There is no two-root partner: callers try the storage folder and then the MSTS folder.
bool ReadPathFile(
    ContentScope& scope, const std::string& root, PathInfo& info, CacheFileInfo& pathCache);

// ReadPathFile of the file the builder's scans found for the path under root (its name must be
// one those scans gave). parsedAhead, when not null, is what ParsePathBytes made of the file's
// bytes, and is taken in place of a parse (it is left emptied).
bool ReadListedPathFile(ContentScope& scope, const std::string& root, const ListedFile& listed,
    PathInfo& info, CacheFileInfo& pathCache, PathInfo* parsedAhead);
// What a parse of a path file starts from.
PathInfo PathParseSeed(const std::string& folder, const std::string& fileName);
// The parse ReadPathFile makes of the file, from its bytes and the seed, touching nothing else
// (so it may run on any thread); false when the bytes give no path.
bool ParsePathBytes(std::string_view bytes, PathInfo& info);

} // namespace quenby
