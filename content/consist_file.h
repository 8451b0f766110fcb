#pragma once
// The parse of one consist file, apart from the caches that class it: the vehicles it names and
// the few values the consist cache keeps. Nothing here reads a cache.

#include "content/sview_model_info.h"
#include "core/record_lists.h"

#include <string>
#include <string_view>
#include <vector>

namespace quenby {

class MstsTextReader;
class StringList;

// One vehicle an EngineData or WagonData entry names.
struct StockReference {
    std::string StockId; // <folder>\<name>.ENG or .WAG, relative to TRAINS\TRAINSET
    size_t NameStart = 0; // where <name>.ENG begins in StockId, as progress shows it
};

// What one consist file says, in file order.
struct ConsistFile {
    struct Entry {
        StockReference Stock;
        bool IsEngine = false; // EngineData, not WagonData
        bool InEngineBlock = false; // the entry stands after an Engine line, not a Wagon line
    };
    std::string Name; // the last Name value
    bool HasName = false;
    std::string TrainCfg; // the last TrainCfg value
    bool TrainCfgDiffers = false; // some TrainCfg differs, ignoring case, from the file's stem
    std::vector<Entry> Entries;
};

// Reads the open file to its end. fileStem is the consist's file name without its extension.
void ParseConsistFile(MstsTextReader& reader, std::string_view fileStem, ConsistFile& file);

// The stock named by the bracket content of an EngineData (isEngine) or WagonData entry.
StockReference StockReferenceFromData(std::string_view value, bool isEngine);
// The progress text of a vehicle met in a file.
void ShowFoundStock(const StockReference& stock);
// StockReferenceFromData's id, with its progress shown.
std::string GetStockIdFromData(std::string_view value, bool isEngine);

// Reads the consist file at a full Windows path. Appends, in file order, the stock id of every
// entry to stockIds and one new vehicle per entry to vehicles (either may be null). True when the
// file held at least one entry; false when it does not open or names no vehicle.
bool ReadConsistContents(
    const std::string& path, StringList* stockIds, RecordList<SVIEWModelInfo>* vehicles);

} // namespace quenby
