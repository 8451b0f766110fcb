#pragma once
// The reader of engine and wagon files (.eng, .wag below TRAINS\TRAINSET), the stock cache
// CACHESTK.QBC and the lot numbers given to items that first enter the caches.

#include "core/item_set.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quenby {

struct CacheFileInfo;
struct ContentScope;
struct ListedFile;

inline const std::string STOCK_CACHE_FILE = "CACHESTK.QBC";

// One engine or wagon. The caller owns it and sets ForceRead; the reader writes the rest.
struct StockInfo {
    int32_t PType = 0;
    std::string Name; // last Name or Wagon value; the stock id when the file has neither
    std::string Folder; // copied from the item
    std::string FileName; // the stock id: <stock folder>\<file>.eng, relative to TRAINS\TRAINSET
    std::string LotNumber; // cached lot number (may be empty), or the run's for a new entry
    bool ForceRead = false; // parse the file even when the cache entry is current
    // Filled only when the file was parsed:
    std::string Description;
    std::string EngineName;
    std::string WagonShape;
    std::string FreightAnim;
    // Metres; reset to 0 by every read, set only when a Size line was parsed.
    long double Size = 0;
};

// Reads <root>\TRAINS\TRAINSET\<item.FileName>, from the open stock cache when its entry is
// current. True when the file exists under the root and was taken from the cache or parsed; false
// when it does not exist there, cannot be opened, or the stock id would leave TRAINS\TRAINSET.
// A new section gets the scope's lot number.
bool ReadStockFile(ContentScope& scope, const std::string& root, const ItemSet& item,
    StockInfo& info, CacheFileInfo& stockCache);
// The storage folder first, then the MSTS folder.
bool ReadStock(
    ContentScope& scope, const ItemSet& item, StockInfo& info, CacheFileInfo& stockCache);
// ReadStockFile of the file the builder's scans found for the item under root (its id must be
// one those scans gave). parsedAhead, when not null, is what ParseStockBytes made of the file's
// bytes, and is taken in place of a parse (it is left emptied).
bool ReadListedStockFile(ContentScope& scope, const std::string& root, const ListedFile& listed,
    const ItemSet& item, StockInfo& info, CacheFileInfo& stockCache, StockInfo* parsedAhead);
// What a parse of the item's file starts from.
StockInfo StockParseSeed(const ItemSet& item);
// The parse ReadStockFile makes of the file, from its bytes and the seed, touching nothing
// else (so it may run on any thread); false when the bytes give no stock item.
bool ParseStockBytes(std::string_view bytes, StockInfo& info);

// What ParseStockBytes made, from its seed, of the bytes of the file at that full path and age,
// taken by ReadStockOncePerCache as its own parse of that file while the cache is open.
void RememberStockParse(
    CacheFileInfo& stockCache, const std::string& path, int32_t age, const StockInfo& parsed);

// ReadStock for checks that read the same few files again and again (a consist's first engine):
// an engine file that this call or ReadStockFile parsed by its path while the stock cache is open,
// or any file this call parsed, is not parsed again while its date has not changed. Record, cache
// and result are those of a fresh read.
bool ReadStockOncePerCache(
    ContentScope& scope, const ItemSet& item, StockInfo& info, CacheFileInfo& stockCache);

} // namespace quenby
