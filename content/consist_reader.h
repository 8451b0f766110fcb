#pragma once
// The reader of consist files (TRAINS\CONSISTS\<file>.con), their classification from the stock
// they name, the consist cache CACHECON.QBC, and the list of a consist's vehicles in train order.

#include "content/consist_file.h"
#include "core/item_set.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quenby {

struct CacheFileInfo;
struct ContentScope;
struct ListedFile;
class StringList;

inline const std::string CONSIST_CACHE_FILE = "CACHECON.QBC";

// One consist. The caller owns it and sets ForceRead; the reader writes the rest.
struct ConsistInfo {
    std::string Folder; // copied from the item
    std::string FileName; // file name with extension; also the cache section name
    int32_t PType = 0;
    std::string Name; // the consist's Name; the file name when the file has none
    std::string EngineName; // stock-cache Name of the first engine; empty when unknown
    std::string LotNumber; // cached lot number (may be empty), or the run's for a new entry
    bool ForceRead = false; // parse the file even when the cache entry is current
    // Filled only when the file was parsed:
    std::string TrainCfg;
    std::string FirstEngine; // stock id of the first EngineData entry
};

// Reads <root>\TRAINS\CONSISTS\<item.FileName> against the two open caches (CACHECON.QBC and
// CACHESTK.QBC). With a stock-id list the file is always parsed and the stock id of every entry is
// appended in file order. Stock the stock cache lacks goes into the scope's MissingStockNames, and
// a new section gets the scope's lot number. True when the
// file exists under the root and was taken from the cache or parsed; false when it does not exist
// there, cannot be opened, or its name would leave TRAINS\CONSISTS (no cache entry changes then).
bool ReadConsistFile(ContentScope& scope, const std::string& root, const ItemSet& item,
    ConsistInfo& info, CacheFileInfo& consistCache, CacheFileInfo& stockCache,
    StringList* stockIds);
// ReadConsistFile without a stock-id list. listed, when given, is where the builder's scans found
// the file under root for a name its listing gave, so that no lookup is needed; what
// ParseConsistBytes made of the file's bytes
// (it must be of the file the read finds) is taken in place of a parse when one is needed; it is
// left emptied then. parsed tells whether the read went past the consist's section.
bool ReadConsistFileAhead(ContentScope& scope, const std::string& root, const ItemSet& item,
    ConsistInfo& info, CacheFileInfo& consistCache, CacheFileInfo& stockCache,
    const ListedFile* listed, ConsistFile* parsedAhead, bool& parsed);
// The parse ReadConsistFile makes of a file, from its bytes, touching nothing else (so it may run
// on any thread); false when the bytes give no consist.
bool ParseConsistBytes(std::string_view bytes, const std::string& fileName, ConsistFile& file);
// Whether ReadConsistFile of a file of that age would take the consist from its section
// (info gives ForceRead).
bool ConsistSectionAnswers(const ContentScope& scope, const ConsistInfo& info,
    const std::string& section, int32_t age, CacheFileInfo& consistCache,
    CacheFileInfo& stockCache);
// The storage folder first, then the MSTS folder.
bool ReadConsist(ContentScope& scope, const ItemSet& item, ConsistInfo& info,
    CacheFileInfo& consistCache, CacheFileInfo& stockCache, StringList* stockIds);

// Sets or clears PTYPE_ENGINE_NAME_DIFFERS from the first engine's own file (read with ForceRead);
// leaves PType alone when that engine is not found. The consist cache is not used.
void CheckConsistEngineName(
    ContentScope& scope, ConsistInfo& info, CacheFileInfo& consistCache, CacheFileInfo& stockCache);

} // namespace quenby
